#include "core/services/implementations/sqlite/sqlite_staff_account_service.h"

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/library_module.h"
#include "core/database/sqlite/modules/staff_account_module.h"
#include "core/database/sqlite/modules/staff_role_module.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/implementations/sqlite/sqlite_staff_role_service.h"
#include "core/services/local_password_rule.h"
#include "core/services/security_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

Json staffAccountChanges(const StaffAccountDraft& draft) {
    return Json{{"tenant_id", draft.tenantId},
                {"staff_role_id", draft.staffRoleId},
                {"employee_id", draft.employeeId},
                {"name", draft.name},
                {"email", draft.email},
                {"dialing_code", draft.dialingCode},
                {"country", draft.country},
                {"country_iso", draft.countryIso},
                {"phone", draft.phone},
                {"profile_image", draft.profileImagePath ? Json(*draft.profileImagePath) : Json(nullptr)},
                {"designation", draft.designation},
                {"date_of_joining", draft.dateOfJoining},
                {"status", draft.status},
                {"library_ids", draft.libraryIds}};
}

void requireStaffPassword(const std::string& password) {
    if (!LocalPasswordRule::accepts(password)) throw StateError(LocalPasswordRule::kMessage);
}

}  // namespace

SqliteStaffAccountService::SqliteStaffAccountService(SqliteDatabase& database, ProfileImageDeleter deleteProfileImage)
    : _database(database), _deleteProfileImage(std::move(deleteProfileImage)) {}

StaffAccountListResult SqliteStaffAccountService::getStaffAccounts(const std::string& tenantId) {
    StaffAccountListResult result;
    for (const auto& row : _database.staffAccounts().getStaffAccountRows(tenantId)) {
        result.staffAccounts.push_back(StaffAccount::fromJson(row));
    }
    for (const auto& row : _database.staffRoles().getStaffRoleRows(tenantId)) {
        result.roles.push_back(SqliteStaffRoleService::fromLocalRow(row));
    }
    for (const auto& row : _database.libraries().getLibraryRows(tenantId)) {
        result.libraries.push_back(Library::fromJson(row));
    }
    return result;
}

StaffAccount SqliteStaffAccountService::createStaffAccount(const StaffAccountDraft& draft, const std::string& password) {
    requireStaffPassword(password);
    if (draft.libraryIds.empty()) throw refusalError(RefusalCode::staff_library_required);
    Json changes = staffAccountChanges(draft);
    changes["password_hash"] = SecurityService::hashPassword(password);
    return StaffAccount::fromJson(_database.staffAccounts().createStaffAccountRow(changes));
}

StaffAccount SqliteStaffAccountService::updateStaffAccount(const std::string& id, const StaffAccountDraft& draft) {
    if (draft.libraryIds.empty()) throw refusalError(RefusalCode::staff_library_required);
    refuseOwnRoleChange(id, draft.staffRoleId);
    return StaffAccount::fromJson(_database.staffAccounts().updateStaffAccountRow(id, staffAccountChanges(draft)));
}

void SqliteStaffAccountService::deleteStaffAccount(const std::string& id) {
    const auto imagePath = _database.staffAccounts().deleteStaffAccountRow(id);
    if (!imagePath || isBlank(*imagePath)) return;
    const bool deleted = _deleteProfileImage && _deleteProfileImage(std::filesystem::path(*imagePath));
    SupportLogger::log(std::string("SqliteStaffAccountService: deleteStaffAccount imageCleanup=") +
                       (deleted ? "deleted" : "skipped"));
}

StaffAccount SqliteStaffAccountService::resetPassword(const std::string& id, const std::string& password) {
    requireStaffPassword(password);
    return StaffAccount::fromJson(
        _database.staffAccounts().resetStaffAccountPasswordRow(id, SecurityService::hashPassword(password)));
}

// A staff member never moves their own account to another role: that is how one would give
// themselves rights, so it is left to someone else.
void SqliteStaffAccountService::refuseOwnRoleChange(const std::string& accountId, const std::string& roleId) {
    if (isBlank(roleId)) return;
    const auto account = _database.withConnection([&](sqlite::Connection& db) -> std::optional<sqlite::Row> {
        StaffAccountRows::ensureTables(db);
        return db.queryOne(
            "SELECT a.staff_role_id, u.id, u.uuid, u.email FROM staff_accounts a "
            "LEFT JOIN users u ON CAST(u.id AS TEXT) = a.user_id WHERE a.id = ?",
            {accountId});
    });
    if (!account || !StoreAccess::isActorUser(_database, *account)) return;
    const auto stored = account->find("staff_role_id");
    const std::string current = stored != account->end() && stored->is_string() ? stored->get<std::string>() : "";
    if (trim(roleId) != current) throw refusalError(RefusalCode::own_role_unchangeable);
}

}  // namespace shelvora
