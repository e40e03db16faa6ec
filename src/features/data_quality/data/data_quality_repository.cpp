#include "features/data_quality/data/data_quality_repository.h"

#include <algorithm>

#include "core/api/secure_api_client.h"
#include "core/config/app_config.h"
#include "core/database/sqlite/modules/data_quality_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/domain/data_quality/quality_diagnostic_cause.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {
namespace {

using Json = DataQualityRepository::Json;

constexpr const char* kQualityRepositorySource = "DataQualityRepository";
constexpr const char* kQualityLocalOrganization = "local-organization";
constexpr const char* kQualityScansPath = "/scans";
constexpr const char* kQualityRequestFailed = "Data quality request failed.";

Json qualityLibraryList(bool granted, const std::string& library) {
    return granted ? Json::array({library}) : Json::array();
}

}  // namespace

DataQualityRepository::DataQualityRepository(AppConfig& config, DataQualityRepositoryBackends backends)
    : _config(config), _backends(std::move(backends)) {}

bool DataQualityRepository::local() const { return _config.mode() == AppMode::Local; }

std::string DataQualityRepository::library() const { return trim(_config.activeLibraryId().value_or("")); }

std::string DataQualityRepository::tenant() const {
    if (local()) return kQualityLocalOrganization;
    return trim(_config.tenantId().value_or(""));
}

SqliteDatabase& DataQualityRepository::database() const {
    return _backends.localDatabase ? _backends.localDatabase() : SqliteDatabase::instance();
}

Json DataQualityRepository::access() const {
    const std::string active = library();
    if (active.empty() || tenant().empty()) throw refusalError(RefusalCode::data_quality_library_required);
    if (!_config.isAdmin()) {
        const auto ids = _config.sessionLibraryIds();
        if (std::find(ids.begin(), ids.end(), active) == ids.end()) throw refusalError(RefusalCode::library_access_denied);
    }
    Json map = Json::object();
    map["memberLibraryIds"] = qualityLibraryList(_config.hasPermission("members.view"), active);
    map["collectionLibraryIds"] = qualityLibraryList(_config.hasPermission("collections.view"), active);
    map["memberEditLibraryIds"] = qualityLibraryList(_config.hasPermission("members.update"), active);
    map["catalogEditLibraryIds"] = qualityLibraryList(_config.hasPermission("collections.update"), active);
    return map;
}

Json DataQualityRepository::run(const std::string& operation, const std::function<Json()>& action) {
    SupportLogger::action(kQualityRepositorySource, operation);
    try {
        Json result = action();
        const bool completed = result.is_object() && result.contains("scan") && result["scan"].is_object() &&
                               result["scan"].value("status", "") == "completed";
        if (operation == "start" || operation == "cancel" || completed) {
            SupportLogger::log(std::string(kQualityRepositorySource) + " " + operation + " succeeded");
        }
        return result;
    } catch (const std::exception& error) {
        SupportLogger::error(kQualityRepositorySource, operation, qualityDiagnosticCause(error));
        throw;
    }
}

Json DataQualityRepository::cloud(const std::string& path, const std::optional<Json>& body) {
    std::shared_ptr<SecureApiClient> api;
    if (_backends.cloudApi) {
        api = _backends.cloudApi();
    } else if (auto* services = dynamic_cast<ServiceBackendManager*>(&_config.backendManager())) {
        api = services->cloudApi();
    }
    if (!api) throw cloud::CloudServiceError(kQualityRequestFailed, std::nullopt, std::nullopt);
    const std::string full = "/advanced/data-quality" + path;
    auto whole = [](const Json& answer) { return answer; };
    auto result = body ? api->post<Json>(full, {.body = *body, .logBody = false}, whole)
                       : api->get<Json>(full, whole, {.logResponseBody = false});
    if (!result.success) cloud::throwFailure(result, kQualityRequestFailed);
    return result.data && result.data->is_object() ? *result.data : Json::object();
}

Json DataQualityRepository::start() {
    return run("start", [&] {
        const Json map = access();
        if (map["memberLibraryIds"].empty() && map["collectionLibraryIds"].empty()) {
            throw refusalError(RefusalCode::module_access_denied);
        }
        if (local()) return database().dataQuality().startDataQualityScan(tenant(), map);
        return cloud(kQualityScansPath, Json{{"tenant_id", tenant()}, {"library_id", library()}});
    });
}

Json DataQualityRepository::process(const std::string& scanId) {
    return run("process", [&] {
        if (local()) return database().dataQuality().processDataQualityScan(tenant(), scanId, access());
        return cloud(cloud::CloudPath(kQualityScansPath).segment(scanId).literal("/process").str(), Json{{"tenant_id", tenant()}});
    });
}

Json DataQualityRepository::cancel(const std::string& scanId) {
    return run("cancel", [&] {
        if (local()) return database().dataQuality().cancelDataQualityScan(tenant(), scanId, access());
        return cloud(cloud::CloudPath(kQualityScansPath).segment(scanId).literal("/cancel").str(), Json{{"tenant_id", tenant()}});
    });
}

Json DataQualityRepository::findings(const std::string& scanId, const std::optional<std::string>& category,
                                     long long page) {
    return run("findings", [&] {
        if (local()) return database().dataQuality().getDataQualityFindings(tenant(), scanId, access(), category, page);
        cloud::CloudQuery query;
        query.add("tenant_id", tenant()).number("page", page).number("per_page", 25).optional("category", category);
        return cloud(query.appendTo(cloud::CloudPath(kQualityScansPath).segment(scanId).literal("/findings").str()), std::nullopt);
    });
}

Json DataQualityRepository::entities(const std::string& scanId, const std::string& findingId, long long page) {
    return run("entities", [&] {
        if (local()) {
            return database().dataQuality().getDataQualityFindingEntities(tenant(), scanId, findingId, access(), page);
        }
        cloud::CloudQuery query;
        query.add("tenant_id", tenant()).number("page", page).number("per_page", 25);
        const auto path = cloud::CloudPath(kQualityScansPath).segment(scanId).literal("/findings").segment(findingId).literal(
            "/entities");
        return cloud(query.appendTo(path.str()), std::nullopt);
    });
}

}  // namespace shelvora
