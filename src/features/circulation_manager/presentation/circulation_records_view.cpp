#include "features/circulation_manager/presentation/circulation_records_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

#include "core/localization/catalogue_entry_texts.h"
#include "core/localization/circulation_records_texts.h"
#include "core/services/interfaces/circulation_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_formatter.h"
#include "core/utils/support_logger.h"
#include "core/utils/field_bounds.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "core/widgets/contextual_bulk_action_overlay.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/sticky_data_table_viewport.h"
#include "core/widgets/table_action_menu.h"
#include "features/circulation_manager/domain/circulation_history_rules.h"
#include "features/circulation_manager/domain/circulation_row_text.h"
#include "features/circulation_manager/domain/desk_lookup_status.h"
#include "features/circulation_manager/presentation/circulation_desk_state.h"
#include "features/circulation_manager/presentation/circulation_dialog_texts.h"
#include "features/circulation_manager/presentation/desk_widgets.h"
#include "features/circulation_manager/presentation/return_resolution_run.h"
#include "core/domain/collection/collection_material_type_preset.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using namespace circulation_records;

constexpr const char* kRecordsLogSource = "CirculationManagerPage";
const std::vector<int> kRecordsColumnWidths = {64, 200, 280, 160, 140, 140, 170, 100};
constexpr int kRecordsActionsColumn = 7;

const CirculationRecordsTexts& recordsTexts() { return circulationRecordsTexts(LocalizationScope::current()); }
QString recordsText(std::string_view text) { return LocalizationScope::text(text); }

QString recordsCell(const Json& row, std::initializer_list<const char*> keys) { return desk_widgets::cellText(row, keys); }

QString recordsDueText(const Json& row, const std::string& datePattern) {
    const std::string due = circulationRowText(row, "dueAt");
    return due.empty() ? QStringLiteral("-")
                       : QString::fromStdString(DateFormatter::formatDateOnly(due, datePattern.empty() ? "Y-m-d" : datePattern));
}

// A loan's status and material type as words of the interface language.
QString recordsStatusText(const Json& row) {
    const std::string status = circulationRowText(row, "status");
    return status.empty() ? QStringLiteral("-")
                          : QString::fromStdString(circulation_history::historyStatusText(status, recordsTexts()));
}

QString recordsMaterialText(const Json& row) {
    const std::string key = circulationRowText(row, "materialType");
    if (key.empty()) return QStringLiteral("-");
    const auto name = builtInMaterialTypeName(key, LocalizationScope::current().language());
    return QString::fromStdString(name ? std::string(*name) : key);
}

QString recordActionLabel(RecordAction action) {
    const auto& t = recordsTexts();
    switch (action) {
        case RecordAction::details: return recordsText(t.circulation360);
        case RecordAction::issueReserved: return recordsText(t.issue);
        case RecordAction::cancelReservation: return recordsText(t.cancelReservation);
        case RecordAction::collectRental: return recordsText(t.markKindCollected).arg(QStringLiteral("rental"));
        case RecordAction::collectDeposit: return recordsText(t.markKindCollected).arg(QStringLiteral("deposit"));
        case RecordAction::waiveRental: return recordsText(t.waiveKind).arg(QStringLiteral("rental"));
        case RecordAction::waiveDeposit: return recordsText(t.waiveKind).arg(QStringLiteral("deposit"));
        case RecordAction::returnItem: return recordsText(t.returnItem);
        case RecordAction::renewItem: return recordsText(t.renewItem);
        case RecordAction::sendNotification: return recordsText(t.sendNotification);
        case RecordAction::checkInFound: return circulationText(CirculationText::checkInFoundItem);
        case RecordAction::collectCost: return circulationText(CirculationText::collectCost);
        case RecordAction::settleExternally: return circulationText(CirculationText::settleExternally);
        case RecordAction::waiveWriteOff: return circulationText(CirculationText::waiveWriteOff);
    }
    return {};
}

