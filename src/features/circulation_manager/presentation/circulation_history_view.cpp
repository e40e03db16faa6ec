#include "features/circulation_manager/presentation/circulation_history_view.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "core/theme/app_fonts.h"
#include "core/localization/app_localizations.h"
#include "core/localization/circulation_records_texts.h"
#include "core/services/interfaces/circulation_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/field_bounds.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/sticky_data_table_viewport.h"
#include "core/widgets/table_action_menu.h"
#include "features/circulation_manager/domain/circulation_history_rules.h"
#include "features/circulation_manager/domain/circulation_row_text.h"
#include "features/circulation_manager/presentation/circulation_desk_state.h"
#include "features/circulation_manager/presentation/desk_summary_tiles.h"
#include "features/circulation_manager/presentation/desk_widgets.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using namespace circulation_history;
using circulation_records::RecordsPage;
using circulation_records::RecordsRequest;

const std::vector<int> kHistoryColumnWidths = {180, 170, 220, 260, 150, 140, 220, 240, 72};
constexpr int kHistoryActionsColumn = 8;

const CirculationRecordsTexts& circHistoryTexts() { return circulationRecordsTexts(LocalizationScope::current()); }
QString circHistoryText(std::string_view text) { return LocalizationScope::text(text); }
QString circHistoryQs(const std::string& text) { return QString::fromStdString(text); }

// A date and time read left to right on an Arabic screen too ("10/12/2026 09:15 AM", never with
// "AM" first): an embedding of its own keeps its parts in order.
QString leftToRight(const QString& text) { return QChar(0x202A) + text + QChar(0x202C); }

QStandardItem* circHistoryCell(const QString& primary, const QString& secondary = {}) {
    auto* item = new QStandardItem(secondary.isEmpty() ? primary : primary + QLatin1Char('\n') + secondary);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

QStandardItem* circHistoryPillCell(const QString& label, const std::string& tone) {
    auto* item = circHistoryCell(label);
    const PillColours colours = historyPillColours(historyPillTone(tone));
    item->setBackground(QColor::fromRgb(colours.background));
    item->setForeground(QColor::fromRgb(colours.text));
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    return item;
}

}  // namespace

CirculationHistoryView::CirculationHistoryView(CirculationDeskState& desk, std::string timezone, std::string timePattern,
                                               QWidget* parent)
    : QWidget(parent), _desk(desk), _timezone(std::move(timezone)), _timePattern(std::move(timePattern)) {
    setObjectName(QStringLiteral("circulation-history-view"));
    _query.view = "history";
    build();
    retranslate();
    refresh();
}

QString CirculationHistoryView::eventLabel(const std::string& type) const {
    return circHistoryQs(historyEventText(type, circHistoryTexts()));
}

void CirculationHistoryView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    _tiles = new DeskSummaryTiles(this);
    column->addWidget(_tiles);

    auto* card = desk_widgets::surface(this);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 16, 16, 16);
    cardColumn->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    _title = new QLabel(card);
    QFont titleFont = _title->font();
    titleFont.setBold(true);
    titleFont = AppFonts::scaled(titleFont, 1.2);
    _title->setFont(titleFont);
    header->addWidget(_title);
    _note = new QLabel(card);
    header->addWidget(_note);
    _search = new QLineEdit(card);
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("circulation-history-search"));
    _search->setFixedWidth(360);
    _search->setClearButtonEnabled(true);
    auto* searchAction = _search->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::TrailingPosition);
    connect(searchAction, &QAction::triggered, this, [this] { search(); });
    connect(_search, &QLineEdit::returnPressed, this, [this] { search(); });
    header->addWidget(_search);
    _filter = new AppSelectField<std::string>(AppSelectFieldOptions{}, {}, _query.statusFilter,
                                              [this](std::optional<std::string> value) {
                                                  _filter->setValue(value);
                                                  chooseEventType(value.value_or(""));
                                              },
                                              card);
    _filter->setFixedWidth(210);
    header->addWidget(_filter);
    _count = new QLabel(card);
    _count->setObjectName(QStringLiteral("circulation-history-count"));
    header->addWidget(_count);
    header->addStretch(1);
    cardColumn->addLayout(header);

    _model = new QStandardItemModel(0, static_cast<int>(kHistoryColumnWidths.size()), this);
    StickyDataTableOptions options;
    options.minTableWidth = 1850;
    options.columnWidths = kHistoryColumnWidths;
    options.minRowHeight = 56;
    options.maxRowHeight = 64;
    options.enableRowContextMenus = true;
    options.rowActions = [this](int row) -> std::optional<TableRowMenu> {
        if (row < 0 || row >= static_cast<int>(_state.rows().size())) return std::nullopt;
        const Json event = _state.rows()[static_cast<std::size_t>(row)];
        TableRowMenu menu;
        menu.items.push_back(TableActionItem{circHistoryText(circHistoryTexts().viewDetails), {}, [this, event] { showDetails(event); }});
        return menu;
    };
    _table = new StickyDataTableViewport(_model, std::move(options), card);
    _table->setObjectName(QStringLiteral("circulation-history-table"));
    _table->view()->installEventFilter(this);
    _table->view()->setFocusPolicy(Qt::StrongFocus);
    connect(_table->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != kHistoryActionsColumn) return;
        if (index.row() >= 0 && index.row() < static_cast<int>(_state.rows().size())) {
            showDetails(_state.rows()[static_cast<std::size_t>(index.row())]);
        }
    });
    cardColumn->addWidget(_table);
    _empty = new QLabel(card);
    _empty->setAlignment(Qt::AlignCenter);
    cardColumn->addWidget(_empty);
    DataPaginationOptions pagerOptions;
    pagerOptions.pageSizeOptions = {std::begin(circulation_records::kHistoryPageSizes),
                                    std::end(circulation_records::kHistoryPageSizes)};
    pagerOptions.onPageChanged = [this](int page) { changePage(page); };
    pagerOptions.onPerPageChanged = [this](int size) { changePageSize(size); };
    _pager = new DataPagination({}, std::move(pagerOptions), card);
    cardColumn->addWidget(_pager);
    column->addWidget(card, 1);
}

