#include "features/collection_manager/presentation/periodicals/periodicals_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "core/database/sqlite/modules/collection_items/periodical_summary.h"
#include "core/errors/errors.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/utils/support_logger.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/async_task.h"
#include "core/widgets/collection_view_toggle.h"
#include "core/widgets/contextual_bulk_action_overlay.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/elided_line_label.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/title_actions_placement.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "features/collection_manager/domain/collections_query.h"
#include "features/collection_manager/domain/material_type_merge.h"
#include "features/collection_manager/domain/periodical_schedule.h"
#include "features/collection_manager/domain/periodical_receiving_texts.h"
#include "features/collection_manager/domain/periodicals_page_texts.h"
#include "features/collection_manager/presentation/accession_mode_watcher.h"
#include "features/collection_manager/presentation/collections/category_filter_field.h"
#include "features/collection_manager/presentation/periodicals/periodical_cover_cache.h"
#include "features/collection_manager/presentation/periodicals/periodical_dialog_frame.h"
#include "features/collection_manager/presentation/periodicals/periodicals_batch_bar.h"
#include "features/collection_manager/presentation/periodicals/periodicals_page_copies.h"
#include "features/collection_manager/presentation/periodicals/periodicals_table_model.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;
using namespace periodicals;

QString periodicalsText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

struct PeriodicalsListAnswer {
    std::vector<SessionCollectionRow> rows;
    long long total = -1;
    long long elapsedMs = 0;
};

std::string periodicalsComboKey(const QComboBox* box) { return box->currentData().toString().toStdString(); }

void periodicalsSelectKey(QComboBox* box, const std::string& key) {
    const int index = box->findData(QString::fromStdString(key));
    if (index >= 0 && index != box->currentIndex()) box->setCurrentIndex(index);
}

}  // namespace

std::string periodicalsViewModeKey(const std::string& organization) { return "periodicals.view_mode." + organization; }
std::string periodicalsColumnOrderKey(const std::string& organization) {
    return "periodicals.table.column_order." + organization;
}

PeriodicalsPage::PeriodicalsPage(CollectionsPageServices services, std::function<CalendarDate()> today,
                                 const std::string& initialSearch, QWidget* parent)
    : QWidget(parent), _services(std::move(services)), _today(std::move(today)) {
    setObjectName(QStringLiteral("PeriodicalsPage"));
    _query.search = QString::fromStdString(initialSearch).trimmed().toStdString();
    SupportLogger::action("PeriodicalsPage", "open");
    _periodicalTypes = periodicalMaterialTypesOf(mergeCollectionMaterialTypes({}));
    buildLayout();
    _controls.searchBox->setText(QString::fromStdString(initialSearch));
    retranslate();
    loadMaterialTypes();
    loadLibraries();
    loadPreferences();
    loadAccessionMode();
    loadRows();
}

PeriodicalsPage::~PeriodicalsPage() = default;

void PeriodicalsPage::loadAccessionMode() {
    // Modes saved elsewhere (another page, a dialog) reach this page while it is open.
    _accessionWatcher = followAccessionMode(
        this, _services.accession,
        [this](const CollectionAccessionModeState& state) {
            _accessionMode = state.mode;
            _accessionRevision = state.revision;
        },
        [](std::exception_ptr failure) {
            SupportLogger::error("PeriodicalsPage", "loadAccessionSettings", failureLogText(failure));
        });
}

void PeriodicalsPage::saveEntryPreferences(const Json& preferences) {
    _entryPreferences = preferences.is_object() ? preferences : Json::object();
    writePreference("collections.add_item.entry_preferences.", _entryPreferences, "saveAddTitleEntryPreferences");
}

const PeriodicalsPageTexts& PeriodicalsPage::texts() const { return periodicalsPageTexts(LocalizationScope::current()); }

CalendarDate PeriodicalsPage::today() const { return _today ? _today() : CalendarDate{}; }

