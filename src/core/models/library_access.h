#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// The signed-in user's access to one library, as the sign-in answer (cloud) or the login context
// (local) describes it.
struct LibraryAccess {
    // The nested library object as received, when there was one.
    std::optional<nlohmann::json> library;
    std::string libraryId;                 // "" when neither the access nor its library names one
    std::optional<std::string> tenantId;
    std::optional<std::string> staffAccountId;
    std::optional<std::string> staffRoleId;
    std::optional<std::string> staffStatus;  // "active", "blocked" or "restricted" in practice
    bool staffRoleActive = true;
    bool mustChangePassword = false;
    std::vector<std::string> permissions;
    std::string role = "member";
    nlohmann::json metadata = nlohmann::json::object();

    // Throws FormatError when "permissions" is present and not a list.
    static LibraryAccess fromJson(const nlohmann::json& map);
    nlohmann::json toJson() const;

    bool operator==(const LibraryAccess&) const = default;
};

}  // namespace shelvora
