#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/models/library.h"
#include "core/utils/calendar_date.h"
#include "core/widgets/list_page_parts.h"
#include "core/widgets/table_action_menu.h"
#include "features/collection_manager/domain/collection_item_load_state.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/periodicals_page_rules.h"
#include "features/collection_manager/presentation/collections/collections_page_services.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace shelvora {

class AccessionModeWatcher;
class CategoryFilterField;
class CollectionViewToggle;
class ContextualBulkActionOverlay;
class PeriodicalsBatchBar;
class DataPagination;
class OperationalTableView;
class PeriodicalCoverCache;
class PeriodicalsTableModel;
struct PeriodicalsPageTexts;

// The serials desk's workspace: one page of the periodical titles of the library in force, as a
// table or a grid, with their schedule, copies and this month's cost, and search, smart lists and
// filters over them. Every repository and preference call runs off the UI thread; only the
// newest list load may change the rows.
class PeriodicalsPage : public QWidget {
    Q_OBJECT
public:
    // today: the organization's calendar day.
    PeriodicalsPage(CollectionsPageServices services, std::function<CalendarDate()> today, const std::string& initialSearch,
                    QWidget* parent = nullptr);
    ~PeriodicalsPage() override;

    // mutation: the reload follows a save, so a failure says the changes are stored.
    void loadRows(bool silent = false, bool mutation = false);
    void refresh();
    // Rows per page (10, 25, 50 or 100), from the first page.
    void setPageSize(int size);
    void submitSearch();
    void clearSearch();
    void setSearchField(const std::string& key);
    void setMatchMode(const std::string& key);
    void chooseSmartList(const std::string& key);
    void setMaterialTypeFilter(const std::string& key);
    void setCategoryFilter(const std::string& value);
    void setStatusFilter(const std::string& value);
    void setLibraryFilter(const std::string& id);
    void clearFilters();
    void toggleSmartListPanel();
    void toggleFilterPanel();
    void sortBy(const std::string& key);
    void saveViewMode(const std::string& mode);
    void saveTableColumnOrder(const std::vector<std::string>& order);
    // The add-item dialog's entry preferences, kept under the collections page's key.
    void saveEntryPreferences(const nlohmann::ordered_json& preferences);

    // Receiving, archiving and the issue history of one title.
    void openReceive(const SessionCollectionRow& row);
    void recordNoArrival(const SessionCollectionRow& row);
    void archiveSelection();
    void openArchive(const SessionCollectionRow& row);
    void openIssueHistory(const SessionCollectionRow& row);
    // The batch actions over the ticked titles.
    void setRowSelected(const std::string& id, bool selected);
    void setPageSelected(bool selected);
    void clearSelection();
    void selectAllFiltered();
    void createLabelListForSelection();
    void transferCopiesForSelection();
    void batchUpdateSelected();
    void deleteSelectedPeriodicals();
    // Titles in and out.
    void openAddTitle();
    void openEditTitle(const SessionCollectionRow& row);
    void openView360(const SessionCollectionRow& row);
    void openImport();
    void openMarcImport();
    void exportSelected();
    void exportRows(const std::vector<SessionCollectionRow>& rows);
    // The spreadsheet import's runner (the import dialog calls it with the validated rows).
    void runImportRows(CollectionImportRunRequest request);
    // The row actions of a title, as the table and the grid offer them ("table" or "grid").
    TableActionItems rowActions(const SessionCollectionRow& row, const std::string& view);

    const periodicals::PeriodicalsQuery& query() const { return _query; }
    const std::set<std::string>& selectedIds() const { return _selectedIds; }
    bool batchBusy() const { return _batchBusy; }
    bool selectingAll() const { return _selectingAll; }
    bool importing() const { return _importing; }
    PeriodicalsBatchBar* batchBar() const { return _batchBar; }
    ContextualBulkActionOverlay* batchOverlay() const { return _overlay; }
    QPushButton* addTitleButton() const { return _addTitleButton; }
    QPushButton* importButton() const { return _importButton; }
    QPushButton* marcImportButton() const { return _marcButton; }
    QCheckBox* pageSelectBox() const { return _pageSelect; }
    const CollectionItemLoadState& items() const { return _items; }
    const std::string& viewMode() const { return _viewMode; }
    const nlohmann::ordered_json& entryPreferences() const { return _entryPreferences; }
    const std::string& accessionMode() const { return _accessionMode; }
    std::int64_t accessionRevision() const { return _accessionRevision; }
    const std::vector<std::string>& columnOrder() const { return _columnOrder; }
    std::vector<std::string> shownColumns() const;
    bool smartListPanelOpen() const { return _smartListPanelOpen; }
    bool filterPanelOpen() const { return _filterPanelOpen; }
    CalendarDate today() const;

