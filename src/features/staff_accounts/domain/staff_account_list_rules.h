#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/library.h"
#include "core/models/staff_account.h"
#include "core/models/staff_role.h"

namespace shelvora::staff_accounts {

// Oldest first by "created_at"; where either time is missing or unreadable, or both are equal,
// by name in lower case.
std::vector<StaffAccount> sortStaffAccounts(std::vector<StaffAccount> accounts);

// The search text (trimmed, folded) against name, e-mail and phone; the status filter ("all" or a
// status, compared in lower case so a stored "Blocked" is found as its pill reads); the role
// filter ("all" or a role id).
struct StaffAccountFilter {
    std::string search;
    std::string status = "all";
    std::string roleId = "all";
};
std::vector<StaffAccount> filterStaffAccounts(const std::vector<StaffAccount>& accounts,
                                              const StaffAccountFilter& filter);

// 104 when both designation and employee id are filled in, else 76.
int staffRowHeight(const StaffAccount& account);

// Active, and either unprotected or named exactly "Librarian".
bool isAssignableRole(const StaffRole& role);
std::vector<StaffRole> assignableRoles(const std::vector<StaffRole>& roles);

// The pill a status shows, by its lower-cased value; anything unknown reads as active.
enum class StaffStatusTone { Active, Restricted, Blocked };
StaffStatusTone staffStatusTone(std::string_view status);

// The account's library names joined by ", " (empty when it has none).
std::string staffLibraryNames(const StaffAccount& account);
// The dialing code and the trimmed phone joined by a blank, blank parts left out; empty when the
// phone is blank.
std::string staffPhoneLine(const StaffAccount& account);
// The upper-cased first letter of the name, "S" for an empty name.
std::string staffAvatarInitial(std::string_view name);
// The designation or employee id trimmed and upper-cased ("" when blank).
std::string staffUpperLine(const std::optional<std::string>& value);

// A saved account with what the answer may lack filled in from the page's lists: the given
// library ids (else the account's own), its libraries (else the page's libraries with those ids,
// in the page's order) and its role (else the first assignable role with the given or the
// account's role id).
StaffAccount withResolvedLookups(const StaffAccount& account, const std::vector<std::string>& libraryIds,
                                 const std::string& roleId, const std::vector<Library>& libraries,
                                 const std::vector<StaffRole>& roles);

// Replaces every entry with the account's id, or appends it when none has it.
void mergeStaffAccount(std::vector<StaffAccount>& accounts, const StaffAccount& account);

// The organization writes go to: the page's last loaded one, else the configured one, else
// "local-organization".
std::string staffWriteTenantId(const std::optional<std::string>& loaded, const std::optional<std::string>& configured);

// The load key: mode name, organization and active library, joined by "|".
std::string staffLoadKey(std::string_view mode, const std::optional<std::string>& tenantId,
                         const std::optional<std::string>& activeLibraryId);

}  // namespace shelvora::staff_accounts