void PeriodicalsPage::buildLayout() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    if (_services.makeHeader) {
        _topBar = _services.makeHeader(this, [this] {
            _query.libraryFilter.clear();
            queryChanged();
        });
        if (_topBar) root->addWidget(_topBar);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    scroll->setWidget(body);
    PeriodicalsBatchBar::Actions batch;
    batch.selectAll = [this] { selectAllFiltered(); };
    if (_services.createLabelList && can("collections.labels") && can("print_labels.generate")) {
        batch.createLabelList = [this] { createLabelListForSelection(); };
    }
    if (can("collections.update")) {
        batch.transferCopies = [this] { transferCopiesForSelection(); };
        batch.batchUpdate = [this] { batchUpdateSelected(); };
        batch.archiveIssues = [this] { archiveSelection(); };
    }
    batch.exportRows = [this] { exportSelected(); };
    if (can("collections.delete")) batch.deleteSelected = [this] { deleteSelectedPeriodicals(); };
    batch.clear = [this] { clearSelection(); };
    _batchBar = new PeriodicalsBatchBar(std::move(batch));
    _overlay = new ContextualBulkActionOverlay(_batchBar, scroll, 1240, this);
    root->addWidget(_overlay, 1);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);

    // The title line; its actions stand at its end while both fit, else wrap on lines under it.
    auto* headerBox = new QWidget(body);
    headerBox->setObjectName(QStringLiteral("PeriodicalsHeader"));
    auto* headerColumn = new QVBoxLayout(headerBox);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    headerColumn->addLayout(header);
    auto* actions = new QWidget(headerBox);
    actions->setObjectName(QStringLiteral("PeriodicalsHeaderActions"));
    auto* actionFlow = new FlowLayout(actions, 12, 8);
    actionFlow->setContentsMargins(0, 0, 0, 0);
    actionFlow->setEndAligned(true);
    header->addWidget(periodicalIconTile(body));
    auto* titles = new QVBoxLayout;
    _controls.title = new QLabel(body);
    _controls.title->setObjectName(QStringLiteral("PeriodicalsTitle"));
    // The theme sizes fonts in pixels: the title is scaled in whichever unit its font has.
    QFont titleFont = AppFonts::scaled(_controls.title->font(), 1.6);
    titleFont.setWeight(QFont::Black);
    _controls.title->setFont(titleFont);
    _subtitle = new QLabel(body);
    titles->addWidget(_controls.title);
    titles->addWidget(_subtitle);
    header->addLayout(titles);
    // The total and the last load time; a small ring while a load runs.
    _controls.totalPill = periodicalMetricPill(QStringLiteral("0"), body);
    _controls.loadTimePill = periodicalMetricPill(QString(), body);
    _loadingRing = new BusySpinner(18, QColor::fromRgba(AppColors::brandTeal), body);
    // A load coming and going does not move the actions between the title line and under it.
    QSizePolicy ringPolicy = _loadingRing->sizePolicy();
    ringPolicy.setRetainSizeWhenHidden(true);
    _loadingRing->setSizePolicy(ringPolicy);
    header->addWidget(_controls.totalPill);
    header->addWidget(_controls.loadTimePill);
    header->addWidget(_loadingRing);
    header->addStretch(1);
    _viewToggle = new CollectionViewToggle(QStringLiteral("table"), [this](const QString& mode) { saveViewMode(mode.toStdString()); },
                                           false, std::nullopt, actions);
    _viewToggle->setObjectName(QStringLiteral("PeriodicalsViewToggle"));
    _viewToggle->setAccessibleLabel([this] { return periodicalsText(texts().periodicalsView); });
    actionFlow->addWidget(_viewToggle);
    _controls.refreshButton = new QPushButton(actions);
    _controls.refreshButton->setObjectName(QStringLiteral("PeriodicalsRefresh"));
    connect(_controls.refreshButton, &QPushButton::clicked, this, &PeriodicalsPage::refresh);
    actionFlow->addWidget(_controls.refreshButton);
    // Import and MARC21 open the collection import screens; without them the buttons stay away.
    _importButton = new QPushButton(actions);
    _importButton->setObjectName(QStringLiteral("PeriodicalsImport"));
    _importButton->setVisible(static_cast<bool>(_services.openImport) && can("collections.import"));
    connect(_importButton, &QPushButton::clicked, this, &PeriodicalsPage::openImport);
    actionFlow->addWidget(_importButton);
    _marcButton = new QPushButton(actions);
    _marcButton->setObjectName(QStringLiteral("PeriodicalsMarcImport"));
    _marcButton->setVisible(static_cast<bool>(_services.openMarcImport) && can("collections.import"));
    connect(_marcButton, &QPushButton::clicked, this, &PeriodicalsPage::openMarcImport);
    actionFlow->addWidget(_marcButton);
    _addTitleButton = new QPushButton(actions);
    _addTitleButton->setObjectName(QStringLiteral("PeriodicalsAddTitle"));
    _addTitleButton->setVisible(can("collections.create"));
    connect(_addTitleButton, &QPushButton::clicked, this, &PeriodicalsPage::openAddTitle);
    actionFlow->addWidget(_addTitleButton);
    new TitleActionsPlacement(headerBox, headerColumn, header, actions, TitleActionsPlacement::kWhenTheyFit);
    column->addWidget(headerBox);

    _banner = new QLabel(body);
    _banner->setObjectName(QStringLiteral("PeriodicalsStatus"));
    _banner->setWordWrap(true);
    _banner->hide();
    column->addWidget(_banner);
    _bannerTimer = new QTimer(this);
    _bannerTimer->setSingleShot(true);
    _bannerTimer->setInterval(4000);
    connect(_bannerTimer, &QTimer::timeout, _banner, &QLabel::hide);

    // Search and filter bar.
    _bar = new QFrame(body);
    _bar->setObjectName(QStringLiteral("PeriodicalsSearchCard"));
    _bar->setFrameShape(QFrame::StyledPanel);
    auto* barColumn = new QVBoxLayout(_bar);
    barColumn->setContentsMargins(16, 16, 16, 16);
    barColumn->setSpacing(12);
    _barLayout = new QGridLayout;
    _barLayout->setHorizontalSpacing(12);
    _barLayout->setVerticalSpacing(12);
    barColumn->addLayout(_barLayout);
    _searchFieldBox = new QComboBox(_bar);
    for (const auto& key : periodicalSearchFieldKeys()) _searchFieldBox->addItem(QString(), QString::fromStdString(key));
    connect(_searchFieldBox, &QComboBox::activated, this, [this] { setSearchField(periodicalsComboKey(_searchFieldBox)); });
    auto* searchRow = new QWidget(_bar);
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->setSpacing(6);
    _matchModeBox = new QComboBox(searchRow);
    _matchModeBox->setMinimumWidth(118);
    for (const auto& key : periodicalMatchModeKeys()) _matchModeBox->addItem(QString(), QString::fromStdString(key));
    connect(_matchModeBox, &QComboBox::activated, this, [this] { setMatchMode(periodicalsComboKey(_matchModeBox)); });
    _controls.searchBox = new QLineEdit(searchRow);
    field_limits::limitSearchField(_controls.searchBox);
    _controls.searchBox->setClearButtonEnabled(false);
    connect(_controls.searchBox, &QLineEdit::returnPressed, this, &PeriodicalsPage::submitSearch);
    _controls.clearSearchButton = new QPushButton(QStringLiteral("✕"), searchRow);
    _controls.clearSearchButton->setFixedWidth(30);
    connect(_controls.clearSearchButton, &QPushButton::clicked, this, &PeriodicalsPage::clearSearch);
    _controls.searchButton = new QPushButton(searchRow);
    _controls.searchButton->setMinimumWidth(76);
    connect(_controls.searchButton, &QPushButton::clicked, this, &PeriodicalsPage::submitSearch);
    searchLayout->addWidget(_matchModeBox);
    searchLayout->addWidget(_controls.searchBox, 1);
    searchLayout->addWidget(_controls.clearSearchButton);
    searchLayout->addWidget(_controls.searchButton);
    _smartToggle = new QPushButton(_bar);
    _smartToggle->setCheckable(true);
    connect(_smartToggle, &QPushButton::clicked, this, &PeriodicalsPage::toggleSmartListPanel);
    _controls.filtersButton = new QPushButton(_bar);
    _controls.filtersButton->setCheckable(true);
    connect(_controls.filtersButton, &QPushButton::clicked, this, &PeriodicalsPage::toggleFilterPanel);
    _barLayout->addWidget(_searchFieldBox, 0, 0);
    _barLayout->addWidget(searchRow, 0, 1);
    _barLayout->addWidget(_smartToggle, 0, 2);
    _barLayout->addWidget(_controls.filtersButton, 0, 3);

    _smartPanel = new QFrame(_bar);
    auto* smartLayout = new QHBoxLayout(_smartPanel);
    smartLayout->setContentsMargins(0, 0, 0, 0);
    _smartHeading = new QLabel(_smartPanel);
    smartLayout->addWidget(_smartHeading);
    for (const auto& key : periodicalSmartListKeys()) {
        auto* chip = new QPushButton(_smartPanel);
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, key] { chooseSmartList(key); });
        smartLayout->addWidget(chip);
        _smartChips.push_back(chip);
    }
    smartLayout->addStretch(1);
    _clearSmartButton = new QPushButton(_smartPanel);
    connect(_clearSmartButton, &QPushButton::clicked, this, [this] { chooseSmartList("all"); });
    _smartDone = new QPushButton(_smartPanel);
    connect(_smartDone, &QPushButton::clicked, this, [this] {
        _smartListPanelOpen = false;
        rebuild();
    });
    smartLayout->addWidget(_clearSmartButton);
    smartLayout->addWidget(_smartDone);
    barColumn->addWidget(_smartPanel);

    _controls.filterPanel = new QFrame(_bar);
    auto* filterLayout = new QHBoxLayout(_controls.filterPanel);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->setSpacing(12);
    _filterHeading = new QLabel(_controls.filterPanel);
    _typeBox = new QComboBox(_controls.filterPanel);
    _statusBox = new QComboBox(_controls.filterPanel);
    _libraryBox = new QComboBox(_controls.filterPanel);
    for (auto* box : {_typeBox, _statusBox, _libraryBox}) box->setFixedWidth(220);
    // The categories recorded for the chosen periodical type in the library in force.
    _categoryField = new CategoryFilterField(
        [this]() -> CategoryPageLoader {
            auto items = _services.items;
            if (!items) return {};
            const std::string library = periodicalEffectiveLibraryId(
                _query.libraryFilter, _services.activeLibraryId ? _services.activeLibraryId() : std::string());
            const std::string type = _query.materialType;
            return [items, library, type](const std::string& text, int offset, int limit) {
                return items->fetchCategoryOptions(library, limit, type, offset, text);
            };
        },
        [this](const std::string& value) { setCategoryFilter(value); }, false, _controls.filterPanel);
    _categoryField->setObjectName(QStringLiteral("PeriodicalsCategoryFilter"));
    _categoryField->setFixedWidth(220);
    for (const auto& value : periodicalStatusFilterValues()) _statusBox->addItem(QString(), QString::fromStdString(value));
    connect(_typeBox, &QComboBox::activated, this, [this] { setMaterialTypeFilter(periodicalsComboKey(_typeBox)); });
    connect(_statusBox, &QComboBox::activated, this, [this] { setStatusFilter(periodicalsComboKey(_statusBox)); });
    connect(_libraryBox, &QComboBox::activated, this, [this] { setLibraryFilter(periodicalsComboKey(_libraryBox)); });
    _controls.clearFiltersButton = new QPushButton(_controls.filterPanel);
    connect(_controls.clearFiltersButton, &QPushButton::clicked, this, &PeriodicalsPage::clearFilters);
    _controls.filtersDone = new QPushButton(_controls.filterPanel);
    connect(_controls.filtersDone, &QPushButton::clicked, this, [this] {
        _filterPanelOpen = false;
        rebuild();
    });
    filterLayout->addWidget(_filterHeading);
    filterLayout->addWidget(_typeBox);
    filterLayout->addWidget(_categoryField);
    filterLayout->addWidget(_statusBox);
    filterLayout->addWidget(_libraryBox);
    filterLayout->addStretch(1);
    filterLayout->addWidget(_controls.clearFiltersButton);
    filterLayout->addWidget(_controls.filtersDone);
    barColumn->addWidget(_controls.filterPanel);
    column->addWidget(_bar);

    // Ticks every title of the page (clearing it clears the whole selection).
    _pageSelect = new QCheckBox(body);
    _pageSelect->setObjectName(QStringLiteral("PeriodicalsPageSelect"));
    connect(_pageSelect, &QCheckBox::clicked, this, [this](bool on) { setPageSelected(on); });
    column->addWidget(_pageSelect);

    // The two views.
    _views = new QStackedWidget(body);
    _table = new OperationalTableView(_views);
    _table->setObjectName(QStringLiteral("PeriodicalsTable"));
    _covers = new PeriodicalCoverCache(this);
    _model = new PeriodicalsTableModel(_covers, _table);
    _table->setModel(_model);
    // Room for the 48 by 64 cover of the title cell.
    _table->setFixedRowHeight(80);
    _table->setIconSize(QSize(PeriodicalsTableModel::kCoverWidth, PeriodicalsTableModel::kCoverHeight));
    _table->setHeaderHeight(48);
    _table->setMinimumHeight(320);
    _table->horizontalHeader()->setSectionsMovable(true);
    _table->horizontalHeader()->setSectionsClickable(true);
    _table->horizontalHeader()->setDefaultSectionSize(170);
    connect(_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const auto& columns = _model->columns();
        if (section >= 0 && section < static_cast<int>(columns.size()) && isSortablePeriodicalColumn(columns[section])) {
            sortBy(columns[static_cast<std::size_t>(section)]);
        }
    });
    connect(_table->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        if (_applyingColumns) return;
        // The dragged order as shown, cleaned by the page ("title" first, "actions" last).
        std::vector<std::string> order;
        auto* header = _table->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            order.push_back(_model->columns()[static_cast<std::size_t>(header->logicalIndex(visual))]);
        }
        saveTableColumnOrder(order);
    });
    connect(_table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildVisibleRowWidgets(); });
    // A taller table (a resize, the switch back from the grid) changes the range.
    connect(_table->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { buildVisibleRowWidgets(); });
    _table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        const QModelIndex index = _table->indexAt(point);
        if (!index.isValid() || index.row() >= static_cast<int>(_model->rows().size())) return;
        TableActionMenu::showAt(_table, _table->viewport()->mapToGlobal(point),
                                rowActions(_model->rows()[static_cast<std::size_t>(index.row())], "table"));
    });
    _views->addWidget(_table);
    _grid = new QWidget(_views);
    _grid->setObjectName(QStringLiteral("PeriodicalsGrid"));
    _gridLayout = new QGridLayout(_grid);
    _gridLayout->setContentsMargins(0, 0, 0, 0);
    _gridLayout->setSpacing(14);
    _views->addWidget(_grid);
    column->addWidget(_views, 1);
    _placeholder = new QLabel(body);
    _placeholder->setAlignment(Qt::AlignCenter);
    _placeholder->setMinimumHeight(120);
    column->addWidget(_placeholder);

    DataPaginationOptions paging;
    paging.onPageChanged = [this](int page) {
        _page = page;
        loadRows();
    };
    paging.onPerPageChanged = [this](int perPage) { setPageSize(perPage); };
    _controls.pagination = new DataPagination({}, std::move(paging), body);
    column->addWidget(_controls.pagination);

    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        _controls.searchBox->setFocus(Qt::ShortcutFocusReason);
        _controls.searchBox->selectAll();
    });
}