void CirculationHistoryView::retranslate() {
    const auto& t = circHistoryTexts();
    _title->setText(circHistoryText(t.circulationHistory));
    _note->setText(circHistoryText(t.latestFirst));
    _search->setPlaceholderText(circHistoryText(t.historySearchHint));
    _search->setToolTip(circHistoryText(t.searchHistory));
    std::vector<AppSelectItem<std::string>> items;
    for (const std::string& type : historyEventTypes()) items.push_back({type, circHistoryText(historyEventFilterLabel(type, t))});
    _filter->setItems(std::move(items));
    _model->setHorizontalHeaderLabels({circHistoryText(t.dateAndTime), circHistoryText(t.transaction), circHistoryText(t.member),
                                       circHistoryText(t.itemLibrary), circHistoryText(t.accession), circHistoryText(t.status),
                                       circHistoryText(t.dueDateChange), circHistoryText(t.processedBy), circHistoryText(t.actions)});
    _empty->setText(circHistoryText(t.noHistory));
}

void CirculationHistoryView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && _model) {
        retranslate();
        refresh();
    }
}

void CirculationHistoryView::setSummary(const Json& summary, const std::string& currencySymbol) {
    _tiles->setSummary(summary, currencySymbol);
}

void CirculationHistoryView::search() {
    _query.search = _search->text().toStdString();
    _query.page = 0;
    loadRows();
}

void CirculationHistoryView::chooseEventType(const std::string& eventType) {
    _query.statusFilter = eventType;
    _query.page = 0;
    loadRows();
}

void CirculationHistoryView::changePage(int page) {
    _query.page = page;
    loadRows();
}

void CirculationHistoryView::changePageSize(int size) {
    _query.changePageSize(size);
    loadRows();
}

void CirculationHistoryView::loadRows() {
    _query.search = _search->text().toStdString();
    const RecordsRequest request = circulation_records::recordsRequest(_query, _desk.activeLibraryId().value_or(""));
    auto service = _desk.circulation();
    const std::string tenant = _desk.tenantId();
    const std::uint64_t load = _state.begin();
    const auto started = std::chrono::steady_clock::now();
    refresh();
    runInBackground(
        this,
        [service, tenant, request] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            return circulation_records::readRecordsAnswer(service->getEvents(
                tenant, request.status, request.libraryId, request.limit, request.offset, request.search));
        },
        [this, load, started](RecordsPage page) {
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
            if (_state.finish(load, std::move(page), elapsed)) refresh();
        },
        [this, load](std::exception_ptr failure) {
            if (!_state.fail(load)) return;
            SupportLogger::error("CirculationManagerPage", "loadRows", failureLogText(failure));
            const auto refusal = field_bounds::filterRefusalText(failure);
            _desk.showFeedback(circHistoryText(refusal ? *refusal : circHistoryTexts().unableToLoadData), true);
            refresh();
        });
}

