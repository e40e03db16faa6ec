#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"
#include "features/acquisition_manager/domain/acquisition_item.h"
#include "core/domain/collection/collection_material_type_preset.h"

namespace shelvora {

class AccountsService;
class AppConfig;
class CollectionMaterialTypeSettingsRepository;
class LibraryService;
class SecureApiClient;
class SqliteDatabase;
struct CollectionRepositoryBackend;

// Where the repository sends its calls; unset members: the process-wide local store and the
// backend manager's REST client.
struct AcquisitionRepositoryBackends {
    std::function<SqliteDatabase&()> localDatabase;
    std::function<std::shared_ptr<SecureApiClient>()> cloudApi;
    // The "expenses" list; unset: the backend manager's accounts service of the current mode.
    std::function<std::shared_ptr<AccountsService>()> accounts;
    // The "catalogs" list; unset: the collection repository backend of the application state.
    std::function<CollectionRepositoryBackend()> collection;
    // The editor's catalogue context; unset: the backend manager's library service and the
    // material-type repository of the application state.
    std::function<std::shared_ptr<LibraryService>()> libraries;
    std::function<CollectionMaterialTypeSettingsRepository()> materialTypes;
};

// What a received line may be catalogued into: the active library (or nothing when the user's
// libraries do not hold it) and every material type, the built-ins first.
struct AcquisitionCatalogContext {
    std::vector<Library> libraries;
    std::vector<CollectionMaterialTypePreset> types;
};

// The acquisition screens' one way to their data: the local acquisitions store in local mode, the
// "/acquisitions/" REST family in cloud mode. The scope (mode, organization, active library,
// acting staff member and their acquisition keys) is fixed when the repository is made; once it
// changes every call is refused with "forbidden" and the screen makes a new repository. Every
// call is logged by name; a failure is logged with its diagnostic cause and thrown on unchanged.
// Bodies and answers stay out of the support log. Synchronous: screens call it off the UI thread.
class AcquisitionRepository {
public:
    using Json = nlohmann::ordered_json;

    // The acquisition permission keys, in the order of the scope key and the permission list.
    static const std::vector<std::string>& permissionKeys();

    explicit AcquisitionRepository(AppConfig& config, AcquisitionRepositoryBackends backends = {});

    // "catalogs" lists the library's catalogue records and "expenses" its recorded expenses (with
    // "accounts.view"), in both modes; every other resource is a page of the acquisitions store.
    AcquisitionPage list(const std::string& resource, long long page, long long perPage, const std::string& search);
    AcquisitionItem get(const std::string& resource, const std::string& id);
    AcquisitionItem settings();
    AcquisitionItem mutate(const std::string& resource, const std::string& action, const Json& payload,
                           const std::optional<std::string>& id, const std::string& idempotencyKey,
                           std::optional<long long> version);

    AcquisitionCatalogContext catalogContext();
    // The catalogue record of the library that copies are handed to.
    Json exactCatalog(const std::string& libraryCatalogId);

    // Mode, organization, library, actor and the thirteen permission answers, joined by "|".
    static std::string configurationScope(const AppConfig& config);
    // The user id trimmed when not blank, else the fallback trimmed when not blank, else none.
    static std::optional<std::string> acquisitionActorId(const std::optional<std::string>& userId,
                                                         const std::optional<std::string>& fallback);

private:
    bool local() const;
    std::string tenant() const;
    std::string library() const;
    std::optional<std::string> actorId() const;
    Json scope() const;
    Json localScope() const;
    void requireScope() const;
    SqliteDatabase& database() const;
    std::shared_ptr<SecureApiClient> api() const;
    Json logged(const std::string& operation, const std::function<Json()>& body);
    Json cloudGet(const std::string& path);
    static AcquisitionItem itemOf(const Json& result);

    AppConfig& _config;
    AcquisitionRepositoryBackends _backends;
    std::string _scopeKey;
};

}  // namespace shelvora
