#include "core/services/implementations/cloud/cloud_print_label_service.h"

#include "core/services/diagnostic_id.h"

#include <stdexcept>

#include "core/api/secure_api_client.h"
#include "core/models/model_value_readers.h"
#include "core/services/implementations/cloud/cloud_map_answer.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using cloud::CloudPath;
using cloud::CloudQuery;
using cloud::CloudServiceError;

constexpr const char* kPrintLabelSource = "CloudPrintLabelService";

// The answer object of a successful result, or the error with the server's message or `fallback`.
Json labelAnswerOf(const ServiceResult<Json>& result, const char* fallback) {
    if (!result.success || !result.data || !result.data->is_object()) {
        throw CloudServiceError(cloud::failureMessage(result, fallback), result.errorCode, result.statusCode);
    }
    return *result.data;
}

// The answer's object member `key`; an answer without it fails the operation.
Json memberOf(const ServiceResult<Json>& result, const char* key, const char* fallback) {
    const Json answer = labelAnswerOf(result, fallback);
    const auto it = answer.find(key);
    if (it == answer.end() || !it->is_object()) throw CloudServiceError(fallback, std::nullopt, result.statusCode);
    return *it;
}

std::string templatePath(const std::string& templateId, const char* action) {
    return CloudPath("/print-labels/templates").segment(templateId).literal(action).str();
}

// The first non-empty list of objects among holder's "items", "copies" and "data".
std::vector<Json> itemsIn(const Json& holder) {
    for (const char* key : {"items", "copies", "data"}) {
        const auto it = holder.find(key);
        if (it == holder.end() || !it->is_array()) continue;
        std::vector<Json> items;
        for (const auto& entry : *it) {
            if (entry.is_object()) items.push_back(entry);
        }
        if (!items.empty()) return items;
    }
    return {};
}

// Writes the failure to the support log and passes it on unchanged.
template <typename Call>
auto logged(const char* action, const std::string& detail, Call&& call) -> decltype(call()) {
    try {
        return call();
    } catch (const std::exception& error) {
        SupportLogger::error(kPrintLabelSource, action, error.what(), detail);
        throw;
    }
}

}  // namespace

CloudPrintLabelService::CloudPrintLabelService(std::shared_ptr<SecureApiClient> cloudApi)
    : _cloudApi(std::move(cloudApi)) {
    if (!_cloudApi) throw std::invalid_argument("CloudPrintLabelService needs the client");
}

Json CloudPrintLabelService::labelListMetaFromDetail(const Json& answer) {
    if (!answer.is_object()) return Json::object();
    if (const Json* meta = model_values::readObject(answer, "meta")) return *meta;
    for (const char* holder : {"data", "list"}) {
        if (const Json* inner = model_values::readObject(answer, holder)) {
            if (const Json* meta = model_values::readObject(*inner, "meta")) return *meta;
        }
    }
    return Json::object();
}

std::vector<Json> CloudPrintLabelService::labelListItemsFromDetail(const Json& answer) {
    if (!answer.is_object()) return {};
    if (auto items = itemsIn(answer); !items.empty()) return items;
    for (const char* holder : {"data", "list"}) {
        if (const Json* inner = model_values::readObject(answer, holder)) {
            if (auto items = itemsIn(*inner); !items.empty()) return items;
        }
    }
    return {};
}

std::string CloudPrintLabelService::diagnosticId(const Json& value) {
    return shelvora::diagnosticId(model_values::textOf(value));
}

Json CloudPrintLabelService::archiveTemplate(const std::string& templateId) {
    return memberOf(_cloudApi->post<Json>(templatePath(templateId, "/archive"), {}, cloud::wholeAnswer), "template",
                    "Unable to archive label template.");
}

