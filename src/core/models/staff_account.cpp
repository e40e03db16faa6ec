#include "core/models/staff_account.h"

#include "core/errors/errors.h"
#include "core/models/ordered_json_text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

// map[key] as a list: absent or null gives nothing, any other non-list is malformed.
const Json* listMember(const Json& map, const char* key, const char* owner) {
    if (!map.is_object()) return nullptr;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return nullptr;
    if (!it->is_array()) throw FormatError(std::string("The ") + owner + "'s \"" + key + "\" must be a list.");
    return &*it;
}

template <typename Model>
std::vector<Model> readObjects(const Json& map, const char* key, const char* owner) {
    std::vector<Model> models;
    if (const Json* list = listMember(map, key, owner)) {
        for (const auto& element : *list) {
            if (element.is_object()) models.push_back(Model::fromJson(element));
        }
    }
    return models;
}

Json optionalText(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

}  // namespace

StaffAccount StaffAccount::fromJson(const Json& map) {
    StaffAccount account;
    account.id = orderedJsonText(map, "id").value_or("");
    account.tenantId = orderedJsonText(map, "tenant_id").value_or("");
    account.userId = orderedJsonText(map, "user_id").value_or("");
    account.staffRoleId = orderedJsonText(map, "staff_role_id").value_or("");
    account.employeeId = orderedJsonText(map, "employee_id");
    account.name = orderedJsonText(map, "name").value_or("");
    account.email = orderedJsonText(map, "email").value_or("");
    account.dialingCode = orderedJsonText(map, "dialing_code");
    account.country = orderedJsonText(map, "country");
    account.countryIso = orderedJsonText(map, "country_iso");
    account.phone = orderedJsonText(map, "phone");
    account.profileImage = orderedJsonText(map, "profile_image_url", "profile_image");
    account.designation = orderedJsonText(map, "designation");
    account.dateOfJoining = orderedJsonText(map, "date_of_joining");
    account.status = orderedJsonText(map, "status").value_or("active");
    if (const Json* ids = listMember(map, "library_ids", "staff account")) {
        for (const auto& element : *ids) account.libraryIds.push_back(orderedJsonText(element).value_or(""));
    }
    account.libraries = readObjects<Library>(map, "libraries", "staff account");
    if (map.is_object()) {
        if (const auto role = map.find("role"); role != map.end() && role->is_object()) {
            account.role = StaffRole::fromJson(*role);
        }
    }
    account.firstLoginAt = orderedJsonText(map, "first_login_at");
    account.lastLoginAt = orderedJsonText(map, "last_login_at");
    account.mustChangePassword = orderedJsonFlag(map, "must_change_password");
    // Only the server's grant: unlike a library, an account has no counts to derive it from.
    account.canDelete = orderedJsonFlag(map, "can_delete");
    account.createdAt = orderedJsonText(map, "created_at");
    account.updatedAt = orderedJsonText(map, "updated_at");
    return account;
}

Json StaffAccount::toJson() const {
    Json out = Json::object();
    out["id"] = id;
    out["tenant_id"] = tenantId;
    out["user_id"] = userId;
    out["staff_role_id"] = staffRoleId;
    out["employee_id"] = optionalText(employeeId);
    out["name"] = name;
    out["email"] = email;
    out["dialing_code"] = optionalText(dialingCode);
    out["country"] = optionalText(country);
    out["country_iso"] = optionalText(countryIso);
    out["phone"] = optionalText(phone);
    out["profile_image"] = optionalText(profileImage);
    out["designation"] = optionalText(designation);
    out["date_of_joining"] = optionalText(dateOfJoining);
    out["status"] = status;
    out["library_ids"] = libraryIds;
    out["libraries"] = Json::array();
    for (const auto& library : libraries) out["libraries"].push_back(library.toJson());
    out["role"] = role ? role->toJson() : Json(nullptr);
    out["first_login_at"] = optionalText(firstLoginAt);
    out["last_login_at"] = optionalText(lastLoginAt);
    out["must_change_password"] = mustChangePassword;
    out["can_delete"] = canDelete;
    out["created_at"] = optionalText(createdAt);
    out["updated_at"] = optionalText(updatedAt);
    return out;
}

StaffAccount StaffAccount::copyWith(std::optional<std::vector<Library>> newLibraries,
                                    std::optional<std::vector<std::string>> newLibraryIds,
                                    std::optional<StaffRole> newRole) const {
    StaffAccount copy = *this;
    if (newLibraries) copy.libraries = std::move(*newLibraries);
    if (newLibraryIds) copy.libraryIds = std::move(*newLibraryIds);
    if (newRole) copy.role = std::move(*newRole);
    return copy;
}

StaffAccountListResult StaffAccountListResult::fromJson(const Json& map) {
    StaffAccountListResult result;
    result.staffAccounts = readObjects<StaffAccount>(map, "staff_accounts", "staff answer");
    result.roles = readObjects<StaffRole>(map, "roles", "staff answer");
    result.libraries = readObjects<Library>(map, "libraries", "staff answer");
    return result;
}

}  // namespace shelvora
