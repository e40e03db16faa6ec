#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Collections page (features/collection_manager/presentation/collections): CollectionsPage reaches
// everything through CollectionsPageServices (repository, preferences, libraries, and openers of
// the dialogs other screens own, such as the copies dialog); its Qt-free state is in domain: the
// query, the load generations (CollectionItemLoadState), the column order, the select-all run
// (stopped by any change of the query), the 1,000-record batch slices and the batch delete
// messages. The table is a model over OperationalTableViewport (only visible rows are painted); a
// header drag only proposes an order, which the page cleans, saves and rebuilds.
// CollectionsCellDelegate draws the cells without widgets: covers through
// CoverPreviewFrame::loadPicture/paintCover (kept per address), text cells cut by
// domain/collection_table_text with the search matches highlighted. The page reloads when the
// scope key (mode, organization, active library) changes, whether the header's picker or the
// settings (watchSettings, an AppConfigNotifier) announce it. The header and search card rearrange
// below 1000/900/600 wide through WidthWatch and FlowLayout. tests/tools/collections_gallery shows
// the page over a temporary local store.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"
#include "core/widgets/app_notification_style.h"
#include "core/widgets/async_task.h"
#include "core/widgets/table_action_menu.h"
#include "features/collection_manager/domain/collection_item_load_state.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/collection_row_action.h"
#include "features/collection_manager/domain/collection_select_all.h"
#include "features/collection_manager/domain/collections_query.h"
#include "features/collection_manager/presentation/collections/collections_page_services.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace shelvora {

class AccessionModeWatcher;
class AppNotificationMessage;
class CollectionImportAttemptSlot;
struct CollectionImportRunRequest;
class CollectionViewToggle;
class CollectionsBatchBar;
class CollectionsGrid;
class CollectionsSearchCard;
class CollectionsTable;
class DataPagination;
struct CollectionsPageTexts;

// What the collections page is opened for besides browsing: one record to review at once in the
// catalogue dialog (from the data-quality review), or a donation of the accounts desk to
// catalogue in the add-item dialog after the page's first frame.
struct CollectionsPageStart {
    std::string reviewItemId;
    // The library of that record (blank: the active library).
    std::string reviewLibraryId;
    // The review may edit the record when the staff member also holds "collections.update".
    bool reviewEditable = false;
    nlohmann::ordered_json initialDonation;
};