Json CloudPrintLabelService::createGenerationJob(const std::string& tenantId, const std::string& templateId,
                                                 const std::string& listId, const std::string& outputType,
                                                 const std::string& /*sourceMode*/) {
    // "list" is the one source mode: a job always takes its copies from the label list.
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["template_id"] = templateId;
    body["list_id"] = listId;
    body["source_mode"] = "list";
    body["copy_ids"] = Json::array();
    body["filters"] = Json::object();
    body["output_type"] = outputType;
    return memberOf(_cloudApi->post<Json>("/print-labels/jobs", {.body = std::move(body)}, cloud::wholeAnswer), "job",
                    "Unable to create label generation job.");
}

Json CloudPrintLabelService::createLabelList(const std::string& tenantId, const std::string& name,
                                             const std::string& description, const std::string& sourceType,
                                             const std::vector<std::string>& copyIds) {
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["name"] = name;
    body["description"] = description;
    body["source_type"] = sourceType;
    body["copy_ids"] = copyIds;
    return memberOf(_cloudApi->post<Json>("/print-labels/lists", {.body = std::move(body)}, cloud::wholeAnswer), "list",
                    "Unable to create label list.");
}

void CloudPrintLabelService::deleteLabelList(const std::string& listId) {
    cloud::requireSuccess(_cloudApi->del(CloudPath("/print-labels/lists").segment(listId).str()),
                          "Unable to delete label list.");
}

long long CloudPrintLabelService::deleteLabelLists(const std::vector<std::string>& listIds,
                                                   const std::string& tenantId) {
    const auto ids = distinctTrimmed(listIds);
    const std::string detail = "tenant=" + tenantId + " count=" + std::to_string(ids.size());
    SupportLogger::action(kPrintLabelSource, "deleteLabelLists", detail);
    return logged("deleteLabelLists", detail, [&] {
        Json body = Json::object();
        body["tenant_id"] = tenantId;
        body["list_ids"] = ids;
        const Json answer = labelAnswerOf(
            _cloudApi->post<Json>("/print-labels/lists/bulk-delete", {.body = std::move(body)}, cloud::wholeAnswer),
            "Unable to delete selected label lists.");
        const long long deleted = model_values::readWholeNumber(answer, "deleted_count", 0);
        SupportLogger::log("CloudPrintLabelService: deleteLabelLists SUCCESS | requested=" +
                           std::to_string(ids.size()) + " deleted=" + std::to_string(deleted));
        return deleted;
    });
}

void CloudPrintLabelService::deletePrinterCalibrationProfile(const std::string& profileId) {
    const std::string detail = "profile=" + diagnosticId(profileId);
    SupportLogger::action(kPrintLabelSource, "deletePrinterCalibrationProfile", detail);
    logged("deletePrinterCalibrationProfile", detail, [&] {
        cloud::requireSuccess(
            _cloudApi->del(CloudPath("/print-labels/printer-calibration-profiles").segment(profileId).str()),
            "Unable to delete label printer profile.");
        SupportLogger::log("CloudPrintLabelService: deletePrinterCalibrationProfile SUCCESS | profile=" + profileId);
    });
}

Json CloudPrintLabelService::duplicateTemplate(const std::string& templateId) {
    return memberOf(_cloudApi->post<Json>(templatePath(templateId, "/duplicate"), {}, cloud::wholeAnswer), "template",
                    "Unable to duplicate label template.");
}

Json CloudPrintLabelService::generateLabelList(const std::string& listId, const std::string& templateId,
                                               const std::string& outputType) {
    Json body = Json::object();
    body["template_id"] = templateId;
    body["output_type"] = outputType;
    const auto path = CloudPath("/print-labels/lists").segment(listId).literal("/generate").str();
    return labelAnswerOf(_cloudApi->post<Json>(path, {.body = std::move(body)}, cloud::wholeAnswer),
                         "Unable to generate labels.");
}

Json CloudPrintLabelService::getLabelListDetailPage(const std::string& listId, long long page, long long perPage) {
    const auto path = CloudQuery().number("page", page).number("per_page", perPage).appendTo(
        CloudPath("/print-labels/lists").segment(listId).str());
    return labelAnswerOf(_cloudApi->get<Json>(path, cloud::wholeAnswer), "Unable to load label list.");
}