void PeriodicalsPage::retranslate() {
    const auto& t = texts();
    _controls.title->setText(periodicalsText(t.title));
    _subtitle->setText(periodicalsText(t.subtitle));
    _controls.refreshButton->setText(periodicalsText(t.refresh));
    const auto& r = periodicalReceivingTexts(LocalizationScope::current());
    _addTitleButton->setText(periodicalsText(r.addTitle));
    _importButton->setText(periodicalsText(r.importTitles));
    _marcButton->setText(periodicalsText(r.marcImport));
    _batchBar->retranslate();
    _pageSelect->setText(periodicalsText(r.selectPage));
    _searchFieldBox->setToolTip(periodicalsText(t.searchBy));
    const std::string_view fields[] = {t.allData, t.fieldTitle, t.publicationType, t.vendor};
    for (int i = 0; i < 4; ++i) _searchFieldBox->setItemText(i, periodicalsText(t.searchBy) + QStringLiteral(": ") + periodicalsText(fields[i]));
    const std::string_view modes[] = {t.matchContains, t.matchStarts, t.matchExact};
    for (int i = 0; i < 3; ++i) _matchModeBox->setItemText(i, periodicalsText(modes[i]));
    _matchModeBox->setToolTip(periodicalsText(t.matchMode));
    _controls.searchBox->setPlaceholderText(periodicalsText(t.searchHint));
    _controls.clearSearchButton->setToolTip(periodicalsText(t.clearFilters));
    _controls.searchButton->setText(periodicalsText(t.search));
    const std::string_view smart[] = {t.smartAll, t.smartPendingDue, t.smartExpectedToday, t.smartPopular};
    for (std::size_t i = 0; i < _smartChips.size(); ++i) _smartChips[i]->setText(periodicalsText(smart[i]));
    _clearSmartButton->setText(periodicalsText(t.clearSmartList));
    _smartDone->setText(periodicalsText(t.done));
    _controls.filtersDone->setText(periodicalsText(t.done));
    _controls.clearFiltersButton->setText(periodicalsText(t.clearFilters));
    const std::string_view statuses[] = {t.allStatuses, t.statusAvailable, t.statusMissing, t.statusArchived};
    for (int i = 0; i < 4; ++i) _statusBox->setItemText(i, periodicalsText(t.status) + QStringLiteral(": ") + periodicalsText(statuses[i]));
    rebuild();
}

void PeriodicalsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && _controls.title) retranslate();
}

void PeriodicalsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeBar();
    buildVisibleRowWidgets();
    if (_viewMode == "grid" && periodicalGridColumnCount(_views->width()) != _gridColumns) rebuildGrid();
}

void PeriodicalsPage::arrangeBar() {
    // The bar's inner width: the page less the body margins (24 each side) and the bar's padding.
    const int width = this->width() - 48 - 32;
    QWidget* searchRow = _controls.searchBox->parentWidget();
    const bool stack = periodicalSearchBarStacks(width);
    for (auto* widget : {static_cast<QWidget*>(_searchFieldBox), searchRow, static_cast<QWidget*>(_smartToggle),
                         static_cast<QWidget*>(_controls.filtersButton)}) {
        _barLayout->removeWidget(widget);
    }
    if (stack) {
        int row = 0;
        for (auto* widget : {static_cast<QWidget*>(_searchFieldBox), searchRow, static_cast<QWidget*>(_smartToggle),
                             static_cast<QWidget*>(_controls.filtersButton)}) {
            widget->setMinimumWidth(0);
            widget->setMaximumWidth(QWIDGETSIZE_MAX);
            _barLayout->addWidget(widget, row++, 0);
        }
    } else {
        _searchFieldBox->setFixedWidth(190);
        // A toggle grows with its caption ("عوامل التصفية (2)" is longer than "Filters (2)"); the
        // search gives up the room.
        int grown = 0;
        for (auto [toggle, least] : {std::pair{_smartToggle, 148}, std::pair{_controls.filtersButton, 132}}) {
            const int wanted = std::max(least, toggle->sizeHint().width());
            grown += wanted - least;
            toggle->setFixedWidth(wanted);
        }
        searchRow->setFixedWidth(std::max(200, periodicalSearchBoxWidth(width) - grown));
        _barLayout->addWidget(_searchFieldBox, 0, 0);
        _barLayout->addWidget(searchRow, 0, 1);
        _barLayout->addWidget(_smartToggle, 0, 2);
        _barLayout->addWidget(_controls.filtersButton, 0, 3);
    }
}

