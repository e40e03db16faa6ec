// The register card of the "inside" and "history" views: search, history filters, the rows as a
// wide table or a narrow list, and the pager.

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "core/localization/stored_value_names.h"
#include "core/localization/visitor_desk_texts.h"
#include "core/localization/visitor_register_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/elided_line_label.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/sticky_data_table_viewport.h"
#include "core/widgets/width_watch.h"
#include "features/visitor_manager/domain/visitor_desk_rules.h"
#include "features/visitor_manager/domain/visitor_register_rules.h"
#include "features/visitor_manager/presentation/visitor_avatar.h"
#include "features/visitor_manager/presentation/visitor_manager_page.h"
#include "features/visitor_manager/presentation/visitor_register_dialogs.h"
#include "core/widgets/column_fit.h"

namespace shelvora {
namespace {

using Json = VisitorManagerPage::Json;
using visitor_desk::textForm;
using visitor_desk::valueAt;

// Column widths with their 24 of spacing, in the order Visitor, Purpose, Method, Entry, (Exit),
// Status, Assigned Item, Check Out, Actions.
const std::vector<int> kInsideColumns{244, 154, 124, 149, 114, 204, 114, 96};
const std::vector<int> kHistoryColumns{284, 200, 164, 174, 174, 144, 264, 136, 120};
constexpr QRgb kExitOrange = 0xFFC2410C;
constexpr int kVisitIdRole = Qt::UserRole + 1;

const VisitorRegisterTexts& listTexts() { return visitorRegisterTexts(LocalizationScope::current().language()); }
const VisitorDeskTexts& listDeskTexts() { return visitorDeskTexts(LocalizationScope::current().language()); }
QString listText(std::string_view text) { return LocalizationScope::text(text); }
QString listQs(const std::string& text) { return QString::fromStdString(text); }

QString presetLabel(const std::string& key) {
    const VisitorRegisterTexts& t = listTexts();
    if (key == "today") return listText(t.presetToday);
    if (key == "yesterday") return listText(t.presetYesterday);
    if (key == "week") return listText(t.presetWeek);
    if (key == "month") return listText(t.presetMonth);
    if (key == "last_month") return listText(t.presetLastMonth);
    if (key == "year") return listText(t.presetYear);
    return listText(t.presetCustom);
}

QLabel* wrapped(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString chipStyle() {
    const bool dark = AppTheme::isDarkActive();
    return QStringLiteral(
               "QPushButton { border: 1px solid %1; border-radius: 16px; padding: 6px 14px; background: transparent; color: %2; }"
               "QPushButton:checked { background: %3; border-color: #14B8A6; color: %4; font-weight: 700; }"
               "QPushButton:disabled { color: #94A3B8; }")
        .arg(dark ? QStringLiteral("#334155") : QStringLiteral("#CBD5E1"), dark ? QStringLiteral("#E2E8F0") : QStringLiteral("#334155"),
             dark ? QStringLiteral("rgba(20,184,166,0.22)") : QStringLiteral("rgba(20,184,166,0.14)"),
             dark ? QStringLiteral("#5EEAD4") : QStringLiteral("#0F766E"));
}

}  // namespace

void VisitorManagerPage::buildList(QVBoxLayout* body) {
    _listCard = new QFrame(this);
    _listCard->setObjectName(QStringLiteral("visitor-list-card"));
    AppTheme::setCard(_listCard);
    auto* column = new QVBoxLayout(_listCard);
    column->setContentsMargins(0, 12, 0, 8);
    column->setSpacing(10);

    _searchRow = new QWidget(_listCard);
    auto* searchGrid = new QGridLayout(_searchRow);
    searchGrid->setContentsMargins(12, 0, 12, 0);
    searchGrid->setSpacing(8);
    _searchField = new QLineEdit(_searchRow);
    field_limits::limitSearchField(_searchField);
    _searchField->setObjectName(QStringLiteral("visitor-search"));
    _searchField->setClearButtonEnabled(true);
    _searchField->setMinimumHeight(40);
    _searchField->addAction(ControlIcons::icon(ControlIcons::search(18, QColor(0x64, 0x74, 0x8B))), QLineEdit::LeadingPosition);
    _exitAllButton = new QPushButton(_searchRow);
    _exitAllButton->setObjectName(QStringLiteral("visitor-exit-all"));
    _exitAllButton->setMinimumHeight(40);
    column->addWidget(_searchRow);

    buildFilters(column);

    _rows = new QWidget(_listCard);
    auto* rowsColumn = new QVBoxLayout(_rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(0);
    _emptyBox = new QWidget(_rows);
    _emptyBox->setFixedHeight(160);
    auto* emptyColumn = new QVBoxLayout(_emptyBox);
    _emptySpinner = new BusySpinner(28, QColor(0x14, 0xB8, 0xA6), _emptyBox);
    _emptyLabel = new QLabel(_emptyBox);
    _emptyLabel->setObjectName(QStringLiteral("visitor-empty"));
    _emptyLabel->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(_emptySpinner, 0, Qt::AlignCenter);
    emptyColumn->addWidget(_emptyLabel, 0, Qt::AlignCenter);
    rowsColumn->addWidget(_emptyBox);

    const bool history = _tab == "history";
    const std::vector<int>& widths = history ? kHistoryColumns : kInsideColumns;
    _model = new QStandardItemModel(0, static_cast<int>(widths.size()), this);
    StickyDataTableOptions options;
    options.columnWidths = widths;
    options.minTableWidth = history ? visitor_register::kHistoryTableMinWidth : 0;
    options.headingRowHeight = 48;
    options.minRowHeight = visitor_register::kRowHeight;
    options.maxRowHeight = visitor_register::kRowHeight;
    options.maxBodyHeight = visitor_register::kRowHeight * 100;
    options.enableRowContextMenus = true;
    QPointer<VisitorManagerPage> self(this);
    options.rowActions = [self](int row) -> std::optional<TableRowMenu> {
        if (!self || row < 0 || row >= static_cast<int>(self->_visits.size())) return std::nullopt;
        return TableRowMenu{self->rowMenuItems(self->_visits[static_cast<std::size_t>(row)]), false};
    };
    _table = new StickyDataTableViewport(_model, std::move(options), _rows);
    _fittedColumns = widths;
    _table->setObjectName(QStringLiteral("visitor-table"));
    _table->view()->setWordWrap(true);
    _table->view()->setSelectionMode(QAbstractItemView::NoSelection);
    _table->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->view()->viewport()->setMouseTracking(true);
    _table->view()->viewport()->installEventFilter(this);
    rowsColumn->addWidget(_table);

    _narrowList = new QWidget(_rows);
    _narrowList->setObjectName(QStringLiteral("visitor-narrow-list"));
    _narrowColumn = new QVBoxLayout(_narrowList);
    _narrowColumn->setContentsMargins(0, 0, 0, 0);
    _narrowColumn->setSpacing(0);
    rowsColumn->addWidget(_narrowList);
    column->addWidget(_rows);

    DataPaginationOptions pagerOptions;
    pagerOptions.spreadOnWide = !history;
    pagerOptions.jumpFieldWidth = history ? 160 : 190;
    pagerOptions.onPageChanged = [self](int page) {
        if (self) self->changePage(page);
    };
    pagerOptions.onPerPageChanged = [self](int size) {
        if (self) self->changePageSize(size);
    };
    auto* pagerBox = new QWidget(_listCard);
    auto* pagerLine = new QHBoxLayout(pagerBox);
    pagerLine->setContentsMargins(16, 0, 16, 0);
    _pager = new DataPagination({}, std::move(pagerOptions), pagerBox);
    _pager->setObjectName(QStringLiteral("visitor-pagination"));
    pagerLine->addWidget(_pager);
    column->addWidget(pagerBox);
    body->addWidget(_listCard);

    connect(_searchField, &QLineEdit::textChanged, this, [this](const QString& text) { setSearchText(text); });
    connect(_exitAllButton, &QPushButton::clicked, this, [this] { exitAll(); });
    WidthWatch::follow(_listCard, [self](int width) {
        if (self) self->arrangeList(width);
    });
}

void VisitorManagerPage::buildFilters(QVBoxLayout* column) {
    if (_tab != "history") return;
    _filters = new QWidget(_listCard);
    _filters->setObjectName(QStringLiteral("visitor-history-filters"));
    auto* flow = new FlowLayout(_filters, 10, 10);
    flow->setContentsMargins(12, 0, 12, 10);
    _chipBox = new QWidget(_filters);
    auto* chips = new FlowLayout(_chipBox, 6, 6);
    for (const std::string& key : visitor_register::presetKeys()) {
        auto* chip = new QPushButton(_chipBox);
        chip->setObjectName(QStringLiteral("visitor-preset-%1").arg(listQs(key)));
        chip->setCheckable(true);
        chip->setAutoDefault(false);
        connect(chip, &QPushButton::clicked, this, [this, key] { applyDatePreset(key); });
        chips->addWidget(chip);
        _presetChips.emplace_back(key, chip);
    }
    flow->addWidget(_chipBox);

    const auto select = [this](const char* name, std::function<void(const std::string&)> apply) {
        AppSelectFieldOptions options;
        options.dense = true;
        options.hideLabel = true;
        auto* field = new AppSelectField<std::string>(options, {}, std::string(), [apply](std::optional<std::string> value) {
            apply(value.value_or(""));
        }, _filters);
        field->setObjectName(QString::fromLatin1(name));
        return field;
    };
    _typeField = select("visitor-filter-type", [this](const std::string& key) { setVisitorTypeFilter(key); });
    _purposeFieldFilter = select("visitor-filter-purpose", [this](const std::string& key) { setPurposeFilter(key); });
    _statusField = select("visitor-filter-status", [this](const std::string& key) { setStatusFilter(key); });
    for (QWidget* field : {static_cast<QWidget*>(_typeField), static_cast<QWidget*>(_purposeFieldFilter),
                           static_cast<QWidget*>(_statusField)}) {
        flow->addWidget(field);
    }
    _fromButton = new QPushButton(_filters);
    _fromButton->setObjectName(QStringLiteral("visitor-filter-from"));
    _toButton = new QPushButton(_filters);
    _toButton->setObjectName(QStringLiteral("visitor-filter-to"));
    for (QPushButton* button : {_fromButton, _toButton}) {
        paintVisitorOutlineButton(button);
        button->setAutoDefault(false);
        button->setIcon(ControlIcons::icon(ControlIcons::calendar(16, QColor(0x0F, 0x76, 0x6E))));
        flow->addWidget(button);
    }
    connect(_fromButton, &QPushButton::clicked, this, [this] { pickDate(true); });
    connect(_toButton, &QPushButton::clicked, this, [this] { pickDate(false); });
    column->addWidget(_filters);
}

void VisitorManagerPage::arrangeList(int width) {
    if (!_listCard) return;
    _listWidth = width;
    const int wide = width >= 600 ? 1 : 0;
    if (wide != _searchRowWide) {
        _searchRowWide = wide;
        auto* grid = static_cast<QGridLayout*>(_searchRow->layout());
        grid->removeWidget(_searchField);
        grid->removeWidget(_exitAllButton);
        grid->setColumnStretch(0, 0);
        grid->setColumnStretch(1, 0);
        if (wide) {
            _searchField->setFixedWidth(520);
            grid->addWidget(_searchField, 0, 0);
            grid->addWidget(_exitAllButton, 0, 2);
            grid->setColumnStretch(1, 1);
        } else {
            _searchField->setMinimumWidth(0);
            _searchField->setMaximumWidth(QWIDGETSIZE_MAX);
            grid->addWidget(_searchField, 0, 0, 1, 3);
            grid->addWidget(_exitAllButton, 1, 0, 1, 3);
        }
    }
    if (_filters) {
        const int narrow = width < 480 ? 1 : 0;
        const int inner = std::max(0, width - 24);
        const int fieldWidth = narrow ? inner : 180;
        const int buttonWidth = narrow ? inner : 220;
        for (QWidget* field : {static_cast<QWidget*>(_typeField), static_cast<QWidget*>(_purposeFieldFilter),
                               static_cast<QWidget*>(_statusField)}) {
            field->setFixedWidth(fieldWidth);
        }
        _fromButton->setFixedWidth(buttonWidth);
        _toButton->setFixedWidth(buttonWidth);
        _chipBox->setFixedWidth(inner);
        for (auto& [key, chip] : _presetChips) {
            if (narrow) {
                chip->setFixedWidth(inner / 2 - 3);
            } else {
                chip->setMinimumWidth(0);
                chip->setMaximumWidth(QWIDGETSIZE_MAX);
            }
        }
        _filtersNarrow = narrow;
    }
    refreshRows();
}

bool VisitorManagerPage::showsTable() const { return _tab == "history" || _listWidth >= visitor_register::kInsideTableWidth; }

QPushButton* VisitorManagerPage::presetChip(const std::string& key) const {
    for (const auto& [chipKey, chip] : _presetChips) {
        if (chipKey == key) return chip;
    }
    return nullptr;
}

void VisitorManagerPage::refreshList() {
    if (!_listCard) return;
    const VisitorRegisterTexts& t = listTexts();
    const bool canExit = can("visitors.exit.record");
    _searchField->setPlaceholderText(listText(t.searchHint));
    _exitAllButton->setVisible(_tab == "inside" && canExit);
    _exitAllButton->setText(listText(_exitingAll ? t.exitingAll : t.exitAll));
    const QColor orange = QColor::fromRgba(kExitOrange);
    _exitAllButton->setStyleSheet(QStringLiteral("QPushButton#visitor-exit-all { background: %1; color: white; border: none; "
                                                 "border-radius: 10px; padding: 8px 16px; font-weight: 700; }"
                                                 "QPushButton#visitor-exit-all:disabled { background: %2; }")
                                      .arg(orange.name(), QColor(orange.red(), orange.green(), orange.blue(), 110).name(QColor::HexArgb)));
    _exitAllButton->setEnabled(canExit && !_loading && visitor_desk::asInt(valueAt(_summary, "currentlyInside")) >= 1);
    if (_exitingAll) {
        if (!_exitAllSpinner) _exitAllSpinner = std::make_unique<ButtonIconSpinner>(_exitAllButton, QColor(Qt::white));
    } else {
        _exitAllSpinner.reset();
        _exitAllButton->setIcon(ControlIcons::icon(ControlIcons::arrowBack(18, Qt::white, layoutDirection())));
    }
    refreshFilters();
    refreshRows();
    DataPaginationState state;
    state.page = _offset / std::max(1, _pageSize);
    state.lastPage = visitor_register::pageCount(_total, _pageSize);
    state.perPage = _pageSize;
    state.total = _total;
    state.loading = _loading;
    _pager->setState(state);
}

void VisitorManagerPage::refreshFilters() {
    if (!_filters) return;
    const VisitorRegisterTexts& t = listTexts();
    const QString style = chipStyle();
    for (auto& [key, chip] : _presetChips) {
        chip->setText(presetLabel(key));
        chip->setChecked(_datePreset == key);
        chip->setEnabled(!_loading);
        chip->setStyleSheet(style);
    }
    _typeField->setItems({{"", listText(t.allTypes)}, {"member", listText(t.members)}, {"guest", listText(t.guests)}});
    _typeField->setValue(_visitorTypeFilter.value_or(""));
    std::vector<AppSelectItem<std::string>> purposes{{"", listText(t.allPurposes)}};
    for (auto& item : visitorPurposeItems()) purposes.push_back(std::move(item));
    _purposeFieldFilter->setItems(std::move(purposes));
    _purposeFieldFilter->setValue(_purposeFilter.value_or(""));
    _statusField->setItems({{"", listText(t.allStatuses)},
                            {"inside", listText(listDeskTexts().inside)},
                            {"completed", listText(listDeskTexts().completed)}});
    _statusField->setValue(_statusFilter.value_or(""));
    const bool custom = _datePreset == "custom";
    _fromButton->setVisible(custom);
    _toButton->setVisible(custom);
    _fromButton->setText(listText(t.from) + QStringLiteral(": ") + listQs(_fromDate.value_or("—")));
    _toButton->setText(listText(t.to) + QStringLiteral(": ") + listQs(_toDate.value_or("—")));
}

void VisitorManagerPage::refreshRows() {
    if (!_listCard) return;
    const bool empty = _visits.empty();
    _emptyBox->setVisible(empty);
    _emptySpinner->setVisible(empty && _loading);
    _emptyLabel->setVisible(empty && !_loading);
    _emptyLabel->setText(listText(listTexts().noRecords));
    const bool table = !empty && showsTable();
    const int kind = empty ? -1 : (table ? 0 : 1);
    if (_rowsDirty || kind != _filledKind) {
        _rowsDirty = false;
        _filledKind = kind;
        if (kind == 0) {
            fillTable();
        } else {
            _model->setRowCount(0);
            _rowWidgetsMade.clear();
        }
        if (kind == 1) {
            fillNarrowList();
        } else {
            clearNarrowList();
        }
    }
    _table->setVisible(table);
    _narrowList->setVisible(!empty && !table);
    // Only the quick exits follow the busy flag; the rows stay as they were filled.
    for (QPushButton* button : _rows->findChildren<QPushButton*>()) {
        if (button->objectName().startsWith(QStringLiteral("visitor-quick-exit-"))) button->setEnabled(!_loading);
    }
}

void VisitorManagerPage::clearNarrowList() {
    while (QLayoutItem* item = _narrowColumn->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
}

void VisitorManagerPage::fillTable() {
    const VisitorRegisterTexts& t = listTexts();
    const bool history = _tab == "history";
    QStringList headings{listText(t.columnVisitor), listText(t.columnPurpose), listText(t.columnMethod), listText(t.columnEntry)};
    if (history) headings << listText(t.columnExit);
    headings << listText(t.columnStatus) << listText(t.columnAssigned) << listText(t.columnCheckOut) << listText(t.columnActions);
    _model->setHorizontalHeaderLabels(headings);
    const int statusColumn = history ? 5 : 4;
    for (int column = 0; column < headings.size(); ++column) {
        const bool centred = column == statusColumn || column >= statusColumn + 2;
        _model->setHeaderData(column, Qt::Horizontal, QVariant::fromValue(Qt::Alignment(centred ? Qt::AlignCenter : (Qt::AlignLeading | Qt::AlignVCenter))),
                              Qt::TextAlignmentRole);
    }
    _model->setRowCount(0);
    _model->setRowCount(static_cast<int>(_visits.size()));
    const int rows = static_cast<int>(_visits.size());
    for (int row = 0; row < rows; ++row) {
        const Json& visit = _visits[static_cast<std::size_t>(row)];
        const QString id = listQs(textForm(valueAt(visit, "id")));
        const auto text = [&](int column, const QString& value) {
            auto* item = new QStandardItem(value);
            item->setData(id, kVisitIdRole);
            item->setTextAlignment(Qt::AlignLeading | Qt::AlignVCenter);
            item->setFlags(Qt::ItemIsEnabled);
            _model->setItem(row, column, item);
        };
        for (int column = 0; column < headings.size(); ++column) text(column, QString());
        text(1, purposeLabel(valueAt(visit, "purpose")));
        text(2, methodLabel(valueAt(visit, "entry_method")));
        text(3, timeText(valueAt(visit, "entered_at")));
        if (history) text(4, timeText(valueAt(visit, "exited_at")));
    }
    // The cell widgets (avatar, badge, covers, buttons, menu) of a row are made when the row can
    // be seen: the rows a window's height holds now, the others as the page scrolls them into
    // view (see eventFilter).
    _rowWidgetsMade.assign(static_cast<std::size_t>(rows), false);
    const int shown = std::min(rows, window()->height() / visitor_register::kRowHeight + 2);
    for (int row = 0; row < shown; ++row) fillTableRowWidgets(row);
    fitTableColumns();
    paintHover(true, std::nullopt);
}

void VisitorManagerPage::fitTableColumns() {
    const bool history = _tab == "history";
    std::vector<int> widths = history ? kHistoryColumns : kInsideColumns;
    OperationalTableView* view = _table->view();
    const int statusColumn = history ? 5 : 4;
    // The register's widths carry 24 of spacing beside the content; for a text column the fit
    // counts the item rule's padding itself.
    for (int column = 3; column < statusColumn; ++column) {
        widths[static_cast<std::size_t>(column)] =
            column_fit::columnWidthForOneLineTexts(view, column, widths[static_cast<std::size_t>(column)], 8);
    }
    for (int column : {statusColumn + 2, statusColumn + 3}) {
        const std::size_t at = static_cast<std::size_t>(column);
        widths[at] = std::max(widths[at], column_fit::widestCellWidget(view, column) + 24);
    }
    if (widths == _fittedColumns) return;
    _fittedColumns = widths;
    _table->setColumns(std::move(widths), history ? visitor_register::kHistoryTableMinWidth : 0);
}

void VisitorManagerPage::fillTableRowWidgets(int row) {
    if (row < 0 || row >= static_cast<int>(_rowWidgetsMade.size()) || _rowWidgetsMade[static_cast<std::size_t>(row)]) return;
    _rowWidgetsMade[static_cast<std::size_t>(row)] = true;
    const bool history = _tab == "history";
    const bool canExit = can("visitors.exit.record");
    const int statusColumn = history ? 5 : 4;
    OperationalTableView* view = _table->view();
    const Json& visit = _visits[static_cast<std::size_t>(row)];
    view->setIndexWidget(_model->index(row, 0), visitorCell(visit, nullptr));
    auto* statusHolder = new QWidget;
    auto* statusLine = new QHBoxLayout(statusHolder);
    statusLine->setContentsMargins(0, 0, 0, 0);
    statusLine->addWidget(statusBadge(visit, statusHolder), 0, Qt::AlignCenter);
    view->setIndexWidget(_model->index(row, statusColumn), statusHolder);
    view->setIndexWidget(_model->index(row, statusColumn + 1), assignedCell(visit, nullptr));
    auto* exitHolder = new QWidget;
    auto* exitLine = new QHBoxLayout(exitHolder);
    exitLine->setContentsMargins(0, 0, 0, 0);
    if (visitor_register::isOpen(visit) && canExit) {
        exitLine->addWidget(quickExit(visit, exitHolder), 0, Qt::AlignCenter);
    } else {
        auto* dash = new QLabel(QStringLiteral("—"), exitHolder);
        dash->setObjectName(QStringLiteral("visitor-check-out-none"));
        exitLine->addWidget(dash, 0, Qt::AlignCenter);
    }
    view->setIndexWidget(_model->index(row, statusColumn + 2), exitHolder);
    auto* menuHolder = new QWidget;
    auto* menuLine = new QHBoxLayout(menuHolder);
    menuLine->setContentsMargins(0, 0, 0, 0);
    menuLine->addWidget(rowMenu(visit, menuHolder), 0, Qt::AlignCenter);
    view->setIndexWidget(_model->index(row, statusColumn + 3), menuHolder);
}

void VisitorManagerPage::fillTableRowsIn(const QRect& exposed) {
    if (!_table || _rowWidgetsMade.empty()) return;
    OperationalTableView* view = _table->view();
    const int first = view->rowAt(exposed.top());
    int last = view->rowAt(exposed.bottom());
    if (first < 0) return;
    if (last < 0) last = static_cast<int>(_rowWidgetsMade.size()) - 1;
    // One row beyond each side, so that a short scroll finds its rows made.
    const int from = std::max(0, first - 1);
    const int to = std::min(static_cast<int>(_rowWidgetsMade.size()) - 1, last + 1);
    bool missing = false;
    for (int row = from; row <= to && !missing; ++row) missing = !_rowWidgetsMade[static_cast<std::size_t>(row)];
    if (!missing) return;
    // Not inside the paint event itself: the new widgets are placed and painted on the next pass.
    QPointer<VisitorManagerPage> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, from, to] {
            if (!self) return;
            for (int row = from; row <= to; ++row) self->fillTableRowWidgets(row);
            self->fitTableColumns();
        },
        Qt::QueuedConnection);
}

void VisitorManagerPage::fillNarrowList() {
    clearNarrowList();
    const VisitorRegisterTexts& t = listTexts();
    const bool canExit = can("visitors.exit.record");
    const QColor line = QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).border);
    for (const Json& visit : _visits) {
        auto* row = new QFrame(_narrowList);
        row->setObjectName(QStringLiteral("visitor-narrow-row"));
        row->setStyleSheet(QStringLiteral("QFrame#visitor-narrow-row { border: none; border-bottom: 1px solid %1; }").arg(line.name()));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(16, 10, 8, 10);
        layout->setSpacing(12);
        layout->addWidget(new VisitorAvatar(visit, 40, row), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(visitorCell(visit, row, false));
        auto* details = wrapped(purposeLabel(valueAt(visit, "purpose")) + QStringLiteral(" · ") +
                                    timeText(valueAt(visit, "entered_at")),
                                row);
        details->setObjectName(QStringLiteral("visitor-narrow-details"));
        texts->addWidget(details);
        const std::string assigned = visitor_register::assignedItemText(visit);
        if (assigned != "—") {
            auto* items = wrapped(listText(t.columnAssigned) + QStringLiteral(": ") + listQs(assigned), row);
            items->setObjectName(QStringLiteral("visitor-narrow-items"));
            texts->addWidget(items);
        }
        auto* badges = new QWidget(row);
        auto* flow = new FlowLayout(badges, 8, 6);
        flow->addWidget(statusBadge(visit, badges));
        if (visitor_register::isOpen(visit) && canExit) flow->addWidget(quickExit(visit, badges));
        texts->addWidget(badges);
        layout->addLayout(texts, 1);
        layout->addWidget(rowMenu(visit, row), 0, Qt::AlignTop);
        _narrowColumn->addWidget(row);
    }
}

QWidget* VisitorManagerPage::visitorCell(const Json& visit, QWidget* parent, bool withAvatar) const {
    auto* cell = new QWidget(parent);
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    if (withAvatar) line->addWidget(new VisitorAvatar(visit, 40, cell), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch(1);
    // A guest name is one long word as often as not: it is cut to the cell, whole in the tooltip.
    auto* name = new ElidedLineLabel(listQs(visitor_desk::visitName(visit)), cell);
    name->setObjectName(QStringLiteral("visitor-name"));
    // The narrow list's row (its avatar drawn by the row) has the width of one column: two lines.
    if (!withAvatar) name->setMaximumLines(2);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    texts->addWidget(name);
    const std::string detail = visitor_register::identityDetail(visit);
    if (!detail.empty()) {
        auto* second = wrapped(listQs(detail), cell);
        second->setObjectName(QStringLiteral("visitor-identity-detail"));
        AppTheme::setTextRole(second, TextRole::LabelSmall);
        texts->addWidget(second);
    }
    texts->addStretch(1);
    line->addLayout(texts, 1);
    return cell;
}

QWidget* VisitorManagerPage::statusBadge(const Json& visit, QWidget* parent) const {
    const VisitorDeskTexts& d = listDeskTexts();
    const bool open = visitor_register::isOpen(visit);
    const bool dark = AppTheme::isDarkActive();
    auto* badge = new QLabel(listText(open ? d.inside : d.completed), parent);
    badge->setObjectName(QStringLiteral("visitor-status-%1").arg(listQs(textForm(valueAt(visit, "id")))));
    badge->setProperty("visitStatus", open ? "inside" : "completed");
    const QString fill = open ? (dark ? QStringLiteral("rgba(16,185,129,0.18)") : QStringLiteral("rgba(16,185,129,0.12)"))
                              : (dark ? QStringLiteral("#2E394D") : QStringLiteral("#E2E8F0"));
    const QString text = open ? (dark ? QStringLiteral("#6EE7B7") : QStringLiteral("#087C5F"))
                              : (dark ? QStringLiteral("#F1F5F9") : QStringLiteral("#64748B"));
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 11px; padding: 3px 10px; font-weight: 700; }")
                             .arg(fill, text));
    badge->setAlignment(Qt::AlignCenter);
    return badge;
}