Json CloudPrintLabelService::getLabelListDetail(const std::string& listId) {
    const std::string listKey = diagnosticId(listId);
    const std::string detail = "list=" + listKey;
    SupportLogger::action(kPrintLabelSource, "getLabelListDetail", detail);
    return logged("getLabelListDetail", detail, [&] {
        Json first = getLabelListDetailPage(listId, 1, kFirstPageSize);
        const Json meta = labelListMetaFromDetail(first);
        const long long total = model_values::readWholeNumber(meta, "total", 0);
        const long long pageSize = model_values::readWholeNumber(meta, "per_page", kFirstPageSize);
        const long long pages = pageSize >= 1 ? (total + pageSize - 1) / pageSize : 1;
        if (pages <= 1) {
            SupportLogger::log("CloudPrintLabelService: getLabelListDetail SUCCESS | list=" + listKey +
                               " items=" + std::to_string(total) + " pages=" + std::to_string(pages));
            return first;
        }
        std::vector<Json> items = labelListItemsFromDetail(first);
        // A server that claims endless pages is not followed past the cap, and a page without
        // items ends the fetch: the later ones cannot add any either.
        const long long lastPage = std::min(pages, kMaxPages);
        for (long long page = 2; page <= lastPage; ++page) {
            auto pageItems = labelListItemsFromDetail(getLabelListDetailPage(listId, page, pageSize));
            if (pageItems.empty()) break;
            items.insert(items.end(), std::make_move_iterator(pageItems.begin()),
                         std::make_move_iterator(pageItems.end()));
        }
        first["items"] = items;
        SupportLogger::log("CloudPrintLabelService: getLabelListDetail SUCCESS | list=" + listKey +
                           " items=" + std::to_string(items.size()) + " pages=" + std::to_string(pages));
        return first;
    });
}

std::vector<Json> CloudPrintLabelService::getPrinterCalibrationProfiles(const std::string& tenantId,
                                                                        const std::string& userId) {
    // The user is never sent: the server knows who is signed in.
    const std::string path = "/print-labels/printer-calibration-profiles" + cloud::tenantQuery(tenantId);
    const std::string detail = "tenant=" + tenantId + " user=" + diagnosticId(userId) + " path=" + path;
    SupportLogger::action(kPrintLabelSource, "getPrinterCalibrationProfiles", detail);
    return logged("getPrinterCalibrationProfiles", detail, [&] {
        const Json answer =
            labelAnswerOf(_cloudApi->get<Json>(path, cloud::wholeAnswer), "Unable to load label printer profiles.");
        std::vector<Json> profiles;
        if (const auto it = answer.find("profiles"); it != answer.end() && it->is_array()) {
            for (const auto& profile : *it) {
                if (profile.is_object()) profiles.push_back(profile);
            }
        }
        SupportLogger::log("CloudPrintLabelService: getPrinterCalibrationProfiles SUCCESS | count=" +
                           std::to_string(profiles.size()));
        return profiles;
    });
}

Json CloudPrintLabelService::getWorkspace(const std::string& tenantId) {
    const std::string path = "/print-labels" + cloud::tenantQuery(tenantId);
    const std::string detail = "tenant=" + tenantId + " path=" + path;
    SupportLogger::action(kPrintLabelSource, "getWorkspace", detail);
    return logged("getWorkspace", detail, [&] {
        return labelAnswerOf(_cloudApi->get<Json>(path, cloud::wholeAnswer), "Unable to load Print Label.");
    });
}

Json CloudPrintLabelService::processGenerationJob(const std::string& jobId, int limit) {
    Json body = Json::object();
    body["limit"] = limit;
    const auto path = CloudPath("/print-labels/jobs").segment(jobId).literal("/process").str();
    return memberOf(_cloudApi->post<Json>(path, {.body = std::move(body)}, cloud::wholeAnswer), "job",
                    "Unable to process label generation job.");
}

