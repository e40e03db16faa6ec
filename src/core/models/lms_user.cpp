#include "core/models/lms_user.h"

#include "core/errors/errors.h"
#include "core/utils/json_text.h"

namespace shelvora {
namespace {

// True for true, 1 and "1".
bool readLmsUserFlag(const nlohmann::json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number_integer()) return it->get<long long>() == 1;
    return it->is_string() && it->get<std::string>() == "1";
}

std::optional<std::string> lmsUserFirstText(const nlohmann::json& map, const char* key, const char* fallbackKey) {
    if (auto text = jsonText(map, key)) return text;
    return jsonText(map, fallbackKey);
}

// A value that must be text when it is there at all.
std::optional<std::string> typedText(const nlohmann::json& map, const char* key, const char* owner) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw FormatError(std::string(owner) + " \"" + key + "\" must be text.");
    return it->get<std::string>();
}

// The object elements of a list that may be absent; other elements are skipped.
std::vector<nlohmann::json> objectsOf(const nlohmann::json& map, const char* key) {
    std::vector<nlohmann::json> objects;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return objects;
    if (!it->is_array()) throw FormatError(std::string("The user's \"") + key + "\" must be a list.");
    for (const auto& element : *it) {
        if (element.is_object()) objects.push_back(element);
    }
    return objects;
}

nlohmann::json lmsUserOrNull(const std::optional<std::string>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json();
}

}  // namespace

IdentityTag IdentityTag::fromJson(const nlohmann::json& map) {
    if (!map.is_object()) throw FormatError("An identity tag must be an object.");
    IdentityTag tag;
    tag.id = jsonText(map, "id");
    tag.type = typedText(map, "type", "An identity tag's").value_or("barcode");
    tag.value = typedText(map, "value", "An identity tag's").value_or("");
    tag.status = typedText(map, "status", "An identity tag's").value_or("active");
    return tag;
}

nlohmann::json IdentityTag::toJson() const {
    return {{"id", lmsUserOrNull(id)}, {"type", type}, {"value", value}, {"status", status}};
}

LmsUser LmsUser::fromJson(const nlohmann::json& map) {
    if (!map.is_object()) throw FormatError("A user must be an object.");
    LmsUser user;
    user.id = jsonText(map, "id");
    user.uuid = jsonText(map, "uuid");
    if (!user.uuid) user.uuid = user.id;
    user.name = typedText(map, "name", "The user's").value_or("");
    user.email = typedText(map, "email", "The user's");
    user.phone = typedText(map, "phone", "The user's");
    user.designation = typedText(map, "designation", "The user's");
    user.dialingCode = lmsUserFirstText(map, "dialing_code", "country_code");
    user.country = lmsUserFirstText(map, "country", "country_name");
    user.countryIso = lmsUserFirstText(map, "country_iso", "country_code_iso");
    user.address = jsonText(map, "address");
    user.profileImage = lmsUserFirstText(map, "profile_image_url", "profile_image");
    user.isSystemAdmin = readLmsUserFlag(map, "is_system_admin");
    user.mustChangePassword = readLmsUserFlag(map, "must_change_password");
    user.ownedTenants = objectsOf(map, "owned_tenants");
    for (const auto& access : objectsOf(map, "library_access")) {
        user.libraryAccess.push_back(LibraryAccess::fromJson(access));
    }
    user.staffAccounts = objectsOf(map, "staff_accounts");
    for (const auto& identity : objectsOf(map, "member_identities")) {
        user.identityTags.push_back(IdentityTag::fromJson(identity));
    }
    return user;
}

nlohmann::json LmsUser::toJson() const {
    nlohmann::json libraryAccessList = nlohmann::json::array();
    for (const auto& access : libraryAccess) libraryAccessList.push_back(access.toJson());
    nlohmann::json identities = nlohmann::json::array();
    for (const auto& tag : identityTags) identities.push_back(tag.toJson());
    return {
        {"id", lmsUserOrNull(id)},
        {"uuid", lmsUserOrNull(uuid)},
        {"name", name},
        {"email", lmsUserOrNull(email)},
        {"phone", lmsUserOrNull(phone)},
        {"designation", lmsUserOrNull(designation)},
        {"dialing_code", lmsUserOrNull(dialingCode)},
        {"country", lmsUserOrNull(country)},
        {"country_iso", lmsUserOrNull(countryIso)},
        {"address", lmsUserOrNull(address)},
        {"profile_image_url", lmsUserOrNull(profileImage)},
        {"is_system_admin", isSystemAdmin},
        {"must_change_password", mustChangePassword},
        {"owned_tenants", ownedTenants},
        {"library_access", libraryAccessList},
        {"staff_accounts", staffAccounts},
        {"member_identities", identities},
    };
}

}  // namespace shelvora
