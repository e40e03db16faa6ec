#include "core/services/implementations/cloud/cloud_public_page_service.h"

#include <stdexcept>

#include "core/api/secure_api_client.h"
#include "core/errors/errors.h"
#include "core/services/implementations/cloud/cloud_form_query.h"
#include "core/services/implementations/cloud/cloud_map_answer.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kPublicPageSource = "CloudPublicPageService";
constexpr const char* kPublicPageRequestFailed = "Public page request failed.";
constexpr const char* kPublicPageSaveDraft = "Unable to save the public page draft.";

Json body(const std::string& tenantId, const Json& content) {
    Json out = Json::object();
    out["tenant_id"] = tenantId;
    out["content"] = content;
    return out;
}

// The answer of `load` and `publish`, or a StateError that is also written to the support log.
Json requireLogged(const ServiceResult<Json>& result, const char* action) {
    if (result.success && result.data && result.data->is_object()) return *result.data;
    StateError error(cloud::failureMessage(result, kPublicPageRequestFailed));
    SupportLogger::error(kPublicPageSource, action, error.what());
    throw error;
}

}  // namespace

CloudPublicPageService::CloudPublicPageService(std::shared_ptr<SecureApiClient> cloudApi)
    : _cloudApi(std::move(cloudApi)) {
    if (!_cloudApi) throw std::invalid_argument("CloudPublicPageService needs the client");
}

Json CloudPublicPageService::load(const std::string& tenantId) {
    SupportLogger::action(kPublicPageSource, "load");
    const auto path = "/public-page" + cloud::formQuery({{"tenant_id", tenantId}});
    return requireLogged(_cloudApi->get<Json>(path, cloud::wholeAnswer), "load");
}

Json CloudPublicPageService::saveDraft(const std::string& tenantId, const Json& content) {
    SupportLogger::action(kPublicPageSource, "saveDraft");
    const auto result = _cloudApi->put<Json>("/public-page/draft", body(tenantId, content), cloud::wholeAnswer);
    if (!result.success || !result.data || !result.data->is_object()) {
        throw StateError(cloud::failureMessage(result, kPublicPageSaveDraft));
    }
    return *result.data;
}

Json CloudPublicPageService::publish(const std::string& tenantId, const Json& content) {
    SupportLogger::action(kPublicPageSource, "publish");
    return requireLogged(
        _cloudApi->post<Json>("/public-page/publish", {.body = body(tenantId, content)}, cloud::wholeAnswer),
        "publish");
}

}  // namespace shelvora