std::vector<AppSelectItem<std::string>> recordsChoiceItems(const QString& allLabel, const std::vector<FilterChoice>& choices) {
    std::vector<AppSelectItem<std::string>> items{{"all", allLabel}};
    for (const auto& choice : choices) items.push_back({choice.value, QString::fromStdString(choice.label)});
    return items;
}

}  // namespace

CirculationRecordsView::CirculationRecordsView(CirculationDeskState& desk, CirculationRecordsNavigation navigation,
                                               QWidget* parent)
    : QWidget(parent), _desk(desk), _navigation(std::move(navigation)) {
    setObjectName(QStringLiteral("circulation-records-view"));
    build();
    retranslate();
    refreshTable();
}

bool CirculationRecordsView::holds(std::string_view key) const { return _desk.hasPermission(key); }

void CirculationRecordsView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildSearchCard());

    auto* tableCard = desk_widgets::surface(this);
    _tableCard = tableCard;
    tableCard->installEventFilter(this);
    auto* tableColumn = new QVBoxLayout(tableCard);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    _model = new QStandardItemModel(0, static_cast<int>(kRecordsColumnWidths.size()), this);
    StickyDataTableOptions options;
    options.minTableWidth = 1800;
    options.columnWidths = kRecordsColumnWidths;
    options.headingRowHeight = 58;
    options.minRowHeight = 104;
    options.maxRowHeight = 104;
    options.maxBodyHeight = 104 * 6;
    options.showCheckboxColumn = true;
    options.onSelectAll = [this](bool all) { selectAll(all); };
    options.enableRowContextMenus = true;
    options.rowActions = [this](int row) -> std::optional<TableRowMenu> {
        if (row < 0 || row >= static_cast<int>(_state.rows().size())) return std::nullopt;
        const Json data = _state.rows()[static_cast<std::size_t>(row)];
        TableRowMenu menu;
        for (const RecordAction action : rowActions(data)) {
            menu.items.push_back(TableActionItem{recordActionLabel(action), {}, [this, action, data] {
                                                     runRowAction(action, data);
                                                 },
                                                 isDestructiveRecordAction(action)});
        }
        return menu;
    };
    _table = new StickyDataTableViewport(_model, std::move(options), tableCard);
    _table->setObjectName(QStringLiteral("circulation-records-table"));
    connect(_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (_refreshingModel || item->column() != 0) return;
        const int row = item->row();
        if (row < 0 || row >= static_cast<int>(_state.rows().size())) return;
        _state.setSelected(recordRowId(_state.rows()[static_cast<std::size_t>(row)]), item->checkState() == Qt::Checked);
        refreshBatchBar();
    });
    connect(_table->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != kRecordsActionsColumn || !_table->rowMenus()) return;
        if (auto menu = _table->rowMenus()->menuForRow(index.row())) {
            const QRect cell = _table->view()->visualRect(index);
            TableActionMenu::showAt(this, _table->view()->viewport()->mapToGlobal(cell.bottomLeft()), menu->items);
        }
    });
    tableColumn->addWidget(_table);
    _empty = new QLabel(tableCard);
    _empty->setObjectName(QStringLiteral("circulation-records-empty"));
    _empty->setAlignment(Qt::AlignCenter);
    tableColumn->addWidget(_empty);
    DataPaginationOptions pagerOptions;
    pagerOptions.pageSizeOptions = {std::begin(kRecordsPageSizes), std::end(kRecordsPageSizes)};
    pagerOptions.onPageChanged = [this](int page) { changePage(page); };
    pagerOptions.onPerPageChanged = [this](int size) { changePageSize(size); };
    _pager = new DataPagination({}, std::move(pagerOptions), tableCard);
    tableColumn->addWidget(_pager);

    _overlay = new ContextualBulkActionOverlay(buildBatchBar(), tableCard, 1240, this);
    column->addWidget(_overlay, 1);
}

