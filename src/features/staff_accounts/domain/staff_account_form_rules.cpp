#include "features/staff_accounts/domain/staff_account_form_rules.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/services/security_service.h"
#include "core/utils/text.h"
#include "features/auth/domain/login_rules.h"

namespace shelvora::staff_accounts {

namespace {

std::string staffDigitsOf(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    return digits;
}

bool staffHasBlank(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    });
}

}  // namespace

StaffFormValues initialStaffFormValues(const std::optional<StaffAccount>& account, const std::vector<StaffRole>& roles,
                                       const std::vector<Library>& libraries, const Country& defaultCountry,
                                       const std::string& today) {
    StaffFormValues values;
    values.adding = !account;
    if (account) {
        values.country = CountryService::getByCodeOrDialingCode(account->dialingCode, account->countryIso, account->country);
        values.name = account->name;
        values.email = account->email;
        values.employeeId = account->employeeId.value_or("");
        values.phone = account->phone.value_or("");
        values.designation = account->designation.value_or("");
        values.dateOfJoining = account->dateOfJoining && !isBlank(*account->dateOfJoining)
                                   ? account->dateOfJoining
                                   : std::optional<std::string>(today);
        values.roleId = account->staffRoleId;
        values.status = account->status;
        values.libraryIds = {account->libraryIds.begin(), account->libraryIds.end()};
        if (account->profileImage && !account->profileImage->empty() && !account->profileImage->starts_with("http")) {
            values.profileImagePath = account->profileImage;
        }
    } else {
        values.country = defaultCountry;
        values.dateOfJoining = today;
        if (!roles.empty()) values.roleId = roles.front().id;
        for (const auto& library : libraries) {
            if (library.isMain) values.libraryIds.insert(library.id);
        }
    }
    if (values.libraryIds.empty() && !libraries.empty()) values.libraryIds.insert(libraries.front().id);
    return values;
}

std::string staffFormSignature(const StaffFormValues& values) {
    const char separator = '\x1f';
    std::string libraries;
    for (const auto& id : values.libraryIds) {  // a std::set keeps them sorted
        if (!libraries.empty()) libraries += "|";
        libraries += id;
    }
    const std::vector<std::string> parts{
        trim(values.name),
        toLowerUnicode(trim(values.email)),
        trim(values.employeeId),
        trim(values.country.name),
        trim(values.country.isoCode()),
        trim(values.country.dialingCode),
        trim(values.phone),
        trim(values.designation),
        values.dateOfJoining.value_or(""),
        values.roleId.value_or(""),
        values.status,
        libraries,
        values.adding ? values.password : std::string(),
        values.profileImagePath.value_or(""),
        std::to_string(values.avatarVersion),
    };
    std::string signature;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) signature.push_back(separator);
        signature += parts[i];
    }
    return signature;
}

StaffFormProblem checkStaffForm(const StaffFormValues& values, bool rolesAvailable) {
    if (trim(values.name).empty()) return StaffFormProblem::NameRequired;
    if (!isValidStaffEmail(toLowerUnicode(trim(values.email)))) return StaffFormProblem::EmailInvalid;
    if (!rolesAvailable) return StaffFormProblem::NoRoles;
    if (!values.roleId || values.roleId->empty()) return StaffFormProblem::RoleRequired;
    if (values.libraryIds.empty()) return StaffFormProblem::LibraryRequired;
    if (phoneContainsDialingCode(values.phone, values.country.dialingCode)) return StaffFormProblem::PhoneHasDialingCode;
    if (values.adding) {
        if (values.password.empty()) return StaffFormProblem::PasswordRequired;
        if (!passwordLengthAccepted(values.password)) return StaffFormProblem::PasswordLength;
    }
    return StaffFormProblem::None;
}

bool isValidStaffEmail(std::string_view email) {
    if (staffHasBlank(email)) return false;
    const auto at = email.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    if (email.find('@', at + 1) != std::string_view::npos) return false;
    const std::string_view domain = email.substr(at + 1);
    // A point with at least one character on each side of it, somewhere after the "@".
    for (std::size_t dot = domain.find('.', 1); dot != std::string_view::npos; dot = domain.find('.', dot + 1)) {
        if (dot + 1 < domain.size()) return true;
    }
    return false;
}

bool phoneContainsDialingCode(std::string_view phone, std::string_view dialingCode) {
    const std::string phoneDigits = staffDigitsOf(phone);
    if (phoneDigits.empty()) return false;
    const std::string codeDigits = staffDigitsOf(dialingCode);
    return !codeDigits.empty() && phoneDigits.size() > codeDigits.size() && phoneDigits.starts_with(codeDigits);
}

StaffAccountDraft staffDraftOf(const StaffFormValues& values, const std::string& tenantId) {
    StaffAccountDraft draft;
    draft.tenantId = tenantId;
    draft.staffRoleId = values.roleId.value_or("");
    draft.employeeId = trim(values.employeeId);
    draft.name = trim(values.name);
    draft.email = toLowerUnicode(trim(values.email));
    draft.dialingCode = values.country.dialingCode;
    draft.country = values.country.name;
    draft.countryIso = toLowerAscii(values.country.isoCode());
    draft.phone = trim(values.phone);
    draft.designation = trim(values.designation);
    draft.dateOfJoining = trim(values.dateOfJoining.value_or(""));
    draft.status = values.status;
    draft.libraryIds = {values.libraryIds.begin(), values.libraryIds.end()};
    draft.profileImagePath = values.profileImagePath;
    return draft;
}

std::string newStaffImageStem() { return "staff-" + SecurityService::generateUuidV7(); }

std::string lastJoiningDate(const std::string& today) {
    int year = 0, month = 0, day = 0;
    if (std::sscanf(today.c_str(), "%d-%d-%d", &year, &month, &day) != 3) return today;
    using namespace std::chrono;
    const year_month_day start{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                               std::chrono::day(static_cast<unsigned>(day))};
    if (!start.ok()) return today;
    const year_month_day last{sys_days(start) + days(3650)};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(last.year()), static_cast<unsigned>(last.month()),
                  static_cast<unsigned>(last.day()));
    return text;
}

}  // namespace shelvora::staff_accounts
