#include "core/services/implementations/cloud/cloud_staff_account_service.h"

#include "core/api/secure_api_client.h"
#include "core/services/implementations/cloud/cloud_answer_member.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using cloud::CloudPath;
using cloud::CloudQuery;

struct StaffAccountFallback {
    static constexpr const char* load = "Unable to load staff accounts.";
    static constexpr const char* save = "Unable to save staff account.";
    static constexpr const char* remove = "Unable to delete staff account.";
    static constexpr const char* resetPassword = "Unable to reset password.";
};

std::string accountPath(const std::string& id) { return CloudPath("/staff-accounts").segment(id).str(); }

}  // namespace

CloudStaffAccountService::CloudStaffAccountService(std::shared_ptr<SecureApiClient> cloudApi)
    : _cloudApi(std::move(cloudApi)) {
    if (!_cloudApi) throw std::invalid_argument("CloudStaffAccountService needs the client");
}

StaffAccountListResult CloudStaffAccountService::getStaffAccounts(const std::string& tenantId) {
    const auto path = CloudQuery().nonBlank("tenant_id", tenantId).appendTo("/staff-accounts");
    const auto result = _cloudApi->get<StaffAccountListResult>(path, StaffAccountListResult::fromJson);
    return cloud::requireValue<CloudStaffAccountException>(result, StaffAccountFallback::load);
}

StaffAccount CloudStaffAccountService::createStaffAccount(const StaffAccountDraft& draft, const std::string& password) {
    return save("/staff-accounts", draft, password, std::nullopt);
}

StaffAccount CloudStaffAccountService::updateStaffAccount(const std::string& id, const StaffAccountDraft& draft) {
    // The form goes as a POST with a method override: multipart bodies travel only by POST.
    return save(accountPath(id), draft, std::nullopt, "PUT");
}

StaffAccount CloudStaffAccountService::save(const std::string& path, const StaffAccountDraft& draft,
                                            const std::optional<std::string>& password,
                                            const std::optional<std::string>& methodOverride) {
    if (draft.libraryIds.empty()) throw CloudStaffAccountException(kNoLibrary, std::nullopt, std::nullopt);
    SecureApiClient::FormFields fields = {
        {"tenant_id", draft.tenantId},
        {"staff_role_id", draft.staffRoleId},
        {"employee_id", draft.employeeId},
        {"name", draft.name},
        {"email", draft.email},
        {"dialing_code", draft.dialingCode},
        {"country", draft.country},
        {"country_iso", toLowerAscii(draft.countryIso)},
        {"phone", draft.phone},
        {"designation", draft.designation},
        {"date_of_joining", draft.dateOfJoining},
        {"status", draft.status},
    };
    if (password) fields.emplace_back("password", *password);
    if (methodOverride) fields.emplace_back("_method", *methodOverride);
    for (std::size_t i = 0; i < draft.libraryIds.size(); ++i) {
        fields.emplace_back("library_ids[" + std::to_string(i) + "]", draft.libraryIds[i]);
    }
    SecureApiClient::FormFiles files;
    if (draft.profileImagePath && !isBlank(*draft.profileImagePath))
        files.emplace_back("profile_image", *draft.profileImagePath);
    const auto result = _cloudApi->postMultipart<std::optional<StaffAccount>>(
        path, fields, files, cloud::objectMember<StaffAccount>("staff_account"));
    return cloud::requireValue<CloudStaffAccountException>(result, StaffAccountFallback::save);
}

void CloudStaffAccountService::deleteStaffAccount(const std::string& id) {
    cloud::requireOk<CloudStaffAccountException>(_cloudApi->del(accountPath(id)), StaffAccountFallback::remove);
}

StaffAccount CloudStaffAccountService::resetPassword(const std::string& id, const std::string& password) {
    Json body = Json::object();
    body["password"] = password;
    // The new password stays out of the support log.
    const auto result = _cloudApi->post<std::optional<StaffAccount>>(
        CloudPath(accountPath(id)).literal("/reset-password").str(), {.body = body, .logBody = false},
        cloud::objectMember<StaffAccount>("staff_account"));
    return cloud::requireValue<CloudStaffAccountException>(result, StaffAccountFallback::resetPassword);
}

}  // namespace shelvora