// The collections workspace: one page of the library's catalogue records as a table or a grid,
// with search, smart lists, filters, sort, paging, row actions and batch actions over a
// selection that spans pages. Every repository call runs off the UI thread; only the newest
// item load may change the rows.
class CollectionsPage : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    explicit CollectionsPage(CollectionsPageServices services, QWidget* parent = nullptr);
    CollectionsPage(CollectionsPageServices services, CollectionsPageStart start, QWidget* parent = nullptr);
    ~CollectionsPage() override;

    // Loading (silent: no header indicators; mutation: after a saved change, warns on failure).
    void loadItems(bool silent = false, bool mutation = false);
    void refresh();
    // The mode, organization or active library may have changed (the header's library picker or
    // the application's settings): when the scope differs from the last one, back to the first
    // page of the new scope with no selection and no library filter, and its libraries, rows and
    // accession mode loaded again. Without a scope key every call counts as a change.
    void scopeChanged();

    // Search, smart lists, filters, sort and pages.
    void submitSearch();
    void clearSearch();
    void setSearchField(const std::string& key);
    void setSearchMatch(const std::string& key);
    void chooseSmartList(const std::string& key);
    void setMaterialTypeFilter(const std::string& key);
    void setCategoryFilter(const std::string& value);
    void setLibraryFilter(const std::string& id);
    void setIdentifierStateFilter(const std::string& value);
    void clearFilters();
    void sortBy(const std::string& key);
    void goToPage(int page);
    void setPerPage(int perPage);
    // The query the rows follow now (the search box text as typed, trimmed).
    CollectionsQuery currentQuery() const;

    // Selection.
    void setRowSelected(const std::string& id, bool selected);
    void setPageSelected(bool selected);
    void clearSelection();
    const std::vector<std::string>& selectedIds() const { return _selectedIds; }

    // Preferences.
    void saveViewMode(const QString& mode);
    void saveTableColumnOrder(const std::vector<std::string>& order);
    const std::vector<std::string>& columnOrder() const { return _columnOrder; }
    const QString& viewMode() const { return _viewMode; }

    // Row and batch actions.
    void handleRowAction(const SessionCollectionRow& row, CollectionRowAction action);
    TableActionItems rowActions(const SessionCollectionRow& row);
    // The add-item dialog, prefilled from a donation of the accounts desk when one is given.
    void openAddItem(const Json& initialDonation = nullptr);
    // The collection import dialog over the page's types, libraries and preferences; its runs go
    // through runCollectionImportRows. Nothing without a repository or an import opener.
    void importCollections();
    // One import run: creates or resumes the job of the page's attempt, sends and processes the
    // rows on a worker, then shows the completion notice and reloads the items.
    void runCollectionImportRows(CollectionImportRunRequest request);
    // "MARC21 import": refused with a message without "collections.import"; the libraries are
    // loaded first when none are; the page refreshes when records were imported.
    void openMarcImport();
    // A label list of every copy of the records (trimmed, repeats dropped), then the label printing
    // workspace on it. Nothing without a repository or label service, without ids, or while a
    // batch action runs; the page stays busy until the workspace is left.
    void createLabelListForCollectionIds(const std::vector<std::string>& ids);
    void createLabelListFromSelection();
    void selectAllMatching();
    void batchUpdateSelected();
    void transferCopiesForSelection();
    void fetchSelectedCovers();
    void deleteSelected();
    // The batch update and transfer themselves (after their dialogs), sent in slices of 1,000.
    void runBatchUpdate(const Json& updates);
    void runTransfer(const std::string& targetLibraryId);

    // The inline message.
    void showMessage(const QString& text, AppNotificationType type = AppNotificationType::success);
    void dismissMessage();
    const std::optional<QString>& message() const { return _message; }
    AppNotificationType messageType() const { return _messageType; }

    const CollectionItemLoadState& items() const { return _items; }
    const std::vector<CollectionMaterialTypePreset>& catalogingMaterialTypes() const { return _catalogingTypes; }
    const std::vector<Library>& libraries() const { return _libraries; }
    bool selectingAll() const { return _selectAll != nullptr; }
    bool batchBusy() const { return _batchBusy; }
    bool refreshing() const { return _refreshing; }
    int page() const { return _page; }
    int perPage() const { return _perPage; }
    const std::string& smartList() const { return _query.smartList; }

    CollectionsTable* table() const { return _table; }
    CollectionsGrid* grid() const { return _grid; }
    CollectionsSearchCard* searchCard() const { return _searchCard; }
    CollectionsBatchBar* batchBar() const { return _batchBar; }
    DataPagination* pagination() const { return _pagination; }
    QLineEdit* searchBox() const;
    QPushButton* refreshButton() const { return _refreshButton; }
    QPushButton* addItemButton() const { return _addItemButton; }
    QPushButton* importButton() const { return _importButton; }
    QPushButton* marcImportButton() const { return _marcImportButton; }
    CollectionViewToggle* viewToggle() const { return _viewToggle; }
    QLabel* totalLabel() const { return _totalLabel; }
    QLabel* loadMetricLabel() const { return _loadMetric; }
    AppNotificationMessage* messageBanner() const { return _banner; }