Json CloudPrintLabelService::refreshPreviewSampleData(const std::string& tenantId) {
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["fields"] = Json::array();
    return labelAnswerOf(_cloudApi->post<Json>("/print-labels/preview-sample-data/refresh", {.body = std::move(body)},
                                               cloud::wholeAnswer),
                         "Unable to refresh label preview data.");
}

Json CloudPrintLabelService::restoreTemplate(const std::string& templateId) {
    return memberOf(_cloudApi->post<Json>(templatePath(templateId, "/restore"), {}, cloud::wholeAnswer), "template",
                    "Unable to restore label template.");
}

Json CloudPrintLabelService::savePrinterCalibrationProfile(const Json& profile, const std::string& tenantId,
                                                           const std::string& userId) {
    const std::string user = diagnosticId(userId);
    const Json* id = profile.is_object() && profile.contains("id") ? &profile.at("id") : nullptr;
    SupportLogger::action(kPrintLabelSource, "savePrinterCalibrationProfile",
                          "tenant=" + tenantId + " user=" + user + " profile=" + diagnosticId(id ? *id : Json()));
    return logged("savePrinterCalibrationProfile", "tenant=" + tenantId + " user=" + user, [&] {
        // The server creates or updates by the profile's own "id".
        Json body = profile.is_object() ? profile : Json::object();
        body["tenant_id"] = tenantId;
        Json saved = memberOf(_cloudApi->post<Json>("/print-labels/printer-calibration-profiles",
                                                    {.body = std::move(body)}, cloud::wholeAnswer),
                              "profile", "Unable to save label printer profile.");
        SupportLogger::log("CloudPrintLabelService: savePrinterCalibrationProfile SUCCESS | profile=" +
                           model_values::readText(saved, "id"));
        return saved;
    });
}

Json CloudPrintLabelService::saveSettings(const Json& settings, const std::string& tenantId) {
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["settings"] = settings;
    return memberOf(_cloudApi->post<Json>("/print-labels/settings", {.body = std::move(body)}, cloud::wholeAnswer),
                    "settings", "Unable to save label settings.");
}

Json CloudPrintLabelService::saveTemplate(const Json& labelTemplate, const std::optional<std::string>& templateId,
                                          const std::string& tenantId) {
    constexpr const char* kFailure = "Unable to save label template.";
    Json body = labelTemplate.is_object() ? labelTemplate : Json::object();
    body["tenant_id"] = tenantId;
    // Starter templates are built in: saving one makes a new template.
    if (!templateId || templateId->empty() || templateId->starts_with("starter-")) {
        return memberOf(_cloudApi->post<Json>("/print-labels/templates", {.body = std::move(body)}, cloud::wholeAnswer),
                        "template", kFailure);
    }
    const auto path = CloudPath("/print-labels/templates").segment(*templateId).str();
    return memberOf(_cloudApi->put<Json>(path, body, cloud::wholeAnswer), "template", kFailure);
}

Json CloudPrintLabelService::setDefaultTemplate(const std::string& templateId, const std::string& tenantId) {
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    return memberOf(
        _cloudApi->post<Json>(templatePath(templateId, "/default"), {.body = std::move(body)}, cloud::wholeAnswer),
        "template", "Unable to set default label template.");
}

Json CloudPrintLabelService::updateLabelList(const std::string& listId, const std::string& name,
                                             const std::optional<std::string>& description) {
    Json body = Json::object();
    body["name"] = name;
    body["description"] = description ? Json(*description) : Json(nullptr);
    return memberOf(
        _cloudApi->put<Json>(CloudPath("/print-labels/lists").segment(listId).str(), body, cloud::wholeAnswer), "list",
        "Unable to update label list.");
}

}  // namespace shelvora
