#include "features/settings/presentation/notifications/notification_history_view.h"

#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <stdexcept>

#include "core/services/interfaces/notification_management_service.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_formatter.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/date_range_picker_dialog.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/width_watch.h"
#include "features/settings/presentation/notifications/notification_channel_labels.h"
#include "features/settings/presentation/notifications/notification_page_texts.h"
#include "features/settings/presentation/settings_page_parts.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using namespace notification_management;

constexpr const char* kHistoryLogSource = "NotificationManagement";
constexpr QRgb kHistoryErrorColour = 0xFFEF4444;
constexpr const char* kHistoryStatuses[] = {"queued", "processing", "sent", "delivered", "failed", "skipped",
                                     "insufficient_credits"};
// The table's columns and the row keys they show, in order.
constexpr const char* kHistoryColumnKeys[] = {"created_at", "member_name", "recipient_masked", "event_key", "template_name",
                                       "channel", "status", "attempts", "provider", "failure_reason"};
constexpr double kHistoryColumnWidths[] = {180, 180, 180, 170, 180, 100, 130, 90, 150, 280};

QString historyQText(const std::string& text) { return QString::fromStdString(text); }

QDate qdateOf(const CalendarDate& date) { return QDate(date.year, date.month, date.day); }
CalendarDate calendarDateOf(const QDate& date) { return CalendarDate{date.year(), date.month(), date.day()}; }

QLocale interfaceLocale() { return QLocale(QString::fromStdString(LocalizationScope::currentLanguage())); }