std::vector<std::string> PeriodicalsPage::periodicalKeys() const {
    std::vector<std::string> keys;
    for (const auto& type : _periodicalTypes) {
        if (std::find(keys.begin(), keys.end(), type.key) == keys.end()) keys.push_back(type.key);
    }
    return keys;
}

void PeriodicalsPage::loadMaterialTypes() {
    auto load = _services.loadMaterialTypes;
    if (!load) return;
    runInBackground(
        this, [load] { return load(); },
        [this](CollectionMaterialTypeLoadResult result) {
            _periodicalTypes = periodicalMaterialTypesOf(mergeCollectionMaterialTypes(result.customTypes));
            rebuild();
            loadRows(true);
        },
        [](std::exception_ptr failure) { SupportLogger::error("PeriodicalsPage", "loadMaterialTypes", failureLogText(failure)); });
}

void PeriodicalsPage::loadLibraries(std::function<void()> then) {
    auto load = _services.loadLibraries;
    if (!load) {
        if (then) then();
        return;
    }
    runInBackground(
        this, [load] { return load(); },
        [this, then](std::vector<Library> libraries) {
            _libraries = std::move(libraries);
            rebuild();
            if (then) then();
        },
        [this, then](std::exception_ptr failure) {
            SupportLogger::error("PeriodicalsPage", "loadLibraries", failureLogText(failure));
            _libraries.clear();
            rebuild();
            if (then) then();
        });
}

void PeriodicalsPage::loadPreferences() {
    auto read = _services.readPreference;
    auto organization = _services.preferenceOrganization;
    if (!read) return;
    struct Loaded {
        std::string organization;
        std::optional<Json> viewMode;
        std::optional<Json> columnOrder;
        std::optional<Json> entryPreferences;
    };
    runInBackground(
        this,
        [read, organization] {
            Loaded loaded;
            loaded.organization = organization ? organization() : std::string("local-organization");
            auto readOne = [&](const std::string& key, std::optional<Json>& into, const char* action) {
                try {
                    into = read(key);
                } catch (const std::exception& error) {
                    SupportLogger::error("PeriodicalsPage", action, error.what());
                }
            };
            readOne(periodicalsViewModeKey(loaded.organization), loaded.viewMode, "loadViewMode");
            readOne(periodicalsColumnOrderKey(loaded.organization), loaded.columnOrder, "loadTableColumnOrder");
            // The collections page's key: both pages share the add-item entry preferences.
            readOne(collectionsEntryPreferencesKey(loaded.organization), loaded.entryPreferences,
                    "loadAddTitleEntryPreferences");
            return loaded;
        },
        [this](Loaded loaded) {
            _preferenceOrganization = loaded.organization;
            _viewMode = loaded.viewMode && loaded.viewMode->is_string() && loaded.viewMode->get<std::string>() == "grid"
                            ? "grid"
                            : "table";
            _columnOrder = periodicalColumnOrderFromPreference(loaded.columnOrder.value_or(Json()));
            _entryPreferences = loaded.entryPreferences && loaded.entryPreferences->is_object() ? *loaded.entryPreferences
                                                                                                : Json::object();
            rebuild();
        },
        [](std::exception_ptr failure) { SupportLogger::error("PeriodicalsPage", "loadPreferences", failureLogText(failure)); });
}

void PeriodicalsPage::writePreference(const std::string& prefix, const Json& value, const char* action) {
    auto write = _services.writePreference;
    if (!write) return;
    const std::string known = _preferenceOrganization;
    auto organization = _services.preferenceOrganization;
    const std::string failureAction = action;
    runInBackground(
        this,
        [write, prefix, value, known, organization] {
            const std::string org = !known.empty() ? known : (organization ? organization() : std::string("local-organization"));
            write(prefix + org, value);
        },
        [] {},
        [failureAction](std::exception_ptr failure) {
            SupportLogger::error("PeriodicalsPage", failureAction, failureLogText(failure));
        });
}