void CirculationHistoryView::refresh() {
    _model->removeRows(0, _model->rowCount());
    const bool busy = _state.busy();
    if (!busy) {
        for (const Json& event : _state.rows()) {
            const std::string type = circulationRowText(event, "eventType");
            const std::string status = circulationRowText(event, "status");
            const TwoLines member = historyTwoLines(circulationRowText(event, "memberName"),
                                                    historyFirstText(event, {"visibleMemberId", "memberId"}));
            const TwoLines item =
                historyTwoLines(historyFirstText(event, {"title"}), circulationRowText(event, "libraryName"));
            const TwoLines staff = historyTwoLines(historyFirstText(event, {"performedByName", "performedByEmail"}),
                                                   circulationRowText(event, "transactionId"));
            QList<QStandardItem*> cells;
            const std::string occurred =
                historyDateTime(event.value("occurredAt", Json()), _timezone, _desk.datePattern(), _timePattern);
            cells << circHistoryCell(leftToRight(circHistoryQs(occurred)))
                  << circHistoryPillCell(eventLabel(type), type)
                  << circHistoryCell(circHistoryQs(member.primary), circHistoryQs(member.secondary))
                  << circHistoryCell(circHistoryQs(item.primary), circHistoryQs(item.secondary))
                  << circHistoryCell(circHistoryQs(historyFirstText(event, {"accessionNumber", "barcode", "copyId"})))
                  << circHistoryPillCell(circHistoryQs(status.empty() ? std::string("-") : historyStatusText(status, circHistoryTexts())), status)
                  << circHistoryCell(circHistoryQs(historyDateOnly(event.value("dueBefore", Json()), _desk.datePattern()) + "  →  " +
                                           historyDateOnly(event.value("dueAfter", Json()), _desk.datePattern())))
                  << circHistoryCell(circHistoryQs(staff.primary), circHistoryQs(staff.secondary)) << circHistoryCell(QStringLiteral("⋮"));
            QFont mono = cells[4]->font();
            mono.setFamily(QStringLiteral("monospace"));
            cells[4]->setFont(mono);
            _model->appendRow(cells);
        }
    }
    _table->setVisible(!busy && !_state.rows().empty());
    _empty->setVisible(busy || _state.rows().empty());
    _empty->setText(busy ? QStringLiteral("…") : circHistoryText(circHistoryTexts().noHistory));
    // One count text for every table: "1 record", "2 records".
    _count->setText(LocalizationScope::text(LocalizationScope::current().controls_records(_state.total())));
    DataPaginationState pager;
    pager.page = _query.page;
    pager.perPage = _query.pageSize;
    pager.total = _state.total();
    pager.lastPage = static_cast<int>(circulation_records::recordsPageCount(_state.total(), _query.pageSize));
    pager.loading = busy;
    _pager->setState(pager);
}

// Left, Right, Home and End scroll the focused table sideways; other keys go on as usual.
bool CirculationHistoryView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _table->view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat()) return QWidget::eventFilter(watched, event);
        std::optional<ScrollKey> scroll;
        if (key->key() == Qt::Key_Left) scroll = ScrollKey::left;
        if (key->key() == Qt::Key_Right) scroll = ScrollKey::right;
        if (key->key() == Qt::Key_Home) scroll = ScrollKey::home;
        if (key->key() == Qt::Key_End) scroll = ScrollKey::end;
        QScrollBar* bar = _table->horizontalScrollBar();
        if (scroll && bar) {
            const int target = historyScrollTarget(*scroll, bar->value(), bar->maximum(), _table->width(),
                                                   layoutDirection() == Qt::RightToLeft);
            auto* animation = new QPropertyAnimation(bar, "value", bar);
            animation->setDuration(160);
            animation->setEasingCurve(QEasingCurve::OutCubic);
            animation->setEndValue(target);
            animation->start(QAbstractAnimation::DeleteWhenStopped);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::vector<std::pair<QString, QString>> CirculationHistoryView::detailEntries(const Json& event) const {
    const auto& t = circHistoryTexts();
    const std::string status = historyFirstText(event, {"status"});
    std::vector<std::pair<QString, QString>> entries = {
        {circHistoryText(t.dateAndTime),
         leftToRight(circHistoryQs(historyDateTime(event.value("occurredAt", Json()), _timezone, _desk.datePattern(), _timePattern)))},
        {circHistoryText(t.transaction), eventLabel(circulationRowText(event, "eventType"))},
        {circHistoryText(t.member), circHistoryQs(historyFirstText(event, {"memberName", "visibleMemberId"}))},
        {circHistoryText(t.itemLibrary), circHistoryQs(historyFirstText(event, {"title", "libraryName"}))},
        {circHistoryText(t.accession), circHistoryQs(historyFirstText(event, {"accessionNumber", "barcode", "copyId"}))},
        {circHistoryText(t.status), circHistoryQs(historyStatusText(status, t))},
        {circHistoryText(t.processedBy), circHistoryQs(historyFirstText(event, {"performedByName", "performedByEmail"}))}};
    const std::string reason = circulationRowText(event, "lendingRestrictionApprovalReason");
    if (!reason.empty()) entries.push_back({circHistoryText(t.approvalReason), circHistoryQs(reason)});
    return entries;
}

void CirculationHistoryView::showDetails(const Json& event) {
    const auto entries = detailEntries(event);
    if (!showDialogs) return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("circulation-history-details"));
    dialog.setWindowTitle(circHistoryText(circHistoryTexts().transactionDetails));
    dialog.setMaximumWidth(560);
    auto* layout = new QVBoxLayout(&dialog);
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("circulation-history-detail-grid"));
    grid->setSpacing(12);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto* tile = new QLabel(QStringLiteral("<small><b>%1</b></small><br>%2")
                                    .arg(entries[i].first.toHtmlEscaped(), entries[i].second.toHtmlEscaped()),
                                &dialog);
        tile->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(tile, static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(circHistoryText(circHistoryTexts().close), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.exec();
}

}  // namespace shelvora

#include "moc_circulation_history_view.cpp"
