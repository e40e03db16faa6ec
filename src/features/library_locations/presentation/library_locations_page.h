#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/async_task.h"
#include "features/library_locations/data/library_location_repository.h"
#include "features/library_locations/domain/shelf_location_rules.h"
#include "features/library_locations/presentation/inventory/inventory_workspace.h"
#include "features/library_locations/presentation/location_dialogs.h"
#include "features/library_locations/presentation/shelf_items_dialog.h"

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class CollectionViewToggle;
class DataPagination;
class LocationGrid;
class LocationNarrowCard;
class LocationPictureCache;
struct LocationCardActions;
class SmallDataTable;

// What the shelf locations page reaches outside itself.
struct LibraryLocationsPageServices {
    // A repository for one call (made anew on the current settings); calls run off the UI thread.
    std::function<std::shared_ptr<LibraryLocationRepository>()> repository;
    // The organization and active library of the current mode (empty when unset).
    std::function<std::string()> organizationId;
    std::function<std::string()> libraryId;
    // The mode, organization and library joined by "|".
    std::function<std::string()> contextKey;
    // Calls `changed` on the UI thread after every settings change while `owner` lives.
    std::function<void(QObject* owner, std::function<void()> changed)> watchSettings;
    std::function<std::optional<QString>(QWidget* parent)> chooseImage;
    // The form, the confirmations and the bulk code (tests replace them).
    std::function<std::optional<LocationFormValues>(QWidget* parent, const std::optional<nlohmann::ordered_json>&)>
        editLocation;
    std::function<bool(QWidget* parent, const QString& title, const QString& message)> confirmDelete;
    // Shows the bulk dialog for the subtitle and code and runs `deleteAll` from it; answers true when
    // it closed after deleting.
    std::function<bool(QWidget* parent, const QString& subtitle, const QString& code, std::function<void()> deleteAll)>
        confirmBulkDelete;
    std::function<std::string()> drawCode;
    // The page's top bar (none: a plain back button); its "Back" calls `onBack` and it calls
    // `onLibraryChanged` after a pick.
    std::function<QWidget*(QWidget* parent, std::function<void()> onBack, std::function<void()> onLibraryChanged)>
        makeHeader;
    // What stock verification reaches (none: the page offers no inventory mode).
    std::function<InventoryWorkspaceServices()> inventory;
    // What the shelf items dialog reaches (none: the count shows without opening anything).
    std::function<ShelfItemsDialogServices()> shelfItems;
    // Opens a location's picture at full size (tests replace it; none: the viewer).
    std::function<void(QWidget* parent, const nlohmann::ordered_json& location)> viewImage;
    // Opens a shelf's items for the organization, library, code and name (tests replace it).
    std::function<void(QWidget* parent, const std::string& organizationId, const std::string& libraryId,
                       const std::string& code, const std::string& name)>
        openShelfItems;
    // The names a shelf report carries: the organization's and the active library's (empty when
    // unknown). Run off the UI thread.
    std::function<std::string()> organizationName;
    std::function<std::string(const std::string& organizationId, const std::string& libraryId)> libraryName;
    SavePathPicker savePath;  // empty: the platform save dialog
    std::function<void()> onBack;

    static LibraryLocationsPageServices forAppConfig(AppConfig& config, std::function<void()> onBack);
};

