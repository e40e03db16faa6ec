#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"
#include "core/models/staff_role.h"

namespace shelvora {

// A staff member who signs in: role, libraries and contact details.
struct StaffAccount {
    std::string id;
    std::string tenantId;
    std::string userId;  // the sign-in user behind the account
    std::string staffRoleId;
    std::optional<std::string> employeeId;
    std::string name;
    std::string email;
    std::optional<std::string> dialingCode;
    std::optional<std::string> country;
    std::optional<std::string> countryIso;
    std::optional<std::string> phone;
    std::optional<std::string> profileImage;  // a URL in cloud mode, a local path in local mode
    std::optional<std::string> designation;
    std::optional<std::string> dateOfJoining;  // "YYYY-MM-DD"
    std::string status = "active";             // "active", "blocked" or "restricted"
    std::vector<std::string> libraryIds;
    std::vector<Library> libraries;
    std::optional<StaffRole> role;
    std::optional<std::string> firstLoginAt;
    std::optional<std::string> lastLoginAt;
    bool mustChangePassword = false;
    bool canDelete = false;
    std::optional<std::string> createdAt;
    std::optional<std::string> updatedAt;

    // Throws FormatError when "library_ids" or "libraries" is present and not a list.
    static StaffAccount fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const;

    // This account with its libraries, library ids or role filled in from lists the caller holds.
    StaffAccount copyWith(std::optional<std::vector<Library>> newLibraries,
                          std::optional<std::vector<std::string>> newLibraryIds = std::nullopt,
                          std::optional<StaffRole> newRole = std::nullopt) const;

    bool operator==(const StaffAccount&) const = default;
};

// The staff page's data: accounts with the roles and libraries to pick from.
struct StaffAccountListResult {
    std::vector<StaffAccount> staffAccounts;
    std::vector<StaffRole> roles;
    std::vector<Library> libraries;

    // Throws FormatError when a list member is present and not a list; non-object elements are skipped.
    static StaffAccountListResult fromJson(const nlohmann::ordered_json& map);
};

}  // namespace shelvora
