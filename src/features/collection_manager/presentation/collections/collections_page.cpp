#include "features/collection_manager/presentation/collections/collections_page.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/app_notification_message.h"
#include "core/widgets/collection_view_toggle.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/width_watch.h"
#include "features/collection_manager/data/collection_accession_settings_repository.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/domain/collection_column_order.h"
#include "features/collection_manager/domain/collection_import_screen_texts.h"
#include "features/collection_manager/domain/collection_table_columns.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/domain/marc_import_texts.h"
#include "features/collection_manager/presentation/accession_mode_watcher.h"
#include "features/collection_manager/presentation/collections/collections_batch_bar.h"
#include "features/collection_manager/presentation/collections/collections_grid.h"
#include "features/collection_manager/presentation/collections/collections_search_card.h"
#include "features/collection_manager/presentation/collections/collections_table.h"

namespace shelvora {

namespace {

QString pageText(std::string_view text) { return LocalizationScope::text(text); }

}  // namespace

CollectionsPage::CollectionsPage(CollectionsPageServices services, QWidget* parent)
    : CollectionsPage(std::move(services), CollectionsPageStart{}, parent) {}

CollectionsPage::CollectionsPage(CollectionsPageServices services, CollectionsPageStart start, QWidget* parent)
    : QWidget(parent), _services(std::move(services)), _start(std::move(start)) {
    setObjectName(QStringLiteral("collections-page"));
    SupportLogger::action("CollectionsPage", "open");
    buildLayout();
    rebuild();
    if (_services.scopeKey) _scopeKey = _services.scopeKey();
    startLoads();
    if (_services.watchSettings) _services.watchSettings(this, [this] { scopeChanged(); });
    // A donation to catalogue opens the add-item dialog once the page has shown.
    if (_start.initialDonation.is_object()) {
        QTimer::singleShot(0, this, [this] { openAddItem(_start.initialDonation); });
    }
}

CollectionsPage::~CollectionsPage() = default;

const CollectionsPageTexts& CollectionsPage::texts() const { return collectionsPageTexts(LocalizationScope::current()); }

void CollectionsPage::buildLayout() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (_services.makeHeader) {
        _topBar = _services.makeHeader(this, [this] { scopeChanged(); });
        outer->addWidget(_topBar);
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("collections-page-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // Header card: title, total, load state and actions.
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("collections-header"));
    // The header narrows past its wide arrangement's minimum, so it can reach the narrow one.
    header->setMinimumWidth(1);
    auto* headerGrid = new QGridLayout(header);
    headerGrid->setHorizontalSpacing(8);
    headerGrid->setVerticalSpacing(8);
    auto* titleGroup = new QWidget;
    auto* titleRow = new QHBoxLayout(titleGroup);
    titleRow->setContentsMargins(0, 0, 0, 0);
    _titleLabel = new QLabel;
    _titleLabel->setObjectName(QStringLiteral("collections-title"));
    _titleLabel->setStyleSheet(QStringLiteral("font-size:20px;font-weight:900"));
    _titleLabel->setMinimumWidth(0);
    _totalLabel = new QLabel;
    _totalLabel->setObjectName(QStringLiteral("collections-total"));
    _spinner = new QLabel(QStringLiteral("\u25CC"));
    _loadMetric = new QLabel;
    _loadMetric->setObjectName(QStringLiteral("collections-load-metric"));
    for (QLabel* pill : {_totalLabel, _loadMetric}) {
        pill->setStyleSheet(QStringLiteral("QLabel{border:1px solid rgba(100,116,139,0.45);border-radius:11px;padding:2px 10px;"
                                           "font-weight:700}"));
    }
    _refreshButton = new QPushButton;
    _refreshButton->setObjectName(QStringLiteral("collections-refresh"));
    _addItemButton = new QPushButton;
    _addItemButton->setObjectName(QStringLiteral("collections-add-item"));
    _marcImportButton = new QPushButton;
    _marcImportButton->setObjectName(QStringLiteral("collections-marc-import-action"));
    _marcImportButton->setVisible(static_cast<bool>(_services.openMarcImport));
    _viewToggle = new CollectionViewToggle(_viewMode, [this](const QString& mode) { saveViewMode(mode); });
    for (QWidget* widget : std::initializer_list<QWidget*>{_titleLabel, _totalLabel, _spinner, _loadMetric}) titleRow->addWidget(widget);
    titleRow->addStretch(1);
    _importButton = new QPushButton;
    _importButton->setObjectName(QStringLiteral("collections-import-action"));
    _importButton->setVisible(_services.openImport && _services.hasPermission && _services.hasPermission("collections.import"));
    titleRow->addWidget(_importButton);
    connect(_importButton, &QPushButton::clicked, this, [this] { importCollections(); });
    // 1000 and wider: the actions at the end of the title's line; narrower: on a line under the
    // title; under 600: the two buttons share a line in equal halves, the view toggle under them
    // at the end.
    const auto arrangeHeader = [headerGrid, titleGroup, this](int width) {
        while (headerGrid->count() > 0) delete headerGrid->takeAt(0);
        for (int column = 0; column < 5; ++column) headerGrid->setColumnStretch(column, 0);
        if (width >= 1000) {
            headerGrid->addWidget(titleGroup, 0, 0);
            headerGrid->setColumnStretch(0, 1);
            headerGrid->addWidget(_refreshButton, 0, 1);
            headerGrid->addWidget(_addItemButton, 0, 2);
            headerGrid->addWidget(_viewToggle, 0, 3);
            headerGrid->addWidget(_marcImportButton, 0, 4);
        } else if (width >= 600) {
            headerGrid->addWidget(titleGroup, 0, 0, 1, 4);
            headerGrid->setColumnStretch(0, 1);
            headerGrid->addWidget(_refreshButton, 1, 1);
            headerGrid->addWidget(_addItemButton, 1, 2);
            headerGrid->addWidget(_viewToggle, 1, 3);
            headerGrid->addWidget(_marcImportButton, 1, 4);
        } else {
            headerGrid->addWidget(titleGroup, 0, 0, 1, 2);
            headerGrid->setColumnStretch(0, 1);
            headerGrid->setColumnStretch(1, 1);
            headerGrid->addWidget(_refreshButton, 1, 0);
            headerGrid->addWidget(_addItemButton, 1, 1);
            headerGrid->addWidget(_viewToggle, 2, 1, Qt::AlignTrailing);
            headerGrid->addWidget(_marcImportButton, 2, 0);
        }
    };
    arrangeHeader(1200);
    WidthWatch::follow(header, arrangeHeader);
    connect(_refreshButton, &QPushButton::clicked, this, &CollectionsPage::refresh);
    connect(_addItemButton, &QPushButton::clicked, this, [this] { openAddItem(); });
    connect(_marcImportButton, &QPushButton::clicked, this, &CollectionsPage::openMarcImport);
    column->addWidget(header);

    CollectionsSearchCard::Callbacks search;
    search.search = [this] { submitSearch(); };
    search.clear = [this] { clearSearch(); };
    search.searchField = [this](const std::string& key) { setSearchField(key); };
    search.searchMatch = [this](const std::string& key) { setSearchMatch(key); };
    search.smartList = [this](const std::string& key) { chooseSmartList(key); };
    search.materialType = [this](const std::string& key) { setMaterialTypeFilter(key); };
    search.category = [this](const std::string& value) { setCategoryFilter(value); };
    search.library = [this](const std::string& id) { setLibraryFilter(id); };
    search.identifierState = [this](const std::string& value) { setIdentifierStateFilter(value); };
    search.clearFilters = [this] { clearFilters(); };
    search.categoryLoader = [this]() -> std::function<nlohmann::ordered_json(const std::string&, int, int)> {
        auto items = _services.items;
        if (!items) return {};
        const std::string library = effectiveLibraryId();
        const std::string type = _query.materialType;
        return [items, library, type](const std::string& text, int offset, int limit) {
            return items->fetchCategoryOptions(library, limit, type, offset, text);
        };
    };
    _searchCard = new CollectionsSearchCard(std::move(search));
    column->addWidget(_searchCard);

    CollectionsBatchBar::Callbacks batch;
    batch.selectAll = [this] { selectAllMatching(); };
    if (_services.createLabelList) batch.labels = [this] { createLabelListFromSelection(); };
    batch.transfer = [this] { transferCopiesForSelection(); };
    batch.update = [this] { batchUpdateSelected(); };
    batch.covers = [this] { fetchSelectedCovers(); };
    batch.remove = [this] { deleteSelected(); };
    batch.clear = [this] { clearSelection(); };
    _batchBar = new CollectionsBatchBar(std::move(batch));
    column->addWidget(_batchBar);

    CollectionsTable::Callbacks table;
    table.columnOrderChanged = [this](const std::vector<std::string>& order) { saveTableColumnOrder(order); };
    table.sort = [this](const std::string& key) { sortBy(key); };
    table.rowSelectionChanged = [this](const SessionCollectionRow& row, bool selected) { setRowSelected(row.id, selected); };
    table.selectAllChanged = [this](bool selected) { setPageSelected(selected); };
    table.rowAction = [this](const SessionCollectionRow& row, CollectionRowAction action) { handleRowAction(row, action); };
    table.rowActions = [this](const SessionCollectionRow& row) { return rowActions(row); };
    _table = new CollectionsTable(std::move(table));
    CollectionsGrid::Callbacks grid;
    grid.rowAction = [this](const SessionCollectionRow& row, CollectionRowAction action) { handleRowAction(row, action); };
    grid.rowActions = [this](const SessionCollectionRow& row) { return rowActions(row); };
    grid.rowSelectionChanged = [this](const SessionCollectionRow& row, bool selected) { setRowSelected(row.id, selected); };
    _grid = new CollectionsGrid(std::move(grid));
    _views = new QStackedWidget;
    _views->addWidget(_table);
    _views->addWidget(_grid);
    column->addWidget(_views);

    DataPaginationOptions paging;
    paging.onPageChanged = [this](int page) { goToPage(page); };
    paging.onPerPageChanged = [this](int perPage) { setPerPage(perPage); };
    _pagination = new DataPagination({}, std::move(paging));
    column->addWidget(_pagination);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // The inline message floats over the top of the page.
    _banner = new AppNotificationMessage({.onClose = [this] { dismissMessage(); }}, this);
    _banner->setMaximumWidth(560);
    _banner->hide();

    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        searchBox()->setFocus(Qt::ShortcutFocusReason);
        searchBox()->selectAll();
    });
}