void PeriodicalsPage::saveViewMode(const std::string& mode) {
    _viewMode = mode == "grid" ? "grid" : "table";
    rebuild();
    writePreference("periodicals.view_mode.", Json(_viewMode), "saveViewMode");
}

void PeriodicalsPage::saveTableColumnOrder(const std::vector<std::string>& order) {
    _columnOrder = normalizePersistedPeriodicalColumnOrder(order);
    rebuild();
    writePreference("periodicals.table.column_order.", Json(_columnOrder), "saveTableColumnOrder");
}

std::vector<std::string> PeriodicalsPage::shownColumns() const { return orderedPeriodicalColumns(_columnOrder); }

void PeriodicalsPage::loadRows(bool silent, bool mutation) {
    auto repository = _services.items;
    if (!repository) return;
    const auto generation = _items.begin(silent);
    const PeriodicalsQuery query = _query;
    const std::string libraryId =
        periodicalEffectiveLibraryId(query.libraryFilter, _services.activeLibraryId ? _services.activeLibraryId() : std::string());
    CollectionListOptions options;
    options.category = query.category;
    options.materialType = query.materialType;
    options.materialTypeKeys = periodicalKeys();
    options.materialTypeMode = "include";
    options.status = query.status;
    options.deferTotal = true;
    options.searchField = periodicalRepositorySearchField(query.searchField);
    options.searchMatch = periodicalRepositoryMatchMode(query);
    options.smartList = query.smartList;
    options.sortAsc = query.sortAscending;
    options.sortKey = query.sortKey;
    CollectionListFilters filters;
    filters.category = options.category;
    filters.libraryId = libraryId;
    filters.materialType = options.materialType;
    filters.materialTypeKeys = options.materialTypeKeys;
    filters.materialTypeMode = options.materialTypeMode;
    filters.search = query.search;
    filters.searchField = options.searchField;
    filters.searchMatch = options.searchMatch;
    filters.smartList = options.smartList;
    filters.status = options.status;
    const int limit = _pageSize;
    const int offset = _pageSize * _page;
    const bool narrow = periodicalSearchNarrowsOnPage(query);
    rebuild();

    auto failed = [this, generation, mutation](std::exception_ptr failure) {
        SupportLogger::error("PeriodicalsPage", "loadRows", failureLogText(failure));
        if (_items.warnsAfterFailure(generation, mutation)) {
            showStatus(periodicalsText(periodicalReceivingTexts(LocalizationScope::current()).reloadAfterSaveFailed), true);
        } else if (_items.isLatest(generation)) {
            showStatus(periodicalsText(texts().loadFailed), true);
        }
        _items.finish(generation);
        rebuild();
    };
    runInBackground(
        this,
        [repository, query, options, libraryId, limit, offset, narrow] {
            const auto started = std::chrono::steady_clock::now();
            const auto page = repository->list(libraryId, limit, offset, query.search, options);
            PeriodicalsListAnswer answer;
            for (const auto& item : page.items) {
                auto row = sessionRowFromPersisted(item);
                bool keep = !narrow;
                if (narrow && query.searchField == "vendor" && row.copyRows.empty()) {
                    // List rows carry no copies, and a vendor is recorded on each issue copy: the
                    // match reads them; the row stays as listed.
                    SessionCollectionRow withCopies = row;
                    try {
                        withCopies.copyRows = loadPeriodicalCopyRows(repository, row);
                    } catch (const StateError&) {
                        // A title past the copy table's limit is matched on what its row holds.
                    }
                    keep = periodicalRowMatches(withCopies, query.searchField, query.matchMode, query.search);
                } else if (narrow) {
                    keep = periodicalRowMatches(row, query.searchField, query.matchMode, query.search);
                }
                if (keep) {
                    answer.rows.push_back(std::move(row));
                }
            }
            // Narrowed on the page: the total is what was kept.
            answer.total = narrow ? static_cast<long long>(answer.rows.size()) : page.total;
            answer.elapsedMs =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
            return answer;
        },
        [this, repository, filters, generation, narrow, failed](PeriodicalsListAnswer answer) {
            if (!_items.applyRows(generation, std::move(answer.rows), answer.total, answer.elapsedMs)) return;
            if (narrow) {
                _items.finish(generation);
                rebuild();
                return;
            }
            rebuild();
            runInBackground(
                this, [repository, filters] { return repository->count(filters); },
                [this, generation](long long count) {
                    // Only the figures: rebuilding would make every visible row's cells again.
                    if (!_items.applyCount(generation, count)) return;
                    _items.finish(generation);
                    showLoadFigures();
                },
                failed);
        },
        failed);
}

void PeriodicalsPage::setPageSize(int size) {
    _pageSize = std::clamp(size, 1, 100);
    _page = 0;
    loadRows();
}

void PeriodicalsPage::refresh() {
    if (_refreshing) return;
    _refreshing = true;
    _bannerTimer->stop();
    _banner->hide();
    loadRows();
    _refreshing = false;
    showStatus(periodicalsText(texts().refreshed));
}

void PeriodicalsPage::showStatus(const QString& message, bool error, bool info) {
    _banner->setText(message);
    _banner->setProperty("error", error);
    _banner->setProperty("info", info && !error);
    _banner->setStyleSheet(error  ? QStringLiteral("QLabel{background:#fdecea;color:#8a1c1c;border-radius:8px;padding:10px;}")
                           : info ? QStringLiteral("QLabel{background:#e8f0fe;color:#174ea6;border-radius:8px;padding:10px;}")
                                  : QStringLiteral("QLabel{background:#e6f4ea;color:#1e5b2e;border-radius:8px;padding:10px;}"));
    _banner->show();
    _bannerTimer->start();
}

