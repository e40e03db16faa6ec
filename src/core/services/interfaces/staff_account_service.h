#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/models/staff_account.h"

namespace shelvora {

// What the staff account form saves (the password travels separately, on create only).
struct StaffAccountDraft {
    std::string tenantId;
    std::string staffRoleId;
    std::string employeeId;  // the form's "Staff ID"
    std::string name;
    std::string email;
    std::string dialingCode;
    std::string country;     // the country's name
    std::string countryIso;  // lower-cased when sent
    std::string phone;
    std::string designation;
    std::string dateOfJoining;  // "YYYY-MM-DD"
    std::string status;         // "active", "blocked" or "restricted"
    std::vector<std::string> libraryIds;
    std::optional<std::string> profileImagePath;  // a local image file
};

// Staff accounts with their roles, libraries and passwords. Failures throw the implementation's error.
class StaffAccountService {
public:
    virtual ~StaffAccountService() = default;

    virtual StaffAccountListResult getStaffAccounts(const std::string& tenantId) = 0;
    // An empty password is passed on as it is (the form sends one when none was typed).
    virtual StaffAccount createStaffAccount(const StaffAccountDraft& draft, const std::string& password) = 0;
    virtual StaffAccount updateStaffAccount(const std::string& id, const StaffAccountDraft& draft) = 0;
    virtual void deleteStaffAccount(const std::string& id) = 0;
    virtual StaffAccount resetPassword(const std::string& id, const std::string& password) = 0;
};

}  // namespace shelvora
