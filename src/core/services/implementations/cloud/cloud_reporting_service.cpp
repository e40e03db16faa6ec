#include "core/services/implementations/cloud/cloud_reporting_service.h"

#include <stdexcept>

#include "core/api/secure_api_client.h"
#include "core/database/sqlite/modules/reporting/report_runner.h"
#include "core/services/implementations/cloud/cloud_form_params.h"
#include "core/services/implementations/cloud/cloud_map_answer.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using cloud::CloudPath;
using cloud::form_params::encodeValue;

constexpr const char* kCloudReportingSource = "CloudReportingService";

// Each operation's sentence when the server gives none.
constexpr const char* kReportingLoad = "Unable to load report data.";
constexpr const char* kReportingGenerate = "Unable to generate report.";
constexpr const char* kReportingExport = "Unable to export report.";
constexpr const char* kReportingPreference = "Unable to update report preference.";
constexpr const char* kReportingDeleteView = "Unable to delete the saved view.";

// The answer's "items": a list of maps, or absent (none). Any other shape is no answer.
std::optional<std::vector<Json>> readItems(const Json& answer) {
    std::vector<Json> items;
    const auto it = answer.find("items");
    if (it == answer.end() || it->is_null()) return items;
    if (!it->is_array()) return std::nullopt;
    for (const auto& entry : *it) {
        if (!entry.is_object()) return std::nullopt;
        items.push_back(entry);
    }
    return items;
}

// "/reports/<module>": the module is one encoded segment, so it names a report area and nothing
// else (the known modules are unchanged by encoding).
CloudPath moduleRoot(const std::string& module) { return CloudPath("/reports").segment(module); }

}  // namespace

CloudReportingService::CloudReportingService(std::shared_ptr<SecureApiClient> cloudApi)
    : _cloudApi(std::move(cloudApi)) {
    if (!_cloudApi) throw std::invalid_argument("CloudReportingService needs the client");
}

std::vector<ReportingService::Map> CloudReportingService::getList(const std::string& target) {
    auto result = _cloudApi->get<std::optional<std::vector<Json>>>(target, readItems);
    if (!result.success || !result.data || !*result.data)
        cloud::throwFailure<CloudReportingException>(result, kReportingLoad);
    return std::move(**result.data);
}

ReportingService::Map CloudReportingService::post(const std::string& target, const Map& body, const char* fallback) {
    auto result = _cloudApi->post<Json>(target, {.body = body}, cloud::wholeAnswer);
    if (!result.success || !result.data || !result.data->is_object())
        cloud::throwFailure<CloudReportingException>(result, fallback);
    return std::move(*result.data);
}

std::vector<ReportingService::Map> CloudReportingService::getDefinitions(const std::string& organizationId,
                                                                         const std::string& module) {
    return getList(moduleRoot(module).literal("/definitions").str() + "?tenant_id=" + encodeValue(organizationId));
}

std::vector<ReportingService::Map> CloudReportingService::getSavedViews(const std::string& organizationId,
                                                                        const std::string& module) {
    return getList("/reports/saved-views?tenant_id=" + encodeValue(organizationId) + "&module=" + encodeValue(module));
}

ReportingService::Map CloudReportingService::runReport(const std::string& organizationId, const std::string& module,
                                                       const Map& request) {
    SupportLogger::action(kCloudReportingSource, "runReport:" + module);
    Map result = post(moduleRoot(module).literal("/run").str(), cloud::withTenant(request, organizationId),
                      kReportingGenerate);
    // The server names few column formats: the runner's own make money, dates, times, counts and
    // codes read as they do in local mode.
    std::string reportKey;
    if (const auto applied = result.find("applied"); applied != result.end() && applied->is_object()) {
        if (const auto key = applied->find("report_key"); key != applied->end() && key->is_string()) {
            reportKey = key->get<std::string>();
        }
    }
    if (reportKey.empty() && request.is_object()) {
        if (const auto key = request.find("report_key"); key != request.end() && key->is_string()) {
            reportKey = key->get<std::string>();
        }
    }
    ReportRunner::addDeclaredColumnFormats(module, reportKey, result);
    return result;
}

ReportingService::Map CloudReportingService::previewExport(const std::string& organizationId,
                                                           const std::string& module, const Map& request) {
    SupportLogger::action(kCloudReportingSource, "previewExport:" + module);
    return post(moduleRoot(module).literal("/export-preview").str(), cloud::withTenant(request, organizationId),
                kReportingGenerate);
}

std::string CloudReportingService::exportReport(const std::string& organizationId, const std::string& module,
                                                const Map& request) {
    SupportLogger::action(kCloudReportingSource, "exportReport:" + module);
    auto result =
        _cloudApi->postBytes(moduleRoot(module).literal("/export").str(), cloud::withTenant(request, organizationId));
    // An empty file is no export.
    if (!result.success || !result.data || result.data->empty())
        cloud::throwFailure<CloudReportingException>(result, kReportingExport);
    return std::move(*result.data);
}

ReportingService::Map CloudReportingService::saveView(const std::string& organizationId, const Map& view) {
    return post("/reports/saved-views", cloud::withTenant(view, organizationId), kReportingGenerate);
}

void CloudReportingService::deleteView(const std::string& organizationId, const std::string& module,
                                       const std::string& viewId) {
    const auto path = CloudPath("/reports/saved-views").segment(viewId).str() + "?tenant_id=" +
                      encodeValue(organizationId) + "&module=" + encodeValue(module);
    cloud::requireSuccess<CloudReportingException>(_cloudApi->del(path), kReportingDeleteView);
}

void CloudReportingService::updatePreference(const std::string& organizationId, const std::string& module,
                                             const std::string& reportKey, std::optional<bool> isFavorite,
                                             const std::optional<Map>& preferredConfiguration) {
    Json body = Json::object();
    body["tenant_id"] = organizationId;
    body["module"] = module;
    body["is_favorite"] = isFavorite ? Json(*isFavorite) : Json(nullptr);
    body["preferred_configuration"] = preferredConfiguration ? *preferredConfiguration : Json(nullptr);
    const auto path = CloudPath("/reports/preferences").segment(reportKey).str();
    const auto result = _cloudApi->put<NoData>(path, body, nullptr);
    if (!result.success) cloud::throwFailure<CloudReportingException>(result, kReportingPreference);
}

}  // namespace shelvora
