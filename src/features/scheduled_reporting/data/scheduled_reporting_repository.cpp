#include "features/scheduled_reporting/data/scheduled_reporting_repository.h"

#include <array>
#include <exception>

#include "core/api/http_client.h"
#include "core/api/secure_api_client.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/modules/scheduled_reporting_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/implementations/cloud/cloud_map_answer.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/utils/atomic_file.h"
#include "core/utils/support_logger.h"
#include "features/scheduled_reporting/data/scheduled_report_files.h"
#include "features/scheduled_reporting/data/scheduled_reporting_support.h"
#include "features/scheduled_reporting/data/scheduled_reporting_cloud_route.h"
#include "core/domain/scheduled_reporting/scheduled_reporting_exception.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kScheduledLocalOrganization = "local-organization";

// The permissions the scope key lists, in its order; those ending in "_reports.export" grant
// downloads.
constexpr std::array<const char*, 8> kScheduledScopePermissions = {
    "scheduled_reports.view",     "scheduled_reports.manage",   "scheduled_reports.run",
    "collection_reports.export",  "circulation_reports.export", "member_reports.export",
    "accounts_reports.export",    "accounts.view"};

// The code of a failed cloud result: its error code, else its message, else the fixed code.
template <typename T>
[[noreturn]] void throwScheduledCloudFailure(const ServiceResult<T>& result, const char* fallback) {
    if (result.errorCode && !cloud::trimmed(*result.errorCode).empty()) {
        throw ScheduledReportingException(*result.errorCode);
    }
    if (result.message && !cloud::trimmed(*result.message).empty()) throw ScheduledReportingException(*result.message);
    throw ScheduledReportingException(fallback);
}

}  // namespace

ScheduledReportingRepository::ScheduledReportingRepository(ScheduledReportingBackend backend)
    : _backend(std::move(backend)) {}

bool ScheduledReportingRepository::isLocal() const { return !_backend.mode || _backend.mode() != AppMode::Cloud; }

std::string ScheduledReportingRepository::organization() const {
    if (isLocal()) return kScheduledLocalOrganization;
    return _backend.tenantId ? _backend.tenantId().value_or("") : "";
}

std::string ScheduledReportingRepository::userKey() const {
    return _backend.currentUserKey ? _backend.currentUserKey() : "";
}

std::filesystem::path ScheduledReportingRepository::reportsFolder() const {
    return scheduledReportsFolder(_backend.applicationSupportDirectory());
}

std::string ScheduledReportingRepository::scopeKey() const {
    std::string granted;
    for (const char* key : kScheduledScopePermissions) {
        if (!_backend.hasPermission || !_backend.hasPermission(key)) continue;
        if (!granted.empty()) granted += ',';
        granted += key;
    }
    const auto library = _backend.activeLibraryId ? _backend.activeLibraryId() : std::nullopt;
    return std::string(isLocal() ? "AppMode.local" : "AppMode.cloud") + ":" + organization() + ":" + userKey() + ":" +
           library.value_or("null") + ":" + granted;
}

bool ScheduledReportingRepository::canView() const {
    return _backend.hasPermission && _backend.hasPermission("scheduled_reports.view");
}
bool ScheduledReportingRepository::canManage() const {
    return _backend.hasPermission && _backend.hasPermission("scheduled_reports.manage");
}
bool ScheduledReportingRepository::canRun() const {
    return _backend.hasPermission && _backend.hasPermission("scheduled_reports.run");
}
bool ScheduledReportingRepository::canDownload() const {
    if (!_backend.hasPermission) return false;
    for (const char* key : {"collection_reports.export", "circulation_reports.export", "member_reports.export",
                            "accounts_reports.export"}) {
        if (_backend.hasPermission(key)) return true;
    }
    return false;
}

bool ScheduledReportingRepository::emailAvailable() const {
    if (!isLocal()) return false;
    const auto gateway =
        _backend.localDatabase().notifications().getNotificationGatewayPrivateData(organization(), "email");
    if (!gateway) return false;
    const auto type = gateway->find("gateway_type");
    return type != gateway->end() && type->is_string() && type->get<std::string>() == "smtp";
}

void ScheduledReportingRepository::requireScope(const std::string& scope) const {
    if (scopeKey() != scope) throw ScheduledReportingException("scheduled_scope_changed");
}