AppSelectField<std::string>* historySelect(QWidget* parent, const QString& label,
                                           std::vector<AppSelectItem<std::string>> items, const std::string& value,
                                           const char* name) {
    AppSelectFieldOptions options;
    options.label = label;
    options.height = 48;
    auto* field = new AppSelectField<std::string>(options, std::move(items), value, {}, parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

}  // namespace

NotificationHistoryView::NotificationHistoryView(NotificationHistoryInputs inputs, QWidget* parent)
    : QWidget(parent), _inputs(std::move(inputs)), _result(Map{{"items", Map::array()}, {"total", 0}}) {
    setObjectName(QStringLiteral("notification-history"));
    build();
    load();
}

NotificationHistoryView::~NotificationHistoryView() = default;

void NotificationHistoryView::build() {
    const NotificationManagementTexts& t = notificationTexts();
    const NotificationDeliveryTexts& d = deliveryTexts();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QFrame* panel = makeSettingsCard(this, "notification-history-panel");
    outer->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 12);
    column->setSpacing(0);

    _filterScroll = new QScrollArea(panel);
    _filterScroll->setObjectName(QStringLiteral("notification-history-filters"));
    _filterScroll->setFrameShape(QFrame::NoFrame);
    _filterScroll->setWidgetResizable(true);
    _filterScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _filterScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* filters = new QWidget(_filterScroll);
    auto* flow = new FlowLayout(filters, 12, 16);
    flow->setContentsMargins(0, 0, 0, 0);
    _filterScroll->setWidget(filters);
    column->addWidget(_filterScroll);

    const QColor muted = QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText);
    _search = new QLineEdit(filters);
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("notification-history-search"));
    _search->setPlaceholderText(notificationText(d.searchHint));
    _search->setAccessibleName(notificationText(d.searchHint));
    _search->setMinimumHeight(48);
    _search->setMaxLength(500);
    _search->addAction(QIcon(ControlIcons::search(18, muted)), QLineEdit::LeadingPosition);
    connect(_search, &QLineEdit::returnPressed, this, &NotificationHistoryView::reloadFromStart);
    flow->addWidget(_search);

    std::vector<AppSelectItem<std::string>> channels = {{"", notificationText(d.allChannels)}};
    for (const char* channel : {"app", "email", "sms", "whatsapp"}) channels.push_back({channel, notificationChannelLabel(channel)});
    _channel = historySelect(filters, notificationText(t.channel), std::move(channels), _query.channel,
                             "notification-history-channel");
    std::vector<AppSelectItem<std::string>> statuses = {{"", notificationText(d.allStatuses)}};
    for (const char* status : kHistoryStatuses) statuses.push_back({status, QString::fromLatin1(status)});
    _status = historySelect(filters, notificationText(t.status), std::move(statuses), _query.status,
                            "notification-history-status");
    std::vector<AppSelectItem<std::string>> events = {{"", notificationText(d.allEvents)}};
    for (const Map& event : _inputs.events) events.push_back({textAt(event, "key"), historyQText(eventLabel(event))});
    _event = historySelect(filters, notificationText(t.event), std::move(events), _query.event,
                           "notification-history-event");
    _sort = historySelect(filters, notificationText(d.sortBy),
                          {{"created_at", notificationText(d.sortDateTime)},
                           {"sent_at", notificationText(d.sortSentTime)},
                           {"member", notificationText(d.sortMember)},
                           {"event", notificationText(t.event)},
                           {"status", notificationText(t.status)}},
                          _query.sort, "notification-history-sort");
    _direction = historySelect(filters, notificationText(d.sortBy),
                               {{"desc", notificationText(d.newestFirst)}, {"asc", notificationText(d.oldestFirst)}},
                               _query.direction, "notification-history-direction");
    // A cleared choice falls back to "all", or to the default order.
    const auto bind = [this](AppSelectField<std::string>* field, std::string HistoryQuery::*member, std::string fallback) {
        field->setOnChanged([this, field, member, fallback](std::optional<std::string> value) {
            _query.*member = value.value_or(fallback);
            field->setValue(_query.*member);
            reloadFromStart();
        });
    };
    bind(_channel, &HistoryQuery::channel, "");
    bind(_status, &HistoryQuery::status, "");
    bind(_event, &HistoryQuery::event, "");
    bind(_sort, &HistoryQuery::sort, "created_at");
    bind(_direction, &HistoryQuery::direction, "desc");
    for (QWidget* select : std::initializer_list<QWidget*>{_channel, _status, _event, _sort, _direction}) {
        flow->addWidget(select);
    }

    _dateButton = new QPushButton(filters);
    _dateButton->setObjectName(QStringLiteral("notification-history-dates"));
    _dateButton->setMinimumHeight(48);
    _dateButton->setIcon(QIcon(ControlIcons::calendar(18, QColor::fromRgba(AppColors::brandTeal))));
    const QString teal = QColor::fromRgba(AppColors::brandTeal).name();
    _dateButton->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 10px; background: transparent;"
                                              " color: %1; font-weight: 600; padding: 0 16px; }"
                                              " QPushButton:hover { background: %2; }")
                                   .arg(teal, AppColors::withOpacity(AppColors::brandTeal, 0.08).name(QColor::HexArgb)));
    connect(_dateButton, &QPushButton::clicked, this, [this] { pickDateRange(); });
    flow->addWidget(_dateButton);
    _clearDates = new QPushButton(notificationText(d.clearDateRange), filters);
    _clearDates->setObjectName(QStringLiteral("notification-history-clear-dates"));
    _clearDates->setMinimumHeight(48);
    AppTheme::setButtonVariant(_clearDates, ButtonVariant::Text);
    connect(_clearDates, &QPushButton::clicked, this, &NotificationHistoryView::clearDateRange);
    flow->addWidget(_clearDates);
    WidthWatch::follow(_filterScroll->viewport(), [this](int width) { arrangeFilters(width); });

    _errorLabel = new QLabel(panel);
    _errorLabel->setObjectName(QStringLiteral("notification-history-error"));
    _errorLabel->setWordWrap(true);
    _errorLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(QColor::fromRgba(kHistoryErrorColour).name()));
    _errorLabel->setContentsMargins(0, 12, 0, 0);
    column->addWidget(_errorLabel);
    column->addSpacing(12);

    _listStack = new QStackedWidget(panel);
    _progress = new QWidget(_listStack);
    auto* progressColumn = new QVBoxLayout(_progress);
    progressColumn->addStretch(1);
    progressColumn->addWidget(new BusySpinner(32, QColor::fromRgba(AppColors::brandTeal), _progress), 0, Qt::AlignHCenter);
    progressColumn->addStretch(1);
    _listStack->addWidget(_progress);
    // The rows scroll inside the list area; the table also scrolls sideways on its own.
    auto* listScroll = new QScrollArea(_listStack);
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setWidgetResizable(true);
    listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _list = new QWidget(listScroll);
    _list->setObjectName(QStringLiteral("notification-history-list"));
    _listLayout = new QVBoxLayout(_list);
    _listLayout->setContentsMargins(0, 0, 0, 0);
    listScroll->setWidget(_list);
    _listStack->addWidget(listScroll);
    column->addWidget(_listStack, 1);
    column->addSpacing(8);

    DataPaginationOptions pager;
    pager.pageSizeOptions = {10, 25, 50, 100};
    pager.jumpFieldWidth = 160;
    pager.onPageChanged = [this](int page) {
        moveToHistoryPage(_query, page);
        load();
    };
    pager.onPerPageChanged = [this](int size) {
        setHistoryPageSize(_query, size);
        load();
    };
    _pagination = new DataPagination(DataPaginationState{}, std::move(pager), panel);
    _pagination->setObjectName(QStringLiteral("notification-history-pagination"));
    column->addWidget(_pagination);
    refreshControls();
}