QLineEdit* CollectionsPage::searchBox() const { return _searchCard->searchBox(); }

std::string CollectionsPage::effectiveLibraryId() const {
    return collectionEffectiveLibraryId(_libraryFilter, _services.activeLibraryId ? _services.activeLibraryId() : "");
}

CollectionsQuery CollectionsPage::currentQuery() const {
    CollectionsQuery query = _query;
    query.search = searchBox()->text().trimmed().toStdString();
    query.libraryId = effectiveLibraryId();
    return query;
}

void CollectionsPage::queryChanged() {
    _selectedIds.clear();
    _page = 0;
    loadItems();
}

void CollectionsPage::submitSearch() { queryChanged(); }

void CollectionsPage::clearSearch() {
    searchBox()->clear();
    _query.searchField = "all";
    _query.searchMatch = "contains";
    queryChanged();
}

void CollectionsPage::setSearchField(const std::string& key) {
    _query.searchField = key.empty() ? "all" : key;
    _selectedIds.clear();
    rebuild();
}

void CollectionsPage::setSearchMatch(const std::string& key) {
    _query.searchMatch = key.empty() ? "contains" : key;
    _selectedIds.clear();
    rebuild();
}

void CollectionsPage::chooseSmartList(const std::string& key) {
    _query.smartList = key.empty() ? "all" : key;
    queryChanged();
}