QWidget* VisitorManagerPage::assignedCell(const Json& visit, QWidget* parent) const {
    const std::vector<Json> items = visitor_register::assignedItems(visit);
    if (items.empty()) {
        auto* none = new QLabel(QStringLiteral("—"), parent);
        none->setObjectName(QStringLiteral("visitor-assigned-none"));
        return none;
    }
    auto* cell = new QWidget(parent);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    for (const Json& item : items) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(new VisitorItemCover(visitor_register::itemCover(item), cell), 0, Qt::AlignVCenter);
        auto* label = new QLabel(listQs(visitor_register::itemValue(item, "title")) + QLatin1Char('\n') +
                                     listQs(visitor_register::itemValue(item, "accession_number")),
                                 cell);
        label->setObjectName(QStringLiteral("visitor-assigned-item"));
        label->setTextFormat(Qt::PlainText);
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
        line->addWidget(label, 1);
        column->addLayout(line);
    }
    return cell;
}

QPushButton* VisitorManagerPage::quickExit(const Json& visit, QWidget* parent) {
    const std::string id = textForm(valueAt(visit, "id"));
    auto* button = new QPushButton(listText(listDeskTexts().exit), parent);
    button->setObjectName(QStringLiteral("visitor-quick-exit-%1").arg(listQs(id)));
    button->setFixedHeight(32);
    button->setIcon(ControlIcons::icon(ControlIcons::arrowBack(16, Qt::white, layoutDirection())));
    const QColor orange = QColor::fromRgba(kExitOrange);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                         "padding: 4px 12px; font-weight: 700; }"
                                         "QPushButton:disabled { background: %2; }")
                              .arg(orange.name(), QColor(orange.red(), orange.green(), orange.blue(), 110).name(QColor::HexArgb)));
    button->setEnabled(!_loading);
    QPointer<VisitorManagerPage> self(this);
    connect(button, &QPushButton::clicked, this, [self, visit] {
        if (self) self->exitVisit(visit);
    });
    return button;
}