QWidget* CirculationRecordsView::buildBatchBar() {
    _batchBar = new QWidget;
    _batchBar->setObjectName(QStringLiteral("circulation-records-batch-bar"));
    auto* row = new QHBoxLayout(_batchBar);
    row->setSpacing(12);
    _selectedPill = new QLabel(_batchBar);
    _selectedPill->setObjectName(QStringLiteral("records-selected-count"));
    row->addWidget(_selectedPill);
    _clearSelection = new QPushButton(_batchBar);
    AppTheme::setButtonVariant(_clearSelection, ButtonVariant::Text);
    connect(_clearSelection, &QPushButton::clicked, this, [this] { clearSelection(); });
    row->addWidget(_clearSelection);
    _returnSelected = new QPushButton(_batchBar);
    _returnSelected->setObjectName(QStringLiteral("records-return-selected"));
    connect(_returnSelected, &QPushButton::clicked, this, [this] { runSelectedAction("return"); });
    row->addWidget(_returnSelected);
    _renewSelected = new QPushButton(_batchBar);
    _renewSelected->setObjectName(QStringLiteral("records-renew-selected"));
    connect(_renewSelected, &QPushButton::clicked, this, [this] { runSelectedAction("renew"); });
    row->addWidget(_renewSelected);
    row->addStretch(1);
    _bulkNotify = new QPushButton(_batchBar);
    _bulkNotify->setObjectName(QStringLiteral("records-bulk-notification"));
    AppTheme::setButtonVariant(_bulkNotify, ButtonVariant::Primary);
    connect(_bulkNotify, &QPushButton::clicked, this, [this] { sendReminders(nullptr); });
    row->addWidget(_bulkNotify);
    return _batchBar;
}

QWidget* CirculationRecordsView::buildSearchCard() {
    auto* card = desk_widgets::surface(this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    _searchFieldSelect = new AppSelectField<std::string>(AppSelectFieldOptions{}, {}, _query.searchField,
                                                         [this](std::optional<std::string> value) {
                                                             if (!value) return;
                                                             _query.searchField = *value;
                                                             _searchFieldSelect->setValue(value);
                                                             restartFromFirstPage();
                                                         },
                                                         card);
    _searchFieldSelect->setFixedWidth(190);
    line->addWidget(_searchFieldSelect);
    _matchSelect = new AppSelectField<std::string>(AppSelectFieldOptions{.dense = true}, {}, _query.matchMode,
                                                   [this](std::optional<std::string> value) {
                                                       if (!value) return;
                                                       _query.matchMode = *value;
                                                       _matchSelect->setValue(value);
                                                       restartFromFirstPage();
                                                   },
                                                   card);
    _matchSelect->setFixedWidth(130);
    line->addWidget(_matchSelect);
    _search = new QLineEdit(card);
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("active-loans-search-field"));
    _search->setMinimumWidth(320);
    // Enter searches: a scanner types the code and Enter.
    connect(_search, &QLineEdit::returnPressed, this, [this] { search(); });
    line->addWidget(_search, 1);
    _searchButton = new QPushButton(card);
    _searchButton->setObjectName(QStringLiteral("active-loans-search-button"));
    connect(_searchButton, &QPushButton::clicked, this, [this] { search(); });
    line->addWidget(_searchButton);
    _smartButton = new QPushButton(card);
    _smartButton->setObjectName(QStringLiteral("active-loans-smart-list-button"));
    connect(_smartButton, &QPushButton::clicked, this, [this] {
        _smartOpen = !_smartOpen;
        refreshPanels();
    });
    line->addWidget(_smartButton);
    _filtersButton = new QPushButton(card);
    _filtersButton->setObjectName(QStringLiteral("active-loans-filters-button"));
    connect(_filtersButton, &QPushButton::clicked, this, [this] {
        _filtersOpen = !_filtersOpen;
        _pendingStatus = _query.statusFilter;
        _pendingMaterial = _query.materialTypeFilter;
        refreshPanels();
    });
    line->addWidget(_filtersButton);
    column->addLayout(line);

    _smartPanel = new QFrame(card);
    _smartPanel->setObjectName(QStringLiteral("records-smart-panel"));
    new QHBoxLayout(_smartPanel);
    column->addWidget(_smartPanel);
    _filterPanel = new QFrame(card);
    _filterPanel->setObjectName(QStringLiteral("records-filter-panel"));
    _filterPanelBody = new QVBoxLayout(_filterPanel);
    column->addWidget(_filterPanel);
    return card;
}

