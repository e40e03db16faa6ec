#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/library.h"
#include "core/models/staff_account.h"
#include "core/models/staff_role.h"
#include "core/services/country_service.h"
#include "core/services/interfaces/staff_account_service.h"

namespace shelvora::staff_accounts {

// Everything the staff account form edits, as typed (the checks and the signature trim).
struct StaffFormValues {
    bool adding = true;
    std::string name;
    std::string email;
    std::string employeeId;
    Country country;
    std::string phone;
    std::string designation;
    std::optional<std::string> dateOfJoining;  // "YYYY-MM-DD"
    std::optional<std::string> roleId;
    std::string status = "active";
    std::set<std::string> libraryIds;
    std::string password;  // adding only
    std::optional<std::string> profileImagePath;
    int avatarVersion = 0;
};

// The form's values when it opens: the account's (editing) or the defaults (adding) with
// `today` as the date of joining, the first role, and the main libraries (else the first).
StaffFormValues initialStaffFormValues(const std::optional<StaffAccount>& account, const std::vector<StaffRole>& roles,
                                       const std::vector<Library>& libraries, const Country& defaultCountry,
                                       const std::string& today);

// The fifteen values the form compares to offer Save, joined by the unit separator.
std::string staffFormSignature(const StaffFormValues& values);

// The checks of Save, in the order they run; the first that fails is answered.
enum class StaffFormProblem {
    None,
    NameRequired,
    EmailInvalid,
    NoRoles,
    RoleRequired,
    LibraryRequired,
    PhoneHasDialingCode,
    PasswordRequired,
    PasswordLength,
};
StaffFormProblem checkStaffForm(const StaffFormValues& values, bool rolesAvailable);

// One or more characters, "@", one or more, ".", one or more; no blank and a single "@".
bool isValidStaffEmail(std::string_view email);

// Whether a phone's digits begin with the dialing code's digits and go on beyond them.
bool phoneContainsDialingCode(std::string_view phone, std::string_view dialingCode);

// What the service saves from the form (trimmed, e-mail and ISO code lower-cased).
StaffAccountDraft staffDraftOf(const StaffFormValues& values, const std::string& tenantId);

// The stem of a new account's picture: "staff-" and a fresh UUID, so new accounts never share
// (and never delete) each other's pictures.
std::string newStaffImageStem();

// The picker's allowed days: from 1970-01-01 to 3,650 days after today ("YYYY-MM-DD").
std::string lastJoiningDate(const std::string& today);

}  // namespace shelvora::staff_accounts