QWidget* VisitorManagerPage::rowMenu(const Json& visit, QWidget* parent) {
    TableActionMenuOptions options;
    options.label = listText(listTexts().columnActions) + QStringLiteral(": ") + listQs(visitor_desk::visitName(visit));
    auto* menu = new TableActionMenu(rowMenuItems(visit), options, parent);
    menu->setObjectName(QStringLiteral("visitor-row-menu-%1").arg(listQs(textForm(valueAt(visit, "id")))));
    return menu;
}

TableActionItems VisitorManagerPage::rowMenuItems(const Json& visit) {
    const VisitorRegisterTexts& t = listTexts();
    QPointer<VisitorManagerPage> self(this);
    TableActionItems items;
    items.push_back(TableActionItem{listText(listDeskTexts().viewDetails), {}, [self, visit] {
                                        if (self) self->details(visit);
                                    }});
    if (can("visitors.records.correct")) {
        items.push_back(TableActionItem{listText(t.correctRecord), {}, [self, visit] {
                                            if (self) self->correct(visit);
                                        }});
    }
    if (can("visitors.records.delete")) {
        items.push_back(TableActionItem{listText(t.deleteRecord), {}, [self, visit] {
                                            if (self) self->deleteVisit(visit);
                                        },
                                        true});
    }
    return items;
}

