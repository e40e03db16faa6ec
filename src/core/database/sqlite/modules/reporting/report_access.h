#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

// Who may view, export or save which module's reports, on which libraries, in local mode. The
// checks read the store directly (users, the organization's active staff accounts and roles, the
// user's library assignments and the organization's libraries), because they also answer for
// people other than the signed-in one: the owner and the recipients of a scheduled report.
// Refusals are StateErrors carrying the sentence the screens show.
namespace shelvora::ReportAccess {

inline constexpr std::string_view kModuleNotFound = "Report module not found.";
inline constexpr std::string_view kPermissionDenied = "You do not have permission to use this report.";
inline constexpr std::string_view kLibrariesNotPermitted = "The requested report libraries are not permitted.";
// The most libraries one report may name explicitly.
inline constexpr std::size_t kMaxExplicitLibraries = 100;

// Whether the users row of the id (its uuid, or its integer id written as text) carries the
// system-administrator flag 1 or the role "admin" or "owner" in any letter case.
bool isLocalReportAdministrator(sqlite::Connection& db, const std::string& userId);

// The key a staff role must hold for the module and action ("view", "export" or "save"); none for
// a module outside the eight report modules. Accounts reports also need "accounts.view".
std::optional<std::string> requiredReportPermission(std::string_view module, std::string_view action);

// Passes for an administrator or a user with an active staff account in the organization whose
// active role grants the module's key; a module outside the eight is refused even for an
// administrator. A role whose permission text is not JSON ends the check with FormatError.
void assertLocalReportPermission(sqlite::Connection& db, const std::string& tenantId, const std::string& userId,
                                 std::string_view module, std::string_view action);

// The organization's libraries the user may report on: all of them for an administrator, else
// those among the user's assignments. With a library named: that one when allowed, else none.
std::vector<std::string> allowedReportLibraries(sqlite::Connection& db, const std::string& tenantId,
                                                const std::string& userId,
                                                const std::optional<std::string>& libraryId = std::nullopt);

// The requested list unchanged when it is a non-empty list of at most 100 distinct, non-blank texts
// that are all allowed; otherwise refused.
std::vector<std::string> exactLocalReportLibraries(const nlohmann::ordered_json& libraryIds,
                                                   const std::vector<std::string>& allowed);

}  // namespace shelvora::ReportAccess