Json ScheduledReportingRepository::call(const std::string& action, const Json& payload) const {
    const std::string scope = scopeKey();
    const std::string tenant = organization();
    if (tenant.empty() || userKey().empty()) throw ScheduledReportingException("scheduled_access_revoked");
    SupportLogger::action(kScheduledReportingLogSource, action);
    try {
        Json copy = payload.is_object() ? payload : Json::object();
        copy["tenant_id"] = tenant;
        Json answer;
        if (isLocal()) {
            copy["_timeZone"] = _backend.timezone ? _backend.timezone() : "UTC";
            if (action == "options" || action == "save") copy["_emailAvailable"] = emailAvailable();
            answer = _backend.localDatabase().scheduledReporting().scheduledReporting(action, copy);
        } else {
            answer = callCloud(action, copy);
        }
        requireScope(scope);
        SupportLogger::log("ScheduledReporting " + action + " succeeded");
        return answer;
    } catch (...) {
        SupportLogger::error(kScheduledReportingLogSource, action, scheduledFailureText(std::current_exception()));
        throw;
    }
}

Json ScheduledReportingRepository::callCloud(const std::string& action, const Json& payload) const {
    const auto request = scheduledCloudRequest(action, payload);
    if (!request) throw ScheduledReportingException("scheduled_invalid_action");
    const auto api = _backend.cloudApi ? _backend.cloudApi() : nullptr;
    if (!api) throw ScheduledReportingException("scheduled_action_failed");
    ServiceResult<Json> result;
    switch (request->method) {
    case ScheduledCloudRequest::Method::Get:
        result = api->get<Json>(request->target, cloud::wholeAnswer, {.logResponseBody = false});
        break;
    case ScheduledCloudRequest::Method::Post:
        result = api->post<Json>(request->target, {.body = request->body, .logBody = false}, cloud::wholeAnswer);
        break;
    case ScheduledCloudRequest::Method::Put:
        result = api->put<Json>(request->target, request->body, cloud::wholeAnswer, false);
        break;
    }
    if (!result.success) throwScheduledCloudFailure(result, "scheduled_action_failed");
    if (!result.data || !result.data->is_object()) return Json::object();
    return std::move(*result.data);
}

std::string ScheduledReportingRepository::download(const std::string& deliveryId) const {
    const std::string scope = scopeKey();
    SupportLogger::action(kScheduledReportingLogSource, "download");
    try {
        return isLocal() ? downloadLocal(deliveryId, scope) : downloadCloud(deliveryId, scope);
    } catch (...) {
        SupportLogger::error(kScheduledReportingLogSource, "download", scheduledFailureText(std::current_exception()));
        throw;
    }
}

std::string ScheduledReportingRepository::downloadLocal(const std::string& deliveryId,
                                                        const std::string& scope) const {
    const Json answer = call("downloadFile", Json{{"id", deliveryId}});
    const auto path = answer.find("path");
    const std::string stored = path != answer.end() && path->is_string() ? path->get<std::string>() : "";
    const auto inside = pathInsideScheduledReports(reportsFolder(), stored);
    if (!inside) throw ScheduledReportingException("scheduled_download_unavailable");
    auto bytes = readWholeFile(*inside);
    if (!bytes) throw ScheduledReportingException("scheduled_download_unavailable");
    requireScope(scope);
    return std::move(*bytes);
}

std::string ScheduledReportingRepository::downloadCloud(const std::string& deliveryId,
                                                        const std::string& scope) const {
    call("downloadMetadata", Json{{"id", deliveryId}});
    const auto api = _backend.cloudApi ? _backend.cloudApi() : nullptr;
    if (!api) throw ScheduledReportingException("scheduled_download_unavailable");
    const std::string target = "/advanced/scheduled-reports/downloads/" + HttpClient::encodePathSegment(deliveryId) +
                               "/file?tenant_id=" + cloud::formEncode(organization());
    auto result = api->getBytes(target);
    if (!result.success || !result.data) {
        if (result.errorCode && !cloud::trimmed(*result.errorCode).empty()) {
            throw ScheduledReportingException(*result.errorCode);
        }
        throw ScheduledReportingException("scheduled_download_unavailable");
    }
    requireScope(scope);
    return std::move(*result.data);
}

}  // namespace shelvora