QString VisitorManagerPage::timeText(const Json& value) const {
    const std::string text = textForm(value);
    if (text.empty()) return QStringLiteral("—");
    const VisitorDetailsDialog::Display display = _services.display ? _services.display() : VisitorDetailsDialog::Display{};
    return listQs(DateFormatter::formatIsoStringWithSettings(text, display.timePattern, display.timezone, display.datePattern));
}

QString VisitorManagerPage::purposeLabel(const Json& purpose) const {
    const std::string key = textForm(purpose);
    const auto items = visitorPurposeItems();
    for (const auto& item : items) {
        if (item.value == key) return item.label;
    }
    return listText(listDeskTexts().purposeOther);
}

QString VisitorManagerPage::methodLabel(const Json& method) const {
    const std::string key = visitor_register::methodKey(method);
    if (const auto name = knownStoredValueName(StoredVocabulary::VisitMethod, key, LocalizationScope::current().language())) {
        return listText(*name);
    }
    return listQs(visitor_register::methodShown(method));
}

bool VisitorManagerPage::eventFilter(QObject* watched, QEvent* event) {
    if (_table && watched == _table->view()->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            hoverTableAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::Leave) {
            hoverTableAt(std::nullopt);
        } else if (event->type() == QEvent::Paint) {
            fillTableRowsIn(static_cast<QPaintEvent*>(event)->rect());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VisitorManagerPage::hoverTableAt(std::optional<QPoint> position) {
    std::optional<std::string> hovered;
    if (position && _table && _table->isVisible()) {
        OperationalTableView* view = _table->view();
        // Row tops of the laid-out table: no cell is measured.
        const int row = view->rowAt(position->y());
        if (row >= 0 && row < static_cast<int>(_visits.size()) && position->x() >= 0 && position->x() < view->viewport()->width()) {
            const Json& id = valueAt(_visits[static_cast<std::size_t>(row)], "id");
            if (!id.is_null()) hovered = textForm(id);
        }
    }
    if (hovered == _hoveredVisitId) return;
    const std::optional<std::string> previous = _hoveredVisitId;
    _hoveredVisitId = hovered;
    ++_hoverChanges;
    paintHover(false, previous);
}

void VisitorManagerPage::paintHover(bool allRows, const std::optional<std::string>& previous) {
    if (!_model) return;
    const QColor heading = AppTheme::isDarkActive() ? QColor(0x1E, 0x29, 0x3B) : QColor(0xF1, 0xF5, 0xF9);
    for (int row = 0; row < _model->rowCount(); ++row) {
        const std::string id = textForm(valueAt(_visits[static_cast<std::size_t>(row)], "id"));
        const bool lit = _hoveredVisitId && id == *_hoveredVisitId;
        if (!allRows && !lit && !(previous && id == *previous)) continue;
        for (int column = 0; column < _model->columnCount(); ++column) {
            if (QStandardItem* item = _model->item(row, column)) item->setBackground(lit ? QBrush(heading) : QBrush());
        }
    }
}

void VisitorManagerPage::setSearchText(const QString& text) {
    _searchText = text;
    QPointer<VisitorManagerPage> self(this);
    _searchDebounce.start(visitor_desk::kSearchDelayMs, [self] {
        if (!self) return;
        self->_offset = 0;
        self->load();
    });
}

void VisitorManagerPage::changePage(int page) {
    _offset = _pageSize * std::max(0, page);
    refreshView();
    load();
}

void VisitorManagerPage::changePageSize(int size) {
    _pageSize = std::max(1, size);
    _offset = 0;
    refreshView();
    load();
}

}  // namespace shelvora