    QLineEdit* searchBox() const { return _controls.searchBox; }
    QComboBox* searchFieldBox() const { return _searchFieldBox; }
    QComboBox* matchModeBox() const { return _matchModeBox; }
    QPushButton* searchButton() const { return _controls.searchButton; }
    QPushButton* smartListToggle() const { return _smartToggle; }
    QPushButton* filterToggle() const { return _controls.filtersButton; }
    QComboBox* materialTypeBox() const { return _typeBox; }
    QComboBox* statusBox() const { return _statusBox; }
    CategoryFilterField* categoryField() const { return _categoryField; }
    CollectionViewToggle* viewToggle() const { return _viewToggle; }
    OperationalTableView* table() const { return _table; }
    // How many table rows have their cell widgets (those in view and a screen ahead).
    int builtRowWidgetCount() const { return static_cast<int>(_builtRowWidgets.size()); }
    QWidget* grid() const { return _grid; }
    int gridColumnCount() const { return _gridColumns; }
    QLabel* statusBanner() const { return _banner; }
    QLabel* totalPill() const { return _controls.totalPill; }
    QLabel* loadTimePill() const { return _controls.loadTimePill; }
    DataPagination* pagination() const { return _controls.pagination; }

signals:
    void stateChanged();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const PeriodicalsPageTexts& texts() const;
    void buildLayout();
    void retranslate();
    void loadMaterialTypes();
    void loadLibraries(std::function<void()> then = {});
    // Runs `next` once libraries are known (loading them first when none are).
    void withLibraries(std::function<void()> next);
    std::vector<Library> effectiveLibraries() const;
    bool can(std::string_view permission) const;
    std::string todayText() const;
    void replaceRow(const SessionCollectionRow& row);
    void afterCopySave(const SessionCollectionRow& saved, const QString& message, bool info, bool deletion);
    void receiveWithLibraries(const SessionCollectionRow& row);
    void noArrivalWithLibraries(const SessionCollectionRow& row);
    void issueHistoryWithLibraries(const SessionCollectionRow& row);
    void showReceiveFailure(const std::string& prefix, const char* action, std::exception_ptr failure);
    void requestSelectAllPage();
    void runCopyBatch(const std::string& action, const nlohmann::ordered_json& updates, const std::string& targetLibraryId,
                      const std::string& reason);
    std::vector<SessionCollectionRow> selectedLoadedRows() const;
    void refreshBatchBar();
    void refreshPageSelect();
    void buildRowWidgets();
    void buildVisibleRowWidgets();
    void buildRowWidgetsOf(int row);
    // The "Record Arrival" cell of a row: its two buttons (when offered and allowed) over the
    // latest issue's date, that date alone, or the no-arrival pill.
    QWidget* periodicalArrivalCell(const SessionCollectionRow& row, const CalendarDate& day, bool mayRecord);
    void loadPreferences();
    void loadAccessionMode();
    void writePreference(const std::string& prefix, const nlohmann::ordered_json& value, const char* action);
    void queryChanged();
    void showStatus(const QString& message, bool error = false, bool info = false);
    void rebuild();
    void showLoadFigures();
    void rebuildGrid();
    void arrangeBar();
    std::vector<std::string> periodicalKeys() const;

    CollectionsPageServices _services;
    std::function<CalendarDate()> _today;
    periodicals::PeriodicalsQuery _query;
    CollectionItemLoadState _items;
    std::vector<CollectionMaterialTypePreset> _periodicalTypes;
    std::vector<Library> _libraries;
    std::set<std::string> _selectedIds;
    std::string _viewMode = "table";
    std::vector<std::string> _columnOrder;
    std::string _preferenceOrganization;
    bool _smartListPanelOpen = false;
    bool _filterPanelOpen = false;
    bool _refreshing = false;
    int _page = 0;
    int _pageSize = 25;
    int _gridColumns = 1;
    bool _applyingColumns = false;
    // The table rows whose arrival and action cells exist.
    std::set<int> _builtRowWidgets;
    bool _batchBusy = false;
    bool _selectingAll = false;
    bool _importing = false;
    std::string _selectAllCategory;
    periodicals::PeriodicalsQuery _selectAllQuery;
    std::vector<std::string> _selectAllIds;
    std::set<std::string> _selectAllSeen;
    long long _selectAllTarget = 0;
    int _selectAllOffset = 0;
    nlohmann::ordered_json _entryPreferences = nlohmann::ordered_json::object();
    std::string _accessionMode = "manual";
    std::int64_t _accessionRevision = 0;
    std::unique_ptr<AccessionModeWatcher> _accessionWatcher;
    PeriodicalsBatchBar* _batchBar = nullptr;
    ContextualBulkActionOverlay* _overlay = nullptr;
    QPushButton* _addTitleButton = nullptr;
    QCheckBox* _pageSelect = nullptr;
    QPushButton* _importButton = nullptr;
    QPushButton* _marcButton = nullptr;

    QWidget* _topBar = nullptr;
    ListPageControls _controls;
    QLabel* _subtitle = nullptr;
    QWidget* _loadingRing = nullptr;
    QLabel* _banner = nullptr;
    QTimer* _bannerTimer = nullptr;
    QFrame* _bar = nullptr;
    QGridLayout* _barLayout = nullptr;
    QComboBox* _searchFieldBox = nullptr;
    QComboBox* _matchModeBox = nullptr;
    QPushButton* _smartToggle = nullptr;
    QFrame* _smartPanel = nullptr;
    QLabel* _smartHeading = nullptr;
    std::vector<QPushButton*> _smartChips;
    QPushButton* _clearSmartButton = nullptr;
    QPushButton* _smartDone = nullptr;
    QLabel* _filterHeading = nullptr;
    QComboBox* _typeBox = nullptr;
    QComboBox* _statusBox = nullptr;
    CategoryFilterField* _categoryField = nullptr;
    QComboBox* _libraryBox = nullptr;
    CollectionViewToggle* _viewToggle = nullptr;
    QStackedWidget* _views = nullptr;
    OperationalTableView* _table = nullptr;
    PeriodicalsTableModel* _model = nullptr;
    PeriodicalCoverCache* _covers = nullptr;
    QWidget* _grid = nullptr;
    QGridLayout* _gridLayout = nullptr;
    QLabel* _placeholder = nullptr;
};

// The preference keys of the page for an organization.
std::string periodicalsViewModeKey(const std::string& organization);
std::string periodicalsColumnOrderKey(const std::string& organization);

}  // namespace shelvora
