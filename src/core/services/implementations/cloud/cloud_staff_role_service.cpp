#include "core/services/implementations/cloud/cloud_staff_role_service.h"

#include "core/api/secure_api_client.h"
#include "core/services/implementations/cloud/cloud_answer_member.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using cloud::CloudPath;
using cloud::CloudQuery;

struct StaffRoleFallback {
    static constexpr const char* load = "Unable to load staff roles.";
    static constexpr const char* create = "Unable to create staff role.";
    static constexpr const char* update = "Unable to update staff role.";
    static constexpr const char* remove = "Unable to delete staff role.";
};

Json roleBody(const StaffRoleDraft& draft) {
    Json body = Json::object();
    body["tenant_id"] = draft.tenantId;
    body["name"] = draft.name;
    body["description"] = draft.description ? Json(*draft.description) : Json(nullptr);
    body["permissions"] = draft.permissions;
    body["is_active"] = draft.isActive;
    return body;
}

std::string rolePath(const std::string& id) { return CloudPath("/staff-roles").segment(id).str(); }

}  // namespace

CloudStaffRoleService::CloudStaffRoleService(std::shared_ptr<SecureApiClient> cloudApi)
    : _cloudApi(std::move(cloudApi)) {
    if (!_cloudApi) throw std::invalid_argument("CloudStaffRoleService needs the client");
}

StaffRoleListResult CloudStaffRoleService::getStaffRoles(const std::string& tenantId) {
    const auto path = CloudQuery().nonBlank("tenant_id", tenantId).appendTo("/staff-roles");
    const auto result = _cloudApi->get<StaffRoleListResult>(path, StaffRoleListResult::fromJson);
    return cloud::requireValue<CloudStaffRoleException>(result, StaffRoleFallback::load);
}

StaffRole CloudStaffRoleService::createStaffRole(const StaffRoleDraft& draft) {
    const auto result = _cloudApi->post<std::optional<StaffRole>>("/staff-roles", {.body = roleBody(draft)},
                                                                  cloud::objectMember<StaffRole>("role"));
    return cloud::requireValue<CloudStaffRoleException>(result, StaffRoleFallback::create);
}

StaffRole CloudStaffRoleService::updateStaffRole(const std::string& id, const StaffRoleDraft& draft) {
    const auto result =
        _cloudApi->put<std::optional<StaffRole>>(rolePath(id), roleBody(draft), cloud::objectMember<StaffRole>("role"));
    return cloud::requireValue<CloudStaffRoleException>(result, StaffRoleFallback::update);
}

void CloudStaffRoleService::deleteStaffRole(const std::string& id) {
    cloud::requireOk<CloudStaffRoleException>(_cloudApi->del(rolePath(id)), StaffRoleFallback::remove);
}

}  // namespace shelvora