void CirculationRecordsView::retranslate() {
    const auto& t = recordsTexts();
    _searchFieldSelect->setItems({{"all", recordsText(t.allData)},
                                  {"member", recordsText(t.member)},
                                  {"title", recordsText(t.catalogTitle)},
                                  {"accession", recordsText(t.accession)},
                                  {"barcode", recordsText(t.barcode)},
                                  {"rfid", QStringLiteral("RFID")}});
    _matchSelect->setItems({{"contains", recordsText(t.matchContains)},
                            {"starts", recordsText(t.matchStarts)},
                            {"exact", recordsText(t.matchExact)}});
    _search->setPlaceholderText(recordsText(t.searchCirculation));
    _searchButton->setText(recordsText(t.search));
    _model->setHorizontalHeaderLabels({QString(), recordsText(t.member), recordsText(t.catalogTitle),
                                       recordsText(t.accession), recordsText(t.dueDate), recordsText(t.status),
                                       recordsText(t.materialType), recordsText(t.actions)});
    _empty->setText(recordsText(t.noRows));
    _clearSelection->setText(recordsText(t.clear));
    _returnSelected->setText(recordsText(t.returnSelected));
    _renewSelected->setText(recordsText(t.renewSelected));
    _bulkNotify->setText(recordsText(t.sendBulkNotification));
    refreshPanels();
    refreshBatchBar();
}

void CirculationRecordsView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && _model) {
        retranslate();
        refreshTable();
    }
}