void CollectionsPage::setMaterialTypeFilter(const std::string& key) {
    _query.materialType = key;
    _query.category.clear();
    queryChanged();
}

void CollectionsPage::setCategoryFilter(const std::string& value) {
    _query.category = value;
    queryChanged();
}

void CollectionsPage::setLibraryFilter(const std::string& id) {
    _libraryFilter = id;
    queryChanged();
}

void CollectionsPage::setIdentifierStateFilter(const std::string& value) {
    _query.identifierState = value;
    queryChanged();
}

void CollectionsPage::clearFilters() {
    _query.materialType.clear();
    _query.category.clear();
    _libraryFilter.clear();
    _query.identifierState.clear();
    queryChanged();
}

void CollectionsPage::sortBy(const std::string& key) {
    applyCollectionSort(_query, key);
    _page = 0;
    loadItems();
}

void CollectionsPage::goToPage(int page) {
    _page = std::max(page, 0);
    loadItems();
}

void CollectionsPage::setPerPage(int perPage) {
    _perPage = perPage;
    _page = 0;
    loadItems();
}

void CollectionsPage::setRowSelected(const std::string& id, bool selected) {
    const auto at = std::find(_selectedIds.begin(), _selectedIds.end(), id);
    if (selected && at == _selectedIds.end()) _selectedIds.push_back(id);
    if (!selected && at != _selectedIds.end()) _selectedIds.erase(at);
    rebuild();
}

