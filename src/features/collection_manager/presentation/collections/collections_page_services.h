#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"
#include "features/collection_manager/domain/collection_copies_callbacks.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/session_collection_row.h"
#include "features/collection_manager/presentation/collection_import/collection_import_request.h"

class QObject;
class QWidget;

namespace shelvora {

class AppConfig;
class CatalogDiscoveryService;
class CollectionAccessionSettingsRepository;
class CollectionItemRepository;
struct CollectionMaterialTypeLoadResult;

// A page of shelf-location codes of a library matching the typed text; runs off the UI thread and
// may throw.
using ShelfCodeSource = std::function<std::vector<std::string>(const std::string& organizationId,
                                                               const std::string& libraryId, const std::string& text)>;

// What the copies dialog of a record gets from the collections page. The dialog itself belongs
// to its own screen; the page only opens it through CollectionsPageServices::openCopies.
struct CollectionCopiesRequest {
    SessionCollectionRow row;
    std::vector<Library> libraries;
    std::vector<CollectionMaterialTypePreset> materialTypes;
    // The organization's accession mode as the page knows it ("auto" or "manual").
    std::string accessionMode = "manual";
    std::int64_t accessionRevision = 0;
    // Where the dialog hears of later mode changes (none: it keeps the mode it opened with).
    std::shared_ptr<CollectionAccessionSettingsRepository> accessionModes;
    // The staff member holds "organization.update".
    bool canManageAccessionSettings = false;
    // The user's date pattern.
    std::string dateFormat = "d/m/Y";
    // The signed-in staff member may delete copies ("collections.update" and "collections.delete").
    bool canDeleteCopies = false;
    // Loading (at most 1,000 rows), saving and deleting through the page's repository.
    CollectionCopiesCallbacks callbacks;
    // Periodicals: the title is due today, so its latest issue no longer counts as current.
    bool periodicalDueToday = false;
    // Periodicals: "Record Arrival" in the issue history; the dialog closes first (none: not offered).
    std::function<void()> onRecordArrival;
    // Shelf suggestions of the copy cells for the organization and active library (none: none).
    ShelfCodeSource shelfCodes;
    std::string organizationId;
    std::string activeLibraryId;
};

// Opens the copies dialog modally over `parent` and answers the saved record, or none when it
// was closed without a save.
using CollectionCopiesOpener =
    std::function<std::optional<SessionCollectionRow>(QWidget* parent, const CollectionCopiesRequest& request)>;

// What the catalogue dialog of a record gets from the collections page: the record, the material
// types whose entry form shows it, whether it may be edited, and the page's repository (saving
// through updateCatalog, covers looked up by ISBN).
struct CollectionCatalogRequest {
    SessionCollectionRow row;
    std::vector<CollectionMaterialTypePreset> materialTypes;
    bool editable = false;
    std::shared_ptr<CollectionItemRepository> items;
};

// Opens the catalogue dialog modally over `parent` and answers the saved record, or none when it
// was closed without a save.
using CollectionCatalogOpener =
    std::function<std::optional<SessionCollectionRow>(QWidget* parent, const CollectionCatalogRequest& request)>;

// Everything the collections page reaches outside itself. Every call except the header factory,
// the permission check and the copies opener runs off the UI thread.
struct CollectionsPageServices {
    using Json = nlohmann::ordered_json;

    std::shared_ptr<CollectionItemRepository> items;
    std::shared_ptr<CollectionAccessionSettingsRepository> accession;
    // The catalogue lookup service of the add-item dialog, made for each lookup (none: no lookups).
    std::function<std::shared_ptr<const CatalogDiscoveryService>()> makeDiscovery;
    std::function<CollectionMaterialTypeLoadResult()> loadMaterialTypes;
    std::function<std::vector<Library>()> loadLibraries;
    // The organization part of the per-user preference keys.
    std::function<std::string()> preferenceOrganization;
    // The signed-in user's preference (none when unset or when the user is unknown).
    std::function<std::optional<Json>(const std::string& key)> readPreference;
    std::function<void(const std::string& key, const Json& value)> writePreference;
    std::function<std::string()> activeLibraryId;
    // The organization's name, which names the one library a dialog offers before the libraries
    // have arrived (none or blank: "Main Library" in the interface language).
    std::function<std::string()> establishmentName;
    // The mode, organization and active library joined by "|" (none: only the header's library
    // picker reloads the page).
    std::function<std::string()> scopeKey;
    // Calls `changed` on the UI thread after every change the application's settings announce,
    // for as long as `owner` lives (none: nothing is watched).
    std::function<void(QObject* owner, std::function<void()> changed)> watchSettings;
    std::function<bool(std::string_view key)> hasPermission;
    // The user's date pattern (none: "d/m/Y").
    std::function<std::string()> datePattern;
    // Shelf-code suggestions of the copy editors and the organization they are asked for (none: no
    // suggestions).
    ShelfCodeSource shelfCodes;
    std::function<std::string()> shelfOrganization;
    // None: the copies dialog is not available yet and the page says so.
    CollectionCopiesOpener openCopies;
    // The catalogue dialog of a record (view only or editing). None: "View 360" and "Edit
    // Catalog" are not offered.
    CollectionCatalogOpener openCatalog;
    // The collection import dialog (none: "Import" is not offered; shown with "collections.import").
    CollectionImportOpener openImport;
    // The audit history of a record (shown only with "audit_logs.view").
    std::function<void(QWidget* parent, const SessionCollectionRow& row)> openAuditHistory;
    // Creates a label list of copies through the label service and answers the service's reply
    // (none: "Print Labels" and "Create label list" are not offered); runs off the UI thread.
    std::function<Json(const std::string& organization, const std::string& name, const std::string& description,
                       const std::string& sourceType, const std::vector<std::string>& copyIds)>
        createLabelList;
    // The organization a list is made for (none or blank: "local-organization").
    std::function<std::string()> labelOrganization;
    // The label printing workspace opened on a new list ("" for none chosen); returns when the
    // user leaves it (none: the page only reports the prepared list).
    std::function<void(QWidget* parent, const std::string& listId)> openLabelPrinting;
    // The MARC import dialog over `parent` for the types and libraries; answers whether any record
    // was imported (none: the "MARC21 import" action is not offered).
    std::function<bool(QWidget* parent, const std::vector<CollectionMaterialTypePreset>& types,
                       const std::vector<Library>& libraries)>
        openMarcImport;
    // The shelf-location codes of a library matching the typed text, at most 20 (none: no
    // suggestions); runs off the UI thread.
    std::function<std::vector<std::string>(const std::string& libraryId, const std::string& query)> loadShelfLocations;
    // Where an export goes: the chosen path, "" when cancelled (none: the system's save dialog).
    std::function<std::string(QWidget* parent, const std::string& title, const std::string& suggestedName,
                              const std::string& extension)>
        chooseSavePath;
    // The page's top bar (none: no top bar); it calls `onLibraryChanged` after the user picked
    // another library.
    std::function<QWidget*(QWidget* parent, std::function<void()> onLibraryChanged)> makeHeader;

    // The application's services for the current mode and session.
    static CollectionsPageServices forAppConfig(AppConfig& config, std::function<void()> onBack);
};

// The preference keys of the page for an organization.
std::string collectionsViewModeKey(const std::string& organization);
std::string collectionsColumnOrderKey(const std::string& organization);
std::string collectionsEntryPreferencesKey(const std::string& organization);

}  // namespace shelvora
