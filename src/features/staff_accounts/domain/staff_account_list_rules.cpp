#include "features/staff_accounts/domain/staff_account_list_rules.h"

#include <algorithm>

#include "core/utils/date_formatter.h"
#include "core/utils/text.h"

namespace shelvora::staff_accounts {

namespace {

std::optional<SystemTime> staffCreatedInstant(const StaffAccount& account) {
    if (!account.createdAt) return std::nullopt;
    const auto reading = DateFormatter::readIsoTimestamp(trim(*account.createdAt));
    if (!reading) return std::nullopt;
    return reading->instant;
}

bool staffContainsFolded(const std::string& haystack, const std::string& needle) {
    return toLowerUnicode(haystack).find(needle) != std::string::npos;
}

}  // namespace

std::vector<StaffAccount> sortStaffAccounts(std::vector<StaffAccount> accounts) {
    struct Keyed {
        std::optional<SystemTime> created;
        std::string name;
        StaffAccount* account;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(accounts.size());
    for (auto& account : accounts) keyed.push_back({staffCreatedInstant(account), toLowerUnicode(account.name), &account});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.created && b.created && *a.created != *b.created) return *a.created < *b.created;
        return a.name < b.name;
    });
    std::vector<StaffAccount> sorted;
    sorted.reserve(accounts.size());
    for (const auto& entry : keyed) sorted.push_back(std::move(*entry.account));
    return sorted;
}

std::vector<StaffAccount> filterStaffAccounts(const std::vector<StaffAccount>& accounts,
                                              const StaffAccountFilter& filter) {
    const std::string query = toLowerUnicode(trim(filter.search));
    const std::string status = toLowerAscii(filter.status);
    std::vector<StaffAccount> passed;
    for (const auto& account : accounts) {
        if (!query.empty() && !staffContainsFolded(account.name, query) && !staffContainsFolded(account.email, query) &&
            !staffContainsFolded(account.phone.value_or(""), query)) {
            continue;
        }
        if (status != "all" && toLowerAscii(trim(account.status)) != status) continue;
        if (filter.roleId != "all" && account.staffRoleId != filter.roleId) continue;
        passed.push_back(account);
    }
    return passed;
}

int staffRowHeight(const StaffAccount& account) {
    const bool designation = account.designation && !isBlank(*account.designation);
    const bool employeeId = account.employeeId && !isBlank(*account.employeeId);
    return designation && employeeId ? 104 : 76;
}

bool isAssignableRole(const StaffRole& role) { return role.isActive && (!role.isProtected || role.name == "Librarian"); }

std::vector<StaffRole> assignableRoles(const std::vector<StaffRole>& roles) {
    std::vector<StaffRole> kept;
    for (const auto& role : roles) {
        if (isAssignableRole(role)) kept.push_back(role);
    }
    return kept;
}

StaffStatusTone staffStatusTone(std::string_view status) {
    const std::string lower = toLowerAscii(status);
    if (lower == "blocked") return StaffStatusTone::Blocked;
    if (lower == "restricted") return StaffStatusTone::Restricted;
    return StaffStatusTone::Active;
}

std::string staffLibraryNames(const StaffAccount& account) {
    std::string names;
    for (const auto& library : account.libraries) {
        if (!names.empty()) names += ", ";
        names += library.name;
    }
    return names;
}

std::string staffPhoneLine(const StaffAccount& account) {
    const std::string phone = trim(account.phone.value_or(""));
    if (phone.empty()) return {};
    const std::string code = trim(account.dialingCode.value_or(""));
    return code.empty() ? phone : code + " " + phone;
}

std::string staffAvatarInitial(std::string_view name) {
    const std::string trimmed = trim(name);
    if (trimmed.empty()) return "S";
    // The first code point, whatever its length in bytes.
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(trimmed[0]);
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    return toUpperUnicode(trimmed.substr(0, std::min(length, trimmed.size())));
}

std::string staffUpperLine(const std::optional<std::string>& value) {
    if (!value) return {};
    return toUpperUnicode(trim(*value));
}

StaffAccount withResolvedLookups(const StaffAccount& account, const std::vector<std::string>& libraryIds,
                                 const std::string& roleId, const std::vector<Library>& libraries,
                                 const std::vector<StaffRole>& roles) {
    const std::vector<std::string> ids = libraryIds.empty() ? account.libraryIds : libraryIds;
    std::vector<Library> resolvedLibraries = account.libraries;
    if (resolvedLibraries.empty()) {
        for (const auto& library : libraries) {
            if (std::find(ids.begin(), ids.end(), library.id) != ids.end()) resolvedLibraries.push_back(library);
        }
    }
    std::optional<StaffRole> role = account.role;
    if (!role) {
        for (const auto& candidate : roles) {
            if (candidate.id == roleId || candidate.id == account.staffRoleId) {
                role = candidate;
                break;
            }
        }
    }
    StaffAccount resolved = account;
    resolved.libraries = std::move(resolvedLibraries);
    resolved.libraryIds = ids;
    resolved.role = std::move(role);
    return resolved;
}

void mergeStaffAccount(std::vector<StaffAccount>& accounts, const StaffAccount& account) {
    bool replaced = false;
    for (auto& entry : accounts) {
        if (entry.id != account.id) continue;
        entry = account;
        replaced = true;
    }
    if (!replaced) accounts.push_back(account);
}

std::string staffWriteTenantId(const std::optional<std::string>& loaded, const std::optional<std::string>& configured) {
    if (loaded && !loaded->empty()) return *loaded;
    if (configured && !configured->empty()) return *configured;
    return "local-organization";
}

std::string staffLoadKey(std::string_view mode, const std::optional<std::string>& tenantId,
                         const std::optional<std::string>& activeLibraryId) {
    return std::string(mode) + "|" + tenantId.value_or("") + "|" + activeLibraryId.value_or("");
}

}  // namespace shelvora::staff_accounts