void PeriodicalsPage::queryChanged() {
    _page = 0;
    _selectedIds.clear();
    loadRows();
}

void PeriodicalsPage::submitSearch() {
    _query.search = _controls.searchBox->text().trimmed().toStdString();
    queryChanged();
}

void PeriodicalsPage::clearSearch() {
    _controls.searchBox->clear();
    _query.search.clear();
    queryChanged();
}

void PeriodicalsPage::setSearchField(const std::string& key) {
    if (key.empty()) return;
    _query.searchField = key;
    queryChanged();
}

void PeriodicalsPage::setMatchMode(const std::string& key) {
    if (key.empty()) return;
    _query.matchMode = key;
    queryChanged();
}

void PeriodicalsPage::chooseSmartList(const std::string& key) {
    _query.smartList = key.empty() ? "all" : key;
    queryChanged();
}

void PeriodicalsPage::setMaterialTypeFilter(const std::string& key) {
    _query.materialType = key;
    _query.category.clear();
    queryChanged();
}

void PeriodicalsPage::setCategoryFilter(const std::string& value) {
    _query.category = value;
    queryChanged();
}

void PeriodicalsPage::setStatusFilter(const std::string& value) {
    _query.status = value;
    queryChanged();
}

void PeriodicalsPage::setLibraryFilter(const std::string& id) {
    _query.libraryFilter = id;
    queryChanged();
}

void PeriodicalsPage::clearFilters() {
    _query.materialType.clear();
    _query.category.clear();
    _query.libraryFilter.clear();
    _query.status.clear();
    queryChanged();
}

void PeriodicalsPage::toggleSmartListPanel() {
    _smartListPanelOpen = !_smartListPanelOpen;
    _filterPanelOpen = false;
    rebuild();
}

void PeriodicalsPage::toggleFilterPanel() {
    _filterPanelOpen = !_filterPanelOpen;
    _smartListPanelOpen = false;
    rebuild();
}

void PeriodicalsPage::sortBy(const std::string& key) {
    if (_query.sortKey == key) {
        _query.sortAscending = !_query.sortAscending;
    } else {
        _query.sortKey = key;
        _query.sortAscending = true;
    }
    _page = 0;
    loadRows();
}

void PeriodicalsPage::rebuild() {
    if (!_controls.title) return;
    const auto& t = texts();
    // Bar.
    periodicalsSelectKey(_searchFieldBox, _query.searchField);
    periodicalsSelectKey(_matchModeBox, _query.matchMode);
    _controls.clearSearchButton->setVisible(!_query.search.empty());
    const bool smartActive = _query.smartList != "all";
    const QString smartLabel = periodicalsText(t.smartList) + (smartActive ? QStringLiteral(" (1)") : QString());
    const bool smartCaptionChanged = _smartToggle->text() != smartLabel;
    _smartToggle->setText(smartLabel);
    _smartToggle->setChecked(_smartListPanelOpen || smartActive);
    _smartHeading->setText(smartLabel);
    const auto& smartKeys = periodicalSmartListKeys();
    for (std::size_t i = 0; i < _smartChips.size(); ++i) _smartChips[i]->setChecked(smartKeys[i] == _query.smartList);
    _clearSmartButton->setEnabled(smartActive);
    _smartPanel->setVisible(_smartListPanelOpen);
    const int filters = periodicalActiveFilterCount(_query);
    const QString filterLabel = periodicalsText(t.filters) + (filters > 0 ? QStringLiteral(" (%1)").arg(filters) : QString());
    const bool captionsChanged = smartCaptionChanged || _controls.filtersButton->text() != filterLabel;
    _controls.filtersButton->setText(filterLabel);
    _controls.filtersButton->setChecked(_filterPanelOpen || filters > 0);
    if (captionsChanged) arrangeBar();
    _filterHeading->setText(filterLabel);
    _controls.clearFiltersButton->setEnabled(filters > 0);
    _controls.filterPanel->setVisible(_filterPanelOpen);
    _typeBox->clear();
    _typeBox->addItem(periodicalsText(t.publicationType) + QStringLiteral(": ") + periodicalsText(t.allTypes), QString());
    for (const auto& type : _periodicalTypes) {
        std::string_view label = type.name;
        if (!type.userDefined) {
            if (type.key == "journal") label = t.journal;
            else if (type.key == "magazine") label = t.magazine;
            else if (type.key == "newspaper") label = t.newspaper;
        }
        _typeBox->addItem(periodicalsText(label), QString::fromStdString(type.key));
    }
    periodicalsSelectKey(_typeBox, _query.materialType);
    periodicalsSelectKey(_statusBox, _query.status);
    _categoryField->setState(_query.materialType, _query.category);
    _libraryBox->clear();
    _libraryBox->addItem(periodicalsText(t.shelfLocation) + QStringLiteral(": ") + periodicalsText(t.allData), QString());
    if (_libraries.empty()) {
        const std::string id = periodicalFallbackLibraryId(_services.activeLibraryId ? _services.activeLibraryId() : std::string());
        const std::string name = _services.establishmentName ? _services.establishmentName() : std::string();
        _libraryBox->addItem(name.empty() ? QStringLiteral("Main Library") : QString::fromStdString(name), QString::fromStdString(id));
    }
    for (const auto& library : _libraries) {
        _libraryBox->addItem(QString::fromStdString(library.name), QString::fromStdString(library.id));
    }
    periodicalsSelectKey(_libraryBox, _query.libraryFilter);

    // Views.
    _viewToggle->setValue(QString::fromStdString(_viewMode));
    const auto columns = shownColumns();
    _model->setContent(_items.rows(), columns, today(), &t, _items.loading());
    _applyingColumns = true;
    auto* header = _table->horizontalHeader();
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->visualIndex(logical) != logical) header->moveSection(header->visualIndex(logical), logical);
    }
    _applyingColumns = false;
    for (int section = 0; section < static_cast<int>(columns.size()); ++section) {
        const auto& key = columns[static_cast<std::size_t>(section)];
        _table->setColumnWidth(section, key == "title" ? 260 : key == "recordArrival" ? 230 : 170);
    }
    _model->setSelection(_selectedIds, _selectingAll, [this](const std::string& id, bool on) { setRowSelected(id, on); });
    refreshPageSelect();
    buildRowWidgets();
    _views->setCurrentWidget(_viewMode == "grid" ? _grid : _table);
    if (_viewMode == "grid") rebuildGrid();
    showLoadFigures();
}