// The shelf locations of the active library: search, pages shown as a table (cards when narrow)
// or a grid of pictures, the location form, the picture viewer and guarded deletion of empty
// locations, one at a time or selected with a typed code.
class LibraryLocationsPage : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    explicit LibraryLocationsPage(LibraryLocationsPageServices services, QWidget* parent = nullptr);

    void load();
    void edit(const std::optional<Json>& location);
    void deleteLocation(const Json& location);
    void deleteSelected();
    void toggleSelected(const Json& location);
    void toggleAll();
    void setSearchText(const QString& text);
    void goToPage(int pageIndex);
    void setPageSize(int size);
    // The items standing on a location, in their own dialog.
    void showShelfItems(const Json& location);
    // The location's picture at full size.
    void viewImage(const Json& location);
    // "table" or "grid"; switching redraws the page shown, keeping its selection.
    void setViewMode(const QString& mode);
    const QString& viewMode() const { return _viewMode; }
    CollectionViewToggle* viewToggle() const { return _viewToggle; }
    LocationGrid* grid() const { return _grid; }
    const std::vector<QPointer<LocationNarrowCard>>& narrowCards() const { return _narrowCards; }
    LocationPictureCache* pictures() const { return _pictures; }
    // The selected locations of the page as a "csv" or "pdf" report; one export at a time.
    void exportSelected(const std::string& format);
    bool isExporting() const { return !_exportingFormat.empty(); }
    QPushButton* exportCsvButton() const { return _exportCsv; }
    QPushButton* exportPdfButton() const { return _exportPdf; }
    // Inventory mode: stock verification over the listed locations replaces the list; leaving it
    // does not reload the list.
    void showInventory();
    void returnToLocations();
    bool inInventoryMode() const { return _inventory != nullptr; }
    InventoryWorkspace* inventoryWorkspace() const { return _inventoryWorkspace; }
    QPushButton* inventoryButton() const { return _inventoryButton; }

    const std::vector<Json>& locations() const { return _locations; }
    const shelf_locations::LocationSelection& selection() const { return _selection; }
    bool isLoading() const { return _loading; }
    int pageIndex() const { return _pageIndex; }
    int pageSize() const { return _pageSize; }
    QString errorText() const;
    QLineEdit* searchField() const { return _search; }
    QCheckBox* selectAllBox() const { return _selectAll; }
    QWidget* selectionBar() const { return _selectionBar; }
    QPushButton* deleteSelectedButton() const { return _deleteSelected; }
    SmallDataTable* table() const { return _table; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void contextChanged();
    void rebuildList();
    void refreshSelection();
    void setBusy(bool busy);
    void notify(const QString& message, bool success);
    QWidget* thumbnail(const Json& location);
    LocationCardActions cardActions(const Json& location);

    LibraryLocationsPageServices _services;
    std::vector<Json> _locations;
    shelf_locations::LocationSelection _selection;
    RequestSequence _loads;
    QTimer _searchDelay;
    std::optional<std::string> _contextKey;
    QString _searchText;
    bool _loading = true;
    bool _busy = false;
    int _pageIndex = 0;
    int _pageSize = 25;
    long long _total = 0;
    int _lastPage = 1;
    std::string _exportingFormat;
    QString _viewMode = QStringLiteral("table");
    bool _narrow = false;
    LocationPictureCache* _pictures = nullptr;
    CollectionViewToggle* _viewToggle = nullptr;
    LocationGrid* _grid = nullptr;
    std::vector<QPointer<LocationNarrowCard>> _narrowCards;
    QWidget* _scroll = nullptr;
    QBoxLayout* _headerBox = nullptr;
    QBoxLayout* _barBox = nullptr;
    QPushButton* _exportCsv = nullptr;
    QPushButton* _exportPdf = nullptr;

    QLabel* _count = nullptr;
    QPushButton* _refresh = nullptr;
    QLineEdit* _search = nullptr;
    QWidget* _selectionBar = nullptr;
    QLabel* _selectedCount = nullptr;
    QPushButton* _deleteSelected = nullptr;
    QLabel* _error = nullptr;
    QCheckBox* _selectAll = nullptr;
    QVBoxLayout* _listArea = nullptr;
    SmallDataTable* _table = nullptr;
    QLabel* _loadingLabel = nullptr;
    DataPagination* _pagination = nullptr;
    QWidget* _body = nullptr;
    QPushButton* _inventoryButton = nullptr;
    QWidget* _inventory = nullptr;
    InventoryWorkspace* _inventoryWorkspace = nullptr;
};

}  // namespace shelvora