// The two panels under the search card and the labels of their buttons.
void CirculationRecordsView::refreshPanels() {
    const auto& t = recordsTexts();
    _smartButton->setText(recordsText(t.smartList) + (_query.smartList == "all" ? QString() : QStringLiteral(" 1")));
    const bool filtered = _query.statusFilter != "all" || _query.materialTypeFilter != "all";
    _filtersButton->setText(recordsText(t.filters) + (filtered ? QStringLiteral(" 1") : QString()));

    auto clearLayout = [](QLayout* layout) {
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* widget = item->widget()) widget->deleteLater();
            delete item;
        }
    };
    clearLayout(_smartPanel->layout());
    _smartPanel->setVisible(_smartOpen);
    if (_smartOpen) {
        for (const char* key : {"active_loans", "reservations", "due_today", "overdue", "pending_pickup",
                                "rental_deposit_pending", "recently_returned", "attention", "all"}) {
            auto* chip = new QPushButton(QString::fromLatin1(key).replace(QLatin1Char('_'), QLatin1Char(' ')), _smartPanel);
            chip->setCheckable(true);
            chip->setChecked(_query.smartList == key);
            connect(chip, &QPushButton::clicked, this, [this, key = std::string(key)] { chooseSmartList(key); });
            _smartPanel->layout()->addWidget(chip);
        }
        auto* close = new QPushButton(recordsText(t.close), _smartPanel);
        AppTheme::setButtonVariant(close, ButtonVariant::Text);
        connect(close, &QPushButton::clicked, this, [this] {
            _smartOpen = false;
            QMetaObject::invokeMethod(this, [this] { refreshPanels(); }, Qt::QueuedConnection);
        });
        _smartPanel->layout()->addWidget(close);
    }

    clearLayout(_filterPanelBody);
    _filterPanel->setVisible(_filtersOpen);
    if (!_filtersOpen) return;
    auto* line = new QHBoxLayout;
    std::vector<FilterChoice> statuses = {{"issued", recordsText(t.statusIssued).toStdString()},
                                          {"renewed", recordsText(t.statusRenew).toStdString()},
                                          {"reserved", recordsText(t.statusReserved).toStdString()},
                                          {"ready", recordsText(t.statusReady).toStdString()},
                                          {"cancelled", recordsText(t.statusCancel).toStdString()},
                                          {"lost", recordsText(t.statusLost).toStdString()},
                                          {"damaged", recordsText(t.statusDamaged).toStdString()},
                                          {"blocked", recordsText(t.statusBlocked).toStdString()},
                                          {"missing", recordsText(t.statusMissing).toStdString()},
                                          {"returned", "Returned"},
                                          {"attention", "Attention"}};
    auto* status = new AppSelectField<std::string>(
        AppSelectFieldOptions{.label = recordsText(t.status), .labelAbove = true},
        recordsChoiceItems(recordsText(t.allStatuses), recordsFilterChoices(statuses, _state.rows(), "status", true)),
        _pendingStatus, {}, _filterPanel);
    status->setOnChanged([this, status](std::optional<std::string> value) {
        _pendingStatus = value.value_or("all");
        status->setValue(_pendingStatus);
    });
    status->setFixedWidth(220);
    line->addWidget(status);
    std::vector<FilterChoice> types;
    for (const auto& preset : builtInCollectionMaterialTypes()) {
        const auto name = builtInMaterialTypeName(preset.key, LocalizationScope::current().language());
        types.push_back({preset.key, name ? std::string(*name) : preset.name});
    }
    auto* material = new AppSelectField<std::string>(
        AppSelectFieldOptions{.label = recordsText(t.materialType), .labelAbove = true, .searchable = true},
        recordsChoiceItems(recordsText(t.allTypes), recordsFilterChoices(types, _state.rows(), "materialType", false)),
        _pendingMaterial, {}, _filterPanel);
    material->setOnChanged([this, material](std::optional<std::string> value) {
        _pendingMaterial = value.value_or("all");
        material->setValue(_pendingMaterial);
    });
    material->setFixedWidth(220);
    line->addWidget(material);
    auto* done = new QPushButton(recordsText(t.done), _filterPanel);
    done->setObjectName(QStringLiteral("records-filters-done"));
    connect(done, &QPushButton::clicked, this, [this] {
        QMetaObject::invokeMethod(this, [this] { applyFilters(_pendingStatus, _pendingMaterial); }, Qt::QueuedConnection);
    });
    line->addWidget(done);
    auto* clear = new QPushButton(recordsText(t.clear), _filterPanel);
    connect(clear, &QPushButton::clicked, this, [this] {
        QMetaObject::invokeMethod(this, [this] { applyFilters("all", "all"); }, Qt::QueuedConnection);
    });
    line->addWidget(clear);
    line->addStretch(1);
    auto* close = new QPushButton(recordsText(t.close), _filterPanel);
    AppTheme::setButtonVariant(close, ButtonVariant::Text);
    connect(close, &QPushButton::clicked, this, [this] {
        _filtersOpen = false;
        // The chosen filters count from the next load on.
        _query.statusFilter = _pendingStatus;
        _query.materialTypeFilter = _pendingMaterial;
        QMetaObject::invokeMethod(this, [this] { refreshPanels(); }, Qt::QueuedConnection);
    });
    line->addWidget(close);
    _filterPanelBody->addLayout(line);
}

void CirculationRecordsView::setView(const std::string& view) {
    _query.changeView(view);
    _smartOpen = false;
    _filtersOpen = false;
    _pendingStatus = "all";
    _pendingMaterial = _query.materialTypeFilter;
    refreshPanels();
    loadRows();
}

void CirculationRecordsView::restartFromFirstPage() {
    _query.page = 0;
    refreshPanels();
    loadRows();
}

