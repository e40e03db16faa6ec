#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "core/services/interfaces/staff_account_service.h"

namespace shelvora {

class SqliteDatabase;

// Staff accounts of local mode over the local store's account module, which checks the actor's
// permissions and library access and refuses to manage an account whose role holds keys the
// actor lacks. On top of that, nobody changes the role of their own account. Refusals are thrown
// as StateError with the sentence the page shows.
class SqliteStaffAccountService final : public StaffAccountService {
public:
    // Removes a staff member's stored picture; true when a file was deleted.
    using ProfileImageDeleter = std::function<bool(const std::filesystem::path&)>;

    static constexpr const char* kNoLibrary = "Select at least one library.";
    static constexpr const char* kOwnRole = "You cannot change the role of your own account.";

    SqliteStaffAccountService(SqliteDatabase& database, ProfileImageDeleter deleteProfileImage);

    StaffAccountListResult getStaffAccounts(const std::string& tenantId) override;
    StaffAccount createStaffAccount(const StaffAccountDraft& draft, const std::string& password) override;
    StaffAccount updateStaffAccount(const std::string& id, const StaffAccountDraft& draft) override;
    void deleteStaffAccount(const std::string& id) override;
    StaffAccount resetPassword(const std::string& id, const std::string& password) override;

private:
    void refuseOwnRoleChange(const std::string& accountId, const std::string& roleId);

    SqliteDatabase& _database;
    ProfileImageDeleter _deleteProfileImage;
};

}  // namespace shelvora
