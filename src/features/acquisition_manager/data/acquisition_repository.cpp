#include "features/acquisition_manager/data/acquisition_repository.h"

#include <stdexcept>

#include "core/api/secure_api_client.h"
#include "core/config/app_config.h"
#include "core/database/sqlite/modules/acquisition_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/utils/support_logger.h"
#include "core/services/interfaces/accounts_service.h"
#include "core/services/interfaces/library_service.h"
#include "core/utils/text.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "features/collection_manager/data/collection_repository_backend.h"
#include "features/collection_manager/domain/material_type_merge.h"
#include "core/domain/acquisitions/acquisition_exception.h"
#include "core/domain/data_quality/quality_diagnostic_cause.h"

namespace shelvora {
namespace {

using Json = AcquisitionRepository::Json;

constexpr const char* kAcquisitionRepositorySource = "AcquisitionRepository";

// "?a=1&b=2" with form-encoded values.
std::string acquisitionQuery(const std::vector<std::pair<std::string, std::string>>& parts) {
    std::string text;
    for (const auto& [name, value] : parts) text += (text.empty() ? "?" : "&") + name + "=" + cloud::formEncode(value);
    return text;
}

// A successful answer's map (empty without one); a failure becomes AcquisitionException with
// the client's or server's code ("actionFailed" without one) and the server's message.
Json acquisitionResult(const ServiceResult<Json>& result) {
    if (!result.success) throw AcquisitionException(result.errorCode.value_or("actionFailed"), result.message);
    return result.data && result.data->is_object() ? *result.data : Json::object();
}

}  // namespace

const std::vector<std::string>& AcquisitionRepository::permissionKeys() {
    static const std::vector<std::string> kKeys = {
        "acquisitions.view",           "acquisitions.vendors.manage",  "acquisitions.requests.manage",
        "acquisitions.requests.approve", "acquisitions.orders.manage", "acquisitions.receipts.manage",
        "acquisitions.budgets.manage", "acquisitions.bills.manage",    "acquisitions.settings.manage",
        "acquisitions.handoff.manage", "collections.create",           "collections.update",
        "accounts.view"};
    return kKeys;
}

AcquisitionRepository::AcquisitionRepository(AppConfig& config, AcquisitionRepositoryBackends backends)
    : _config(config), _backends(std::move(backends)), _scopeKey(configurationScope(config)) {}

std::optional<std::string> AcquisitionRepository::acquisitionActorId(const std::optional<std::string>& userId,
                                                                     const std::optional<std::string>& fallback) {
    if (userId && !trim(*userId).empty()) return trim(*userId);
    if (fallback && !trim(*fallback).empty()) return trim(*fallback);
    return std::nullopt;
}

namespace {

std::optional<std::string> acquisitionActorFallback(const AppConfig& config) {
    if (auto last = config.lastLoginUserId()) return last;
    if (auto email = config.sessionEmail()) return email;
    return config.adminEmail();
}

}  // namespace

std::string AcquisitionRepository::configurationScope(const AppConfig& config) {
    const auto part = [](const std::optional<std::string>& value) { return value ? *value : std::string("null"); };
    std::string answers;
    for (const auto& key : permissionKeys()) answers += config.hasPermission(key) ? "true" : "false";
    return std::string(config.mode() == AppMode::Local ? "AppMode.local" : "AppMode.cloud") + "|" +
           part(config.tenantId()) + "|" + part(config.activeLibraryId()) + "|" +
           part(acquisitionActorId(config.sessionUserId(), acquisitionActorFallback(config))) + "|" + answers;
}

bool AcquisitionRepository::local() const { return _config.mode() == AppMode::Local; }

std::string AcquisitionRepository::tenant() const {
    if (local()) return "local-organization";
    return _config.tenantId().value_or("");
}

std::string AcquisitionRepository::library() const { return _config.activeLibraryId().value_or(""); }

std::optional<std::string> AcquisitionRepository::actorId() const {
    return acquisitionActorId(_config.sessionUserId(), acquisitionActorFallback(_config));
}

Json AcquisitionRepository::scope() const { return Json{{"tenant_id", tenant()}, {"library_id", library()}}; }

Json AcquisitionRepository::localScope() const {
    Json map = scope();
    const auto actor = actorId();
    map["actor_id"] = actor ? Json(*actor) : Json();
    Json held = Json::array();
    for (const auto& key : permissionKeys()) {
        if (_config.hasPermission(key)) held.push_back(key);
    }
    map["permissions"] = std::move(held);
    return map;
}

void AcquisitionRepository::requireScope() const {
    const auto active = _config.activeLibraryId();
    if (configurationScope(_config) != _scopeKey || tenant().empty() || !active || active->empty() ||
        !_config.hasPermission("acquisitions.view")) {
        throw AcquisitionException("forbidden");
    }
}

SqliteDatabase& AcquisitionRepository::database() const {
    return _backends.localDatabase ? _backends.localDatabase() : SqliteDatabase::instance();
}

std::shared_ptr<SecureApiClient> AcquisitionRepository::api() const {
    std::shared_ptr<SecureApiClient> client;
    if (_backends.cloudApi) {
        client = _backends.cloudApi();
    } else if (auto* services = dynamic_cast<ServiceBackendManager*>(&_config.backendManager())) {
        client = services->cloudApi();
    }
    if (!client) throw AcquisitionException("actionFailed");
    return client;
}

Json AcquisitionRepository::logged(const std::string& operation, const std::function<Json()>& body) {
    requireScope();
    SupportLogger::action(kAcquisitionRepositorySource, operation);
    try {
        requireScope();
        Json result = body();
        SupportLogger::log(std::string(kAcquisitionRepositorySource) + " " + operation + " succeeded");
        return result;
    } catch (const AcquisitionException& refusal) {
        // The code only: a cloud refusal's message may quote the request (a title, a party).
        SupportLogger::error(kAcquisitionRepositorySource, operation, "AcquisitionException: " + refusal.code());
        throw;
    } catch (const std::exception& error) {
        SupportLogger::error(kAcquisitionRepositorySource, operation, qualityDiagnosticCause(error));
        throw;
    }
}

Json AcquisitionRepository::cloudGet(const std::string& path) {
    auto whole = [](const Json& answer) { return answer; };
    return acquisitionResult(api()->get<Json>(path, whole, {.logResponseBody = false}));
}

AcquisitionItem AcquisitionRepository::itemOf(const Json& result) {
    const auto it = result.find("item");
    if (it == result.end() || !it->is_object()) throw std::invalid_argument("The answer holds no acquisition record.");
    return AcquisitionItem(*it);
}

AcquisitionPage AcquisitionRepository::list(const std::string& resource, long long page, long long perPage,
                                            const std::string& search) {
    return AcquisitionPage::fromMap(logged("list_" + resource, [&] {
        const long long offset = (page - 1) * perPage;
        if (resource == "catalogs") {
            CollectionItemRepository catalogue(_backends.collection
                                                   ? _backends.collection()
                                                   : CollectionRepositoryBackend::forAppConfig(_config, nullptr));
            const auto rows = catalogue.list(library(), static_cast<int>(perPage), static_cast<int>(offset), search);
            return Json{{"items", rows.items}, {"total", rows.total}};
        }
        if (resource == "expenses") {
            if (!_config.hasPermission("accounts.view")) throw AcquisitionException("forbidden");
            std::shared_ptr<AccountsService> accounts;
            if (_backends.accounts) {
                accounts = _backends.accounts();
            } else if (auto* services = dynamic_cast<ServiceBackendManager*>(&_config.backendManager())) {
                accounts = services->accounts();
            }
            if (!accounts) throw AcquisitionException("actionFailed");
            return accounts->getRecords(tenant(), AccountRecordKind::Expense, library(), static_cast<int>(perPage),
                                        static_cast<int>(offset), search, std::string("recorded"));
        }
        if (local()) {
            Json query = localScope();
            query["page"] = page;
            query["per_page"] = perPage;
            query["search"] = search;
            query["status"] = "";
            return database().acquisitions().queryAcquisitions(resource, query);
        }
        const std::string path = cloud::CloudPath("/acquisitions").segment(resource).str() +
                                 acquisitionQuery({{"tenant_id", tenant()},
                                                   {"library_id", library()},
                                                   {"page", std::to_string(page)},
                                                   {"per_page", std::to_string(perPage)},
                                                   {"search", search},
                                                   {"status", ""}});
        return cloudGet(path);
    }));
}

AcquisitionItem AcquisitionRepository::get(const std::string& resource, const std::string& id) {
    return itemOf(logged("get_" + resource, [&] {
        if (local()) return database().acquisitions().getAcquisition(resource, id, localScope());
        return cloudGet(cloud::CloudPath("/acquisitions").segment(resource).segment(id).str() +
                        acquisitionQuery({{"tenant_id", tenant()}, {"library_id", library()}}));
    }));
}

AcquisitionItem AcquisitionRepository::settings() {
    return itemOf(logged("settings", [&] {
        if (local()) return database().acquisitions().queryAcquisitions("settings", localScope());
        return cloudGet("/acquisitions/settings" + acquisitionQuery({{"tenant_id", tenant()}, {"library_id", library()}}));
    }));
}

AcquisitionItem AcquisitionRepository::mutate(const std::string& resource, const std::string& action,
                                              const Json& payload, const std::optional<std::string>& id,
                                              const std::string& idempotencyKey, std::optional<long long> version) {
    return itemOf(logged(resource + "_" + action, [&] {
        Json body = payload.is_object() ? payload : Json::object();
        body["tenant_id"] = tenant();
        body["library_id"] = library();
        body["idempotency_key"] = idempotencyKey;
        if (version) body["version"] = *version;
        if (local()) {
            Json call = body;
            const Json scope = localScope();
            call["actor_id"] = scope["actor_id"];
            call["permissions"] = scope["permissions"];
            return database().acquisitions().mutateAcquisition(resource, action, id, call);
        }
        cloud::CloudPath path("/acquisitions");
        path.segment(resource);
        if (id) path.segment(*id);
        if (action != "create" && action != "update") path.literal("/" + action);
        auto whole = [](const Json& answer) { return answer; };
        if (action == "update") return acquisitionResult(api()->put<Json>(path.str(), body, whole, false));
        return acquisitionResult(api()->post<Json>(path.str(), {.body = body, .logBody = false}, whole));
    }));
}

AcquisitionCatalogContext AcquisitionRepository::catalogContext() {
    AcquisitionCatalogContext context;
    logged("catalog_context", [&] {
        auto types = _backends.materialTypes ? _backends.materialTypes()
                                             : CollectionMaterialTypeSettingsRepository::forAppConfig(_config);
        context.types = mergeCollectionMaterialTypes(types.loadAll(defaultCatalogingMaterialTypeKeys()).customTypes);
        std::shared_ptr<LibraryService> libraries;
        if (_backends.libraries) {
            libraries = _backends.libraries();
        } else if (auto* services = dynamic_cast<ServiceBackendManager*>(&_config.backendManager())) {
            libraries = services->library();
        }
        if (!libraries) throw AcquisitionException("actionFailed");
        const std::string active = library();
        for (auto& entry : libraries->getLibraries(tenant(), acquisitionActorFallback(_config))) {
            if (entry.id == active) context.libraries.push_back(std::move(entry));
        }
        return Json::object();
    });
    return context;
}

Json AcquisitionRepository::exactCatalog(const std::string& libraryCatalogId) {
    return logged("catalog_detail", [&] {
        CollectionItemRepository catalogue(_backends.collection ? _backends.collection()
                                                                : CollectionRepositoryBackend::forAppConfig(_config, nullptr));
        return catalogue.fetchExactCatalog(libraryCatalogId, library());
    });
}

}  // namespace shelvora