void CirculationRecordsView::search() {
    _query.search = _search->text().toStdString();
    restartFromFirstPage();
}

void CirculationRecordsView::changePage(int page) {
    _query.page = page;
    loadRows();
}

void CirculationRecordsView::changePageSize(int size) {
    _query.changePageSize(size);
    loadRows();
}

void CirculationRecordsView::chooseSmartList(const std::string& key) {
    _query.smartList = key;
    restartFromFirstPage();
}

void CirculationRecordsView::applyFilters(const std::string& status, const std::string& materialType) {
    _query.statusFilter = status;
    _query.materialTypeFilter = materialType;
    _pendingStatus = status;
    _pendingMaterial = materialType;
    restartFromFirstPage();
}

void CirculationRecordsView::loadRows() {
    _query.search = _search->text().toStdString();
    const RecordsRequest request = recordsRequest(_query, _desk.activeLibraryId().value_or(""));
    auto service = _desk.circulation();
    const std::string tenant = _desk.tenantId();
    const std::uint64_t load = _state.begin();
    const auto started = std::chrono::steady_clock::now();
    refreshTable();
    runInBackground(
        this,
        [service, tenant, request] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            return readRecordsAnswer(service->getTransactions(tenant, request.libraryId, request.view, request.search,
                                                              request.searchField, request.searchMatch,
                                                              request.smartList, request.status, request.materialType,
                                                              request.limit, request.offset));
        },
        [this, load, started](RecordsPage page) {
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
            if (_state.finish(load, std::move(page), elapsed)) refreshTable();
        },
        [this, load](std::exception_ptr failure) {
            if (!_state.fail(load)) return;
            SupportLogger::error(kRecordsLogSource, "loadRows", failureLogText(failure));
            const auto refusal = field_bounds::filterRefusalText(failure);
            _desk.showFeedback(recordsText(refusal ? *refusal : recordsTexts().unableToLoadData), true);
            refreshTable();
        });
}

void CirculationRecordsView::refreshTable() {
    _refreshingModel = true;
    _model->removeRows(0, _model->rowCount());
    const bool busy = _state.busy();
    if (!busy) {
        for (const Json& row : _state.rows()) {
            QList<QStandardItem*> cells;
            auto* tick = new QStandardItem;
            tick->setCheckable(true);
            tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            tick->setCheckState(_state.isSelected(recordRowId(row)) ? Qt::Checked : Qt::Unchecked);
            cells << tick;
            for (const QString& text : {recordsCell(row, {"memberName", "memberVisibleId"}), recordsCell(row, {"title"}),
                                        recordsCell(row, {"accessionNumber"}), recordsDueText(row, _desk.datePattern()),
                                        recordsStatusText(row), recordsMaterialText(row),
                                        QStringLiteral("⋮")}) {
                auto* cell = new QStandardItem(text);
                cell->setFlags(Qt::ItemIsEnabled);
                cells << cell;
            }
            if (_state.isSelected(recordRowId(row))) {
                const QColor tint = desk_widgets::withAlpha(desk_widgets::kDeskAccent, AppTheme::isDarkActive() ? 16 : 8);
                for (auto* cell : cells) cell->setBackground(tint);
            }
            _model->appendRow(cells);
        }
    }
    _refreshingModel = false;
    _empty->setVisible(busy || _state.rows().empty());
    _empty->setText(busy ? QStringLiteral("…") : recordsText(recordsTexts().noRows));
    DataPaginationState pager;
    pager.page = _query.page;
    pager.perPage = _query.pageSize;
    pager.total = _state.total();
    pager.lastPage = static_cast<int>(recordsPageCount(_state.total(), _query.pageSize));
    pager.loading = _state.anyBusy();
    _pager->setState(pager);
    fitTableHeight();
    refreshBatchBar();
}