QWidget* NotificationHistoryView::filterPanel() const { return _filterScroll; }

void NotificationHistoryView::arrangeFilters(int width) {
    // From 600 wide the controls keep their own widths; below, each takes the whole line.
    _fixedWidths = width >= kFixedWidthBreakpoint;
    const std::pair<QWidget*, int> controls[] = {{_search, 320}, {_channel, 190}, {_status, 190},
                                                 {_event, 220},  {_sort, 190},    {_direction, 180}};
    for (const auto& [control, fixed] : controls) control->setFixedWidth(_fixedWidths ? fixed : std::max(0, width));
    for (QPushButton* button : {_dateButton, _clearDates}) {
        if (_fixedWidths) {
            button->setMinimumWidth(0);
            button->setMaximumWidth(QWIDGETSIZE_MAX);
        } else {
            button->setFixedWidth(std::max(0, width));
        }
    }
    QLayout* flow = _filterScroll->widget()->layout();
    const int content = flow->heightForWidth(std::max(1, width));
    const int limit = window() ? static_cast<int>(window()->height() * 0.42) : content;
    _filterScroll->setFixedHeight(std::max(48, std::min(content, std::max(48, limit))));
}

void NotificationHistoryView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeFilters(_filterScroll->viewport()->width());
}

QString NotificationHistoryView::dateRangeLabel() const {
    if (!_query.hasDateRange()) return notificationText(deliveryTexts().dateRange);
    const QLocale locale = interfaceLocale();
    const QString format = QStringLiteral("d MMM yyyy");
    return locale.toString(qdateOf(*_query.dateFrom), format) + QStringLiteral(" – ") +
           locale.toString(qdateOf(*_query.dateTo), format);
}

void NotificationHistoryView::refreshControls() {
    _dateButton->setText(dateRangeLabel());
    _clearDates->setVisible(_query.hasDateRange());
    _errorLabel->setText(_error ? historyQText(*_error) : QString());
    _errorLabel->setVisible(_error.has_value());
    _listStack->setCurrentIndex(_loading ? 0 : 1);
    DataPaginationState state;
    state.page = historyCurrentPage(_query);
    state.lastPage = historyPageCount(historyTotal(_result), _query.limit);
    state.perPage = _query.limit;
    state.total = historyTotal(_result);
    state.loading = _loading;
    _pagination->setState(state);
}

