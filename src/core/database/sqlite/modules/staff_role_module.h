#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {

class SqliteDatabase;

// The organization's staff roles: named sets of permission keys that staff accounts point to.
//
// Every organization has the protected "Admin", which holds every key of the permission
// catalogue and is brought back to all of them (and to active) whenever the roles are listed, and
// "Librarian", created with the catalogue's librarian keys and afterwards an ordinary role. Role
// names are unique per organization in their exact letter case (a unique index; a second role of
// the same name fails with the engine's error).
//
// Refusals throw StateError with the sentence the screens show; engine errors pass unchanged.
//
// Access: listing needs "staff_roles.view" or "staff_users.view"; create, update and delete need
// "staff_roles.create", "staff_roles.update" and "staff_roles.delete". Without full access a role
// may only hold keys the actor holds (after create or update; also to delete it), and only full
// access makes a protected role. The organization is the session's; a payload's tenant_id is not
// taken, another organization's role is not found, and listing another organization is refused.
// Every operation creates the table and its index first when they are missing.
class StaffRoleModule {
public:
    static constexpr std::string_view kAdminRoleName = "Admin";
    static constexpr std::string_view kLibrarianRoleName = "Librarian";

    explicit StaffRoleModule(SqliteDatabase& database);

    // The organization's rows as stored (flags as 0/1), protected first, then by created_at and
    // name. Makes sure the built-in roles exist first. An empty id resolves to the local
    // organization.
    std::vector<sqlite::Row> getStaffRoleRows(std::string_view tenantId);

    // Creates "Admin" and "Librarian" when missing, re-syncs "Admin" to the complete key list and
    // active, and takes the protection off a protected "Librarian". Writes no audit entry.
    void ensureDefaultStaffRoleRows(std::string_view tenantId);
    // The same on an open transaction, for an organization being set up (no permission check).
    static void ensureBuiltInRoles(sqlite::Connection& db, const std::string& tenant, const std::string& now);

    // Payload: tenant_id, name, description, permissions (JSON text), is_active, and optionally
    // id and is_protected. Answers the row as written with is_protected and is_active as booleans.
    sqlite::Row createStaffRoleRow(const nlohmann::ordered_json& payload);

    // Payload: tenant_id, name, description, permissions, is_active (missing: active). Null values
    // leave their column unchanged. Answers the stored row with the written values applied.
    // Throws "Staff role not found." or, for a protected role, "Built-in roles cannot be changed.".
    sqlite::Row updateStaffRoleRow(std::string_view id, const nlohmann::ordered_json& payload);

    // Deletes the role outright (accounts that use it keep its id). An unknown id does nothing;
    // a protected role throws "Built-in roles cannot be deleted.".
    void deleteStaffRoleRow(std::string_view id);

    // The staff_roles table and its unique name index, when missing.
    static void ensureTable(sqlite::Connection& db);

private:
    void requireListPermission() const;

    SqliteDatabase& _database;
};

}  // namespace shelvora