// The card's height is set by the batch-bar overlay, whatever the rows would like; the rows take
// what the pager and the empty line leave, so in a short window the pager stays under the last
// row and the rows scroll.
void CirculationRecordsView::fitTableHeight() {
    if (!_tableCard || !_table) return;
    auto* column = qobject_cast<QVBoxLayout*>(_tableCard->layout());
    const QMargins margins = column ? column->contentsMargins() : QMargins();
    const int spacing = column ? std::max(0, column->spacing()) : 0;
    int reserved = margins.top() + margins.bottom();
    for (QWidget* part : {static_cast<QWidget*>(_empty), static_cast<QWidget*>(_pager)}) {
        if (part->isHidden()) continue;
        reserved += std::max(part->minimumHeight(), part->sizeHint().height()) + spacing;
    }
    _table->setOfferedHeight(std::max(0, _tableCard->height() - reserved));
}

bool CirculationRecordsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _tableCard && event->type() == QEvent::Resize) fitTableHeight();
    return QWidget::eventFilter(watched, event);
}

void CirculationRecordsView::refreshBatchBar() {
    const auto selectedRows = _state.selectedRows();
    const bool anySelected = !_state.selectedIds().empty();
    const bool activeLoans = !selectedRows.empty() && std::all_of(selectedRows.begin(), selectedRows.end(), isActiveLoanRow);
    const bool notifiable = std::any_of(selectedRows.begin(), selectedRows.end(), isNotifiableRow);
    const bool busy = _state.anyBusy();
    _selectedPill->setText(recordsText(recordsTexts().selectedCount).arg(_state.selectedIds().size()));
    _returnSelected->setVisible(activeLoans && holds("circulation.return"));
    _renewSelected->setVisible(activeLoans);
    _bulkNotify->setVisible(notifiable && maySendRecordNotifications([this](std::string_view key) { return holds(key); }));
    for (QPushButton* button : {_clearSelection, _returnSelected, _renewSelected, _bulkNotify}) button->setEnabled(!busy);
    _overlay->setVisibleBar(anySelected);
}

void CirculationRecordsView::selectAll(bool all) {
    _state.selectAllRows(all);
    refreshTable();
}

void CirculationRecordsView::setSelected(const std::string& id, bool on) {
    _state.setSelected(id, on);
    refreshTable();
}

void CirculationRecordsView::clearSelection() {
    _state.clearSelection();
    refreshTable();
}

void CirculationRecordsView::setActionBusy(bool busy) {
    _state.setActionBusy(busy);
    refreshBatchBar();
    refreshTable();
}

std::vector<RecordAction> CirculationRecordsView::rowActions(const Json& row) const {
    return recordRowActions(row, _query.view, [this](std::string_view key) { return holds(key); });
}

void CirculationRecordsView::runRowAction(RecordAction action, const Json& row) {
    switch (action) {
        case RecordAction::details: showRowDetails(row); return;
        case RecordAction::issueReserved: issueReservedItem(row); return;
        case RecordAction::cancelReservation: cancelReservation(row); return;
        case RecordAction::collectRental:
        case RecordAction::collectDeposit: collectCharge(row, recordActionChargeType(action)); return;
        case RecordAction::waiveRental:
        case RecordAction::waiveDeposit: waiveCharge(row, recordActionChargeType(action)); return;
        case RecordAction::returnItem:
            if (_navigation.openDeskAction) _navigation.openDeskAction("return", row);
            return;
        case RecordAction::renewItem:
            if (_navigation.openDeskAction) _navigation.openDeskAction("renew", row);
            return;
        case RecordAction::sendNotification: sendReminders(&row); return;
        case RecordAction::checkInFound: recoverLostItem(row, _desk); return;
        case RecordAction::collectCost: resolveLostItem(row, "collected", _desk); return;
        case RecordAction::settleExternally: resolveLostItem(row, "settled_externally", _desk); return;
        case RecordAction::waiveWriteOff: resolveLostItem(row, "waived", _desk); return;
    }
}

}  // namespace shelvora

#include "moc_circulation_records_view.cpp"