void NotificationHistoryView::load() {
    _loading = true;
    _error.reset();
    refreshControls();
    _query.search = _search->text().toStdString();
    const Map filters = historyFilters(_query, _inputs.libraryId);
    runInBackground(
        this,
        [service = _inputs.service, tenantId = _inputs.tenantId, filters] {
            if (!service) throw std::runtime_error("no notification service");
            return service->history(tenantId, filters);
        },
        [this](Map result) {
            _result = result.is_object() ? std::move(result) : Map{{"items", Map::array()}, {"total", 0}};
            _loading = false;
            showResult();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kHistoryLogSource, "load delivery history", failureDetail(failure));
            _error = describeFailure(failure);
            _loading = false;
            showResult();
        },
        BackgroundOptions{&_loads});
}

void NotificationHistoryView::reloadFromStart() {
    _query.offset = 0;
    load();
}

DateRangePickerDialog* NotificationHistoryView::pickDateRange() {
    const NotificationManagementTexts& t = notificationTexts();
    DateRangePickerOptions options;
    options.first = QDate(2020, 1, 1);
    options.last = QDate(2100, 1, 1);
    if (_query.hasDateRange()) {
        options.start = qdateOf(*_query.dateFrom);
        options.end = qdateOf(*_query.dateTo);
    }
    options.helpText = notificationText(deliveryTexts().dateRange);
    options.confirmText = notificationText(t.save);
    options.cancelText = notificationText(t.cancel);
    options.accent = QColor::fromRgba(AppColors::brandTeal);
    auto* picker = new DateRangePickerDialog(std::move(options), this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &QDialog::accepted, this, [this, picker] {
        if (!picker->start() || !picker->end()) return;
        _query.dateFrom = calendarDateOf(*picker->start());
        _query.dateTo = calendarDateOf(*picker->end());
        refreshControls();
        reloadFromStart();
    });
    _picker = picker;
    picker->open();
    return picker;
}

void NotificationHistoryView::clearDateRange() {
    _query.dateFrom.reset();
    _query.dateTo.reset();
    refreshControls();
    reloadFromStart();
}

QString NotificationHistoryView::errorText() const { return _errorLabel->isHidden() ? QString() : _errorLabel->text(); }

QString NotificationHistoryView::dateTime(const Map& row) const {
    const std::string stored = historyCardText(row, "created_at");
    if (stored.empty()) return QStringLiteral("—");
    const QString shown = historyQText(
        DateFormatter::formatIsoStringWithSettings(stored, _inputs.timePattern, _inputs.timezone, _inputs.datePattern));
    // Date, time and "AM" read left to right inside an Arabic line too.
    return isRightToLeft() ? QChar(0x202A) + shown + QChar(0x202C) : shown;
}

QWidget* NotificationHistoryView::historyCard(QWidget* parent, const Map& row, QStringList& lines) const {
    const NotificationDeliveryTexts& d = deliveryTexts();
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("notification-history-card"));
    // Names and addresses are often Latin inside an Arabic screen: every line starts at the
    // screen's start edge, whatever its own text direction.
    const Qt::Alignment start = Qt::AlignAbsolute | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(4);
    const auto orDash = [&row](const char* key) {
        const std::string text = historyCardText(row, key);
        return text.empty() ? QStringLiteral("—") : historyQText(text);
    };
    auto* head = new QHBoxLayout();
    auto* member = new QLabel(orDash("member_name"), card);
    member->setTextFormat(Qt::PlainText);
    member->setAlignment(start | Qt::AlignVCenter);
    AppTheme::setTextRole(member, TextRole::TitleMedium);
    auto* status = new QLabel(orDash("status"), card);
    status->setStyleSheet(QStringLiteral("font-weight: 700; color: #0F766E;"));
    head->addWidget(member, 1);
    head->addWidget(status);
    column->addLayout(head);
    lines << member->text() + QStringLiteral(" | ") + status->text();
    const auto addLine = [&](const QString& text, bool error = false) {
        auto* label = new QLabel(text, card);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(start | Qt::AlignTop);
        if (error) label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kHistoryErrorColour).name()));
        else AppTheme::setTextRole(label, TextRole::BodyMedium);
        column->addWidget(label);
        lines << text;
    };
    const std::string channel = historyCardText(row, "channel");
    addLine(orDash("event_key") + QStringLiteral(" · ") +
            (channel.empty() ? QStringLiteral("—") : notificationChannelLabel(channel)));
    const auto labelled = [&](std::string_view label, const char* key, bool error = false) {
        const std::string value = historyCardText(row, key);
        if (!value.empty()) addLine(notificationText(label) + QStringLiteral(": ") + historyQText(value), error);
    };
    labelled(d.templateName, "template_name");
    addLine(dateTime(row));
    labelled(d.recipient, "recipient_masked");
    labelled(d.providerName, "provider");
    labelled(d.failureReason, "failure_reason", true);
    return card;
}

