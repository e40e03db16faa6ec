#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library_access.h"

namespace shelvora {

// One identity of a user, such as a barcode.
struct IdentityTag {
    std::optional<std::string> id;
    std::string type = "barcode";
    std::string value;
    std::string status = "active";

    // Throws FormatError when "type", "value" or "status" is present and not text.
    static IdentityTag fromJson(const nlohmann::json& map);
    nlohmann::json toJson() const;

    bool operator==(const IdentityTag&) const = default;
};

// The signed-in user as both sign-in services return it: the "user" object of the cloud's
// answers, or the login context of the local store.
struct LmsUser {
    std::optional<std::string> id;
    std::optional<std::string> uuid;  // "uuid", else the id
    std::string name;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<std::string> designation;
    std::optional<std::string> dialingCode;
    std::optional<std::string> country;
    std::optional<std::string> countryIso;
    std::optional<std::string> address;
    std::optional<std::string> profileImage;  // a URL or a file path
    bool isSystemAdmin = false;
    bool mustChangePassword = false;
    // The organization objects the user owns, as received.
    std::vector<nlohmann::json> ownedTenants;
    std::vector<LibraryAccess> libraryAccess;
    // The user's staff account objects, as received.
    std::vector<nlohmann::json> staffAccounts;
    std::vector<IdentityTag> identityTags;

    // Throws FormatError for a value of the wrong type: "name", "email", "phone" or
    // "designation" that is not text, or a list key that holds something other than a list.
    static LmsUser fromJson(const nlohmann::json& map);
    nlohmann::json toJson() const;

    bool operator==(const LmsUser&) const = default;
};

}  // namespace shelvora