void CollectionsPage::setPageSelected(bool selected) {
    for (const auto& row : _items.rows()) {
        const auto at = std::find(_selectedIds.begin(), _selectedIds.end(), row.id);
        if (selected && at == _selectedIds.end()) _selectedIds.push_back(row.id);
        if (!selected && at != _selectedIds.end()) _selectedIds.erase(at);
    }
    rebuild();
}

void CollectionsPage::clearSelection() {
    _selectedIds.clear();
    rebuild();
}

void CollectionsPage::showMessage(const QString& text, AppNotificationType type) {
    _message = text;
    _messageType = type;
    rebuild();
}

void CollectionsPage::dismissMessage() {
    _message.reset();
    rebuild();
}

void CollectionsPage::rebuild() {
    rebuildHeader();
    rebuildRows();
    emit stateChanged();
}

void CollectionsPage::rebuildHeader() {
    const auto& t = texts();
    _titleLabel->setText(pageText(t.title));
    _totalLabel->setText(QString::number(_items.effectiveTotal()));
    _spinner->setVisible(_items.loadIndicator());
    _loadMetric->setVisible(_items.loading() || _items.lastLoadMs().has_value());
    _loadMetric->setText(_items.loading() ? pageText(t.loadingPage)
                                          : QString::fromStdString(formatCollectionLoadTime(_items.lastLoadMs().value_or(0))));
    _refreshButton->setText(pageText(t.refresh));
    _refreshButton->setEnabled(!_refreshing);
    _addItemButton->setText(pageText(t.addItem));
    _importButton->setText(pageText(collectionImportScreenTexts(LocalizationScope::current()).importAction));
    _marcImportButton->setText(pageText(marcImportTexts(LocalizationScope::current()).title));
    _viewToggle->setValue(_viewMode);
    CollectionsQuery shown = currentQuery();
    // The library select shows the active library the rows come from, but only a library the
    // librarian chose counts as a filter.
    _searchCard->setLibraryChosen(!trim(_libraryFilter).empty());
    _searchCard->showQuery(shown, _catalogingTypes, _libraries);
    _batchBar->setVisible(!_selectedIds.empty());
    _batchBar->showState(static_cast<long long>(_selectedIds.size()), _items.effectiveTotal(), _batchBusy, selectingAll());
    DataPaginationState paging;
    paging.page = _page;
    paging.perPage = _perPage;
    paging.total = _items.effectiveTotal();
    paging.lastPage = collectionPageCount(_items.totalCount(), _items.rows().size(), _perPage);
    paging.loading = _items.loading();
    _pagination->setState(paging);
    _pagination->setVisible(_items.effectiveTotal() > 0);
    if (_message) {
        _banner->setOptions({.message = *_message, .type = _messageType, .onClose = [this] { dismissMessage(); }});
        _banner->adjustSize();
        _banner->move(std::max(0, (width() - _banner->width()) / 2), _topBar ? _topBar->height() + 8 : 8);
        _banner->show();
        _banner->raise();
    } else {
        _banner->hide();
    }
}

void CollectionsPage::rebuildRows() {
    const auto& t = texts();
    const QString placeholder = pageText(_items.loading() ? t.loading : t.noRecords);
    const std::set<std::string> selected(_selectedIds.begin(), _selectedIds.end());
    const bool grid = _viewMode == QStringLiteral("grid");
    _views->setCurrentWidget(grid ? static_cast<QWidget*>(_grid) : _table);
    if (grid) {
        _grid->setContents(_items.rows(), _catalogingTypes, selected, selectingAll(), placeholder);
        return;
    }
    if (_grid->cardCount() > 0) _grid->releaseCards();
    CollectionsTableModel::Contents contents;
    contents.rows = _items.rows();
    contents.columns = orderedCollectionColumns(collectionTableColumns(_catalogingTypes, LocalizationScope::current()),
                                                _columnOrder.empty() ? defaultCollectionColumnOrder() : _columnOrder);
    contents.materialTypes = _catalogingTypes;
    contents.selectedIds = selected;
    contents.selectionLocked = selectingAll();
    contents.rowsRevision = _items.rowsRevision();
    contents.searchText = searchBox()->text().trimmed().toStdString();
    _table->setContents(std::move(contents), placeholder, _query.sortKey, _query.sortAscending);
}

void CollectionsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) rebuild();
}

}  // namespace shelvora

#include "moc_collections_page.cpp"
