#include "core/services/implementations/cloud/cloud_pending_registration_service.h"

#include <stdexcept>

#include "core/api/secure_api_client.h"
#include "core/services/implementations/cloud/cloud_form_query.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using cloud::CloudPath;

constexpr const char* kRegistrationLoad = "Unable to load pending registration requests.";
constexpr const char* kRegistrationApprove = "Unable to approve pending registration request.";
constexpr const char* kRegistrationReject = "Unable to reject pending registration request.";
constexpr const char* kRegistrationLoadSettings = "Unable to load OPAC settings.";
constexpr const char* kRegistrationSaveSettings = "Unable to save pending registration settings.";

template <typename T>
T requireRegistrationData(ServiceResult<T> result, const char* fallback) {
    return cloud::requireData<CloudPendingRegistrationException>(std::move(result), fallback);
}

template <typename T>
void requireRegistrationSuccess(const ServiceResult<T>& result, const char* fallback) {
    cloud::requireSuccess<CloudPendingRegistrationException>(result, fallback);
}

Json settingsOf(const Json& answer) {
    const auto it = answer.is_object() ? answer.find("settings") : answer.end();
    return normalizePendingRegistrationSettings(it != answer.end() ? *it : Json());
}

// The registration id is one encoded path segment, so no id can reach another resource.
std::string registrationPath(const std::string& id, const char* action) {
    return CloudPath("/pending-registrations").segment(id).literal(action).str();
}

}  // namespace

CloudPendingRegistrationService::CloudPendingRegistrationService(std::shared_ptr<SecureApiClient> cloudApi)
    : _cloudApi(std::move(cloudApi)) {
    if (!_cloudApi) throw std::invalid_argument("CloudPendingRegistrationService needs the client");
}

PendingRegistrationListResult CloudPendingRegistrationService::getPendingRegistrations(const std::string& search,
                                                                                       const std::string& tenantId) {
    const auto path = "/pending-registrations" + cloud::formQuery({{"tenant_id", tenantId}, {"search", search}});
    return requireRegistrationData(
        _cloudApi->get<PendingRegistrationListResult>(path, PendingRegistrationListResult::fromJson),
        kRegistrationLoad);
}

void CloudPendingRegistrationService::approve(const std::string& registrationId, const Json& approval) {
    // The server takes the organization from the session: no "tenant_id" here.
    requireRegistrationSuccess(_cloudApi->post(registrationPath(registrationId, "/approve"), {.body = approval}),
                               kRegistrationApprove);
}

void CloudPendingRegistrationService::reject(const std::string& registrationId, const std::string& reason) {
    Json body = Json::object();
    body["reason"] = reason;
    requireRegistrationSuccess(_cloudApi->post(registrationPath(registrationId, "/reject"), {.body = std::move(body)}),
                               kRegistrationReject);
}

Json CloudPendingRegistrationService::getSettings(const std::string& tenantId) {
    const auto path = "/opac/settings" + cloud::formQuery({{"tenant_id", tenantId}});
    return requireRegistrationData(_cloudApi->get<Json>(path, settingsOf), kRegistrationLoadSettings);
}

Json CloudPendingRegistrationService::saveSettings(const Json& settings, const std::string& tenantId) {
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["settings"] = settings;
    return requireRegistrationData(_cloudApi->post<Json>("/opac/settings", {.body = std::move(body)}, settingsOf),
                                   kRegistrationSaveSettings);
}

}  // namespace shelvora