void NotificationHistoryView::showResult() {
    const NotificationDeliveryTexts& d = deliveryTexts();
    while (QLayoutItem* item = _listLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    _table = nullptr;
    _cardLines.clear();
    const Map& items = listAt(_result, "items");

    auto* empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    QLabel* tile = makeSettingsIconTile(empty, QStringLiteral("✉"), 48);
    emptyColumn->addWidget(tile, 0, Qt::AlignHCenter);
    auto* emptyText = new QLabel(notificationText(d.noDeliveries), empty);
    emptyText->setObjectName(QStringLiteral("notification-history-empty"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setWordWrap(true);
    emptyText->setMaximumWidth(440);
    emptyColumn->addWidget(emptyText, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    _emptyText = items.empty() ? emptyText : nullptr;

    const NotificationManagementTexts& t = notificationTexts();
    const QString labels[] = {notificationText(d.sortDateTime), notificationText(d.member),
                              notificationText(d.recipient),    notificationText(t.event),
                              notificationText(d.templateName), notificationText(t.channel),
                              notificationText(t.status),       notificationText(d.attempts),
                              notificationText(d.providerName), notificationText(d.failureReason)};
    constexpr int kColumns = static_cast<int>(std::size(kHistoryColumnKeys));
    auto* model = new QStandardItemModel(static_cast<int>(items.size()), kColumns);
    QStringList headers;
    for (const QString& label : labels) headers << label;
    model->setHorizontalHeaderLabels(headers);
    std::vector<QWidget*> cards;
    int index = 0;
    for (const Map& row : items) {
        for (int column = 0; column < kColumns; ++column) {
            const QString text =
                column == 0 ? dateTime(row) : historyQText(historyCellText(row, kHistoryColumnKeys[column]));
            auto* item = new QStandardItem(text);
            item->setToolTip(column == kColumns - 1 ? text : QString());
            model->setItem(index, column, item);
        }
        QStringList lines;
        cards.push_back(historyCard(_list, row, lines));
        _cardLines.push_back(lines);
        ++index;
    }
    SmallDataTableOptions options;
    double total = 0;
    for (int column = 0; column < kColumns; ++column) {
        options.columns.push_back({labels[column], kHistoryColumnWidths[column]});
        total += kHistoryColumnWidths[column];
    }
    options.minTableWidth = total;
    options.rowHeight = 56;
    options.compactBreakpoint = kTableBreakpoint;
    _table = new SmallDataTable(model, options, empty, std::move(cards), nullptr, _list);
    _table->setObjectName(QStringLiteral("notification-history-table"));
    model->setParent(_table);
    if (OperationalTableView* view = _table->scrollingView()) view->setWordWrap(true);
    // The empty text is centred in the whole area; rows start at the top.
    _listLayout->addWidget(_table, items.empty() ? 1 : 0);
    if (!items.empty()) _listLayout->addStretch(1);
    refreshControls();
}

std::vector<std::vector<QString>> NotificationHistoryView::tableRows() const {
    std::vector<std::vector<QString>> rows;
    if (!_table || !_table->scrollingView()) return rows;
    const QAbstractItemModel* model = _table->scrollingView()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        std::vector<QString> cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            cells.push_back(model->index(row, column).data().toString());
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

std::vector<QStringList> NotificationHistoryView::cardLines() const { return _cardLines; }

}  // namespace shelvora

#include "moc_notification_history_view.cpp"