// What a load's count changes: the header figures, the placeholder, the pages and the batch bar.
// The rows and their cells stay as they are.
void PeriodicalsPage::showLoadFigures() {
    const auto& t = texts();
    setPeriodicalMetricText(_controls.totalPill, QString::number(_items.effectiveTotal()));
    if (const auto elapsed = _items.lastLoadMs()) {
        setPeriodicalMetricText(_controls.loadTimePill, QString::fromStdString(formatCollectionLoadTime(*elapsed)));
    }
    _controls.loadTimePill->setVisible(_items.lastLoadMs().has_value());
    _loadingRing->setVisible(_items.loading());
    refreshBatchBar();
    const bool empty = _items.rows().empty();
    _placeholder->setText(_items.loading() && _viewMode == "table" ? periodicalsText(t.loading) : periodicalsText(t.empty));
    _placeholder->setVisible((_items.loading() && _viewMode == "table") || (empty && !_items.loading()));

    DataPaginationState paging;
    paging.page = _page;
    paging.perPage = _pageSize;
    paging.total = _items.effectiveTotal();
    paging.lastPage = collectionPageCount(_items.totalCount(), _items.rows().size(), _pageSize);
    paging.loading = _items.loading();
    _controls.pagination->setState(paging);
    emit stateChanged();
}

void PeriodicalsPage::rebuildGrid() {
    while (QLayoutItem* item = _gridLayout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    _gridColumns = periodicalGridColumnCount(_views->width());
    const auto& t = texts();
    const CalendarDate day = today();
    int index = 0;
    for (const auto& row : _items.rows()) {
        auto* card = new QFrame(_grid);
        card->setObjectName(QStringLiteral("PeriodicalCard"));
        card->setFrameShape(QFrame::StyledPanel);
        card->setFixedHeight(330);
        auto* layout = new QVBoxLayout(card);
        auto* corner = new QHBoxLayout;
        auto* tick = new QCheckBox(card);
        tick->setObjectName(QStringLiteral("PeriodicalCardSelect"));
        tick->setChecked(_selectedIds.count(row.id) > 0);
        tick->setEnabled(!_selectingAll);
        const std::string id = row.id;
        connect(tick, &QCheckBox::toggled, this, [this, id](bool on) { setRowSelected(id, on); });
        corner->addWidget(tick);
        corner->addStretch(1);
        auto* menu = new TableActionMenu(rowActions(row, "grid"), {periodicalsText(t.columnActions), {}, false}, card);
        corner->addWidget(menu);
        layout->addLayout(corner);
        if (_selectedIds.count(row.id)) card->setStyleSheet(QStringLiteral("QFrame#PeriodicalCard{border:2px solid palette(highlight);}"));
        auto* cover = new PeriodicalCoverThumbnail(_covers, QString::fromStdString(periodicalCoverImageValue(row)),
                                                   QString::fromStdString(row.typeKey), QString::fromStdString(row.title),
                                                   QSize(120, 160), card);
        cover->setObjectName(QStringLiteral("PeriodicalCardCover"));
        layout->addWidget(cover, 0, Qt::AlignHCenter);
        // Under the cover: the title on at most two lines, the publisher (else the type) on one, and
        // the count of current issues, highlighted.
        const QString titleText = row.title.empty() ? QStringLiteral("-") : QString::fromStdString(row.title);
        auto* title = new ElidedLineLabel(titleText, card);
        title->setObjectName(QStringLiteral("PeriodicalCardTitle"));
        QFont bold = title->font();
        bold.setWeight(QFont::Black);
        title->setFont(bold);
        title->setMaximumLines(2);
        layout->addWidget(title);
        const std::string publisher = collection::periodicalNestedString(row.dataFields, {"publisher"});
        auto* detail = new ElidedLineLabel(
            QString::fromStdString(!publisher.empty() ? publisher : row.type.empty() ? row.typeKey : row.type), card);
        detail->setObjectName(QStringLiteral("PeriodicalCardPublisher"));
        layout->addWidget(detail);
        auto* copies = new QLabel(QString::fromStdString(pluralText(LocalizationScope::current().language(), t.copiesCount,
                                                                    periodicalCurrentIssueCount(row, day))),
                                  card);
        copies->setObjectName(QStringLiteral("PeriodicalCardCopies"));
        QFont strong = copies->font();
        strong.setWeight(QFont::Bold);
        copies->setFont(strong);
        copies->setStyleSheet(QStringLiteral("QLabel { color: palette(highlight); }"));
        layout->addWidget(copies);
        _gridLayout->addWidget(card, index / _gridColumns, index % _gridColumns);
        ++index;
    }
    for (int c = 0; c < 4; ++c) _gridLayout->setColumnStretch(c, c < _gridColumns ? 1 : 0);
}

}  // namespace shelvora

#include "moc_periodicals_page.cpp"
