#pragma once

#include "core/errors/errors.h"
#include "core/services/interfaces/library_service.h"
#include "core/services/interfaces/staff_account_service.h"
#include "core/services/interfaces/staff_role_service.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

// Local stand-ins for the library and staff services until their local implementations exist:
// every operation refuses with one plain sentence, so a screen shows why instead of failing silently.
inline constexpr const char* kLocalServiceUnavailable = "This action is not available in local mode yet.";

class UnavailableLibraryService final : public LibraryService {
public:
    std::vector<Tenant> getTenants() override { refuse(); }
    std::vector<Library> getLibraries(const std::string&, const std::optional<std::string>&,
                                      const std::optional<std::string>&) override {
        refuse();
    }
    Library createLibrary(const std::string&, const std::string&, const std::string&, const nlohmann::ordered_json&,
                          const std::optional<std::string>&) override {
        refuse();
    }
    Library updateLibrary(const std::string&, const std::string&, const std::string&, const std::string&,
                          const nlohmann::ordered_json&, const std::optional<std::string>&, bool) override {
        refuse();
    }
    void deleteLibrary(const std::string&) override { refuse(); }
    std::optional<OrganizationSettings> getOrganizationSettings(const std::optional<std::string>&) override {
        refuse();
    }
    OrganizationSettings updateOrganizationSettings(const OrganizationSettings&,
                                                    const std::optional<std::string>&) override {
        refuse();
    }
    SubdomainCheckResult checkSubdomain(const std::string&, const std::optional<std::string>&) override { refuse(); }
    LibraryDnaProfile getLibraryDna(const std::string&) override { refuse(); }
    LibraryDnaProfile saveLibraryDna(const std::string&, const nlohmann::ordered_json&, long long,
                                     const std::string&) override {
        refuse();
    }

private:
    [[noreturn]] static void refuse() { throw refusalError(RefusalCode::local_mode_unavailable); }
};

class UnavailableStaffRoleService final : public StaffRoleService {
public:
    StaffRoleListResult getStaffRoles(const std::string&) override { refuse(); }
    StaffRole createStaffRole(const StaffRoleDraft&) override { refuse(); }
    StaffRole updateStaffRole(const std::string&, const StaffRoleDraft&) override { refuse(); }
    void deleteStaffRole(const std::string&) override { refuse(); }

private:
    [[noreturn]] static void refuse() { throw refusalError(RefusalCode::local_mode_unavailable); }
};

class UnavailableStaffAccountService final : public StaffAccountService {
public:
    StaffAccountListResult getStaffAccounts(const std::string&) override { refuse(); }
    StaffAccount createStaffAccount(const StaffAccountDraft&, const std::string&) override { refuse(); }
    StaffAccount updateStaffAccount(const std::string&, const StaffAccountDraft&) override { refuse(); }
    void deleteStaffAccount(const std::string&) override { refuse(); }
    StaffAccount resetPassword(const std::string&, const std::string&) override { refuse(); }

private:
    [[noreturn]] static void refuse() { throw refusalError(RefusalCode::local_mode_unavailable); }
};

}  // namespace shelvora