signals:
    // The rows, flags or message changed (tests wait on it).
    void stateChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Start.
    void buildLayout();
    void startLoads();
    // Loading.
    // Runs `load` off the UI thread, applies its answer, then `then` (also after a failure).
    template <typename Result>
    void loadThen(std::function<Result()> load, const char* action, std::function<void(Result)> apply,
                  std::function<void()> then);
    void loadMaterialTypes(std::function<void()> then = {});
    void loadLibraries(std::function<void()> then = {});
    void loadPreferences();
    void loadAccessionMode();
    void applyMaterialTypes(const std::vector<CollectionMaterialTypePreset>& stored, std::string defaultKey,
                            std::vector<std::string> visibleKeys);
    // Writes one preference under `keyOf` the organization, off the UI thread; a failure is logged.
    void writePreference(std::string (*keyOf)(const std::string&), const Json& value, const char* failureAction);
    std::vector<std::string> periodicalTypeKeys() const;
    std::string effectiveLibraryId() const;
    // After any change of the query: first page, no selection, reload.
    void queryChanged();
    // Rebuild of the shown state.
    void rebuild();
    void rebuildHeader();
    void rebuildRows();
    // Batches.
    void finishSelectAll();
    void requestNextSelectAllPage();
    void runSlicedCopyAction(const std::string& action, const Json& updates, const std::string& targetLibraryId,
                             const std::string& reason, bool transfer);
    // Dialogs.
    // The record given to review, once the material types are known, while the scope is still
    // the one of the pass that asked for it.
    void startExactReview(std::optional<std::string> scopeAtStart);
    void showMarcImportDialog();
    void saveCatalogRow(const SessionCollectionRow& saved);
    // Editing a catalogue record takes "collections.update"; viewing it takes nothing.
    bool canEditCatalog() const;
    CollectionCatalogRequest catalogRequest(const SessionCollectionRow& row, bool editable) const;
    std::vector<Library> dialogLibraries() const;
    void importCollectionsWithLibraries();
    const CollectionsPageTexts& texts() const;

    CollectionsPageServices _services;
    CollectionsPageStart _start;
    CollectionItemLoadState _items;
    CollectionsQuery _query;
    std::string _libraryFilter;
    int _page = 0;
    int _perPage = 25;
    std::vector<std::string> _selectedIds;
    std::unique_ptr<CollectionSelectAllRun> _selectAll;
    bool _batchBusy = false;
    bool _refreshing = false;
    std::vector<CollectionMaterialTypePreset> _allTypes;
    std::vector<CollectionMaterialTypePreset> _catalogingTypes;
    std::string _defaultTypeKey = "book";
    std::vector<Library> _libraries;
    std::vector<std::string> _columnOrder;
    QString _viewMode = QStringLiteral("table");
    std::string _preferenceOrganization;
    Json _entryPreferences = Json::object();
    std::string _accessionMode = "manual";
    std::int64_t _accessionRevision = 0;
    std::unique_ptr<AccessionModeWatcher> _accessionWatcher;
    std::optional<std::string> _scopeKey;
    std::optional<QString> _message;
    AppNotificationType _messageType = AppNotificationType::success;
    std::shared_ptr<CollectionImportAttemptSlot> _importAttempt;

    QWidget* _topBar = nullptr;
    QLabel* _titleLabel = nullptr;
    QLabel* _totalLabel = nullptr;
    QLabel* _loadMetric = nullptr;
    QLabel* _spinner = nullptr;
    QPushButton* _refreshButton = nullptr;
    QPushButton* _addItemButton = nullptr;
    QPushButton* _importButton = nullptr;
    QPushButton* _marcImportButton = nullptr;
    CollectionViewToggle* _viewToggle = nullptr;
    CollectionsSearchCard* _searchCard = nullptr;
    CollectionsBatchBar* _batchBar = nullptr;
    QStackedWidget* _views = nullptr;
    CollectionsTable* _table = nullptr;
    CollectionsGrid* _grid = nullptr;
    DataPagination* _pagination = nullptr;
    AppNotificationMessage* _banner = nullptr;
};

}  // namespace shelvora
