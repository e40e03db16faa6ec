#include "core/database/sqlite/modules/staff_role_module.h"

#include <optional>
#include <string>

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/module_row_values.h"
#include "core/database/sqlite/modules/staff_account_module.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/services/security_service.h"
#include "core/services/staff_role_permission_catalog.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using sqlite::Connection;
namespace values = ModuleRowValues;

constexpr std::string_view kStaffRoleAuditType = "staff_role";
constexpr std::string_view kAdminDescription = "Full administrative access for this organization.";
constexpr std::string_view kLibrarianDescription = "Default operational role without administrator-only settings.";

constexpr std::string_view kCreateTable = R"(CREATE TABLE IF NOT EXISTS staff_roles (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    name TEXT NOT NULL,
    description TEXT,
    permissions TEXT,
    is_protected INTEGER DEFAULT 0,
    is_active INTEGER DEFAULT 1,
    created_at TEXT,
    updated_at TEXT
))";

// The tables whose rows tell which organization a role operation works on.
const std::vector<std::string_view>& staffRoleTenantTables() {
    static const std::vector<std::string_view> tables = {"staff_roles", "staff_accounts", "libraries", "members"};
    return tables;
}

constexpr const char* kStaffRoleRefused = "The current staff role cannot perform this action.";
const std::initializer_list<StoreAccess::TextCap> kStaffRoleTextCaps = {
    {"name", "Role name", text_shape::kMaxNameLength},
    {"description", "Role description", text_shape::kMaxLongTextLength}};

std::string keysAsJson(const std::vector<std::string>& keys) { return Json(keys).dump(); }

// The permissions column as given: JSON text as it is; a list is written as JSON text.
std::optional<std::string> permissionsText(const Json& payload) {
    const auto it = payload.find("permissions");
    if (it == payload.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

// The role with that id in the organization; another organization's role is not found.
std::optional<sqlite::Row> roleById(Connection& db, std::string_view id, const std::string& tenant) {
    return db.queryOne("SELECT * FROM staff_roles WHERE id = ? AND tenant_id = ?", {std::string(id), tenant});
}

void insertBuiltIn(Connection& db, const std::string& tenant, std::string_view name, std::string_view description,
                   const std::vector<std::string>& keys, bool isProtected, const std::string& now) {
    db.execute(
        "INSERT INTO staff_roles (id, tenant_id, name, description, permissions, is_protected, is_active, "
        "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?)",
        {SecurityService::generateUuidV7(), tenant, name, description, keysAsJson(keys), isProtected ? 1 : 0, now,
         now});
}

}  // namespace

StaffRoleModule::StaffRoleModule(SqliteDatabase& database) : _database(database) {}

void StaffRoleModule::ensureTable(Connection& db) {
    db.execute(kCreateTable);
    db.execute("CREATE UNIQUE INDEX IF NOT EXISTS idx_staff_roles_tenant_name ON staff_roles(tenant_id, name)");
}

void StaffRoleModule::requireListPermission() const {
    // The staff account screens pick roles from this list too.
    StoreAccess::requireAnyPermission(_database, {"staff_roles.view", "staff_users.view"});
}

std::vector<sqlite::Row> StaffRoleModule::getStaffRoleRows(std::string_view tenantId) {
    requireListPermission();
    std::vector<sqlite::Row> rows;
    _database.executeTransaction([&](Connection& db) {
        ensureTable(db);
        const std::string tenant =
            StoreAccess::requireSessionOrganization(_database, db, std::string(tenantId), staffRoleTenantTables());
        ensureBuiltInRoles(db, tenant, values::nowIso());
        rows = db.query(
            "SELECT * FROM staff_roles WHERE tenant_id = ? ORDER BY is_protected DESC, created_at ASC, name ASC",
            {tenant});
    });
    return rows;
}

void StaffRoleModule::ensureDefaultStaffRoleRows(std::string_view tenantId) {
    requireListPermission();
    _database.executeTransaction([&](Connection& db) {
        const std::string tenant =
            StoreAccess::requireSessionOrganization(_database, db, std::string(tenantId), staffRoleTenantTables());
        ensureBuiltInRoles(db, tenant, values::nowIso());
    });
}

void StaffRoleModule::ensureBuiltInRoles(Connection& db, const std::string& tenant, const std::string& now) {
    ensureTable(db);
    // "Admin" always holds the whole catalogue, so keys added later reach it without a migration.
    const auto& allKeys = StaffRolePermissionCatalog::allPermissionKeys();
    const auto admin = db.queryOne(
        "SELECT id, permissions, is_active FROM staff_roles WHERE tenant_id = ? AND is_protected = 1 AND name = ? LIMIT 1",
        {tenant, kAdminRoleName});
    if (!admin) {
        insertBuiltIn(db, tenant, kAdminRoleName, kAdminDescription, allKeys, true, now);
    } else {
        // Written only when it lags: reading the role list is no change to the role.
        const std::string permissions = keysAsJson(allKeys);
        const auto& stored = (*admin)["permissions"];
        if (!stored.is_string() || stored.get<std::string>() != permissions || !values::isStoredOne((*admin)["is_active"])) {
            db.execute("UPDATE staff_roles SET permissions = ?, is_active = 1, updated_at = ? WHERE id = ?",
                       {permissions, now, (*admin)["id"].get<std::string>()});
        }
    }

    const auto librarian = db.queryOne("SELECT id, is_protected FROM staff_roles WHERE tenant_id = ? AND name = ? LIMIT 1",
                                       {tenant, kLibrarianRoleName});
    if (!librarian) {
        insertBuiltIn(db, tenant, kLibrarianRoleName, kLibrarianDescription,
                      StaffRolePermissionCatalog::librarianPermissionKeys(), false, now);
    } else if (values::isStoredOne((*librarian)["is_protected"])) {
        db.execute("UPDATE staff_roles SET is_protected = 0, updated_at = ? WHERE id = ?",
                   {now, (*librarian)["id"].get<std::string>()});
    }
}

sqlite::Row StaffRoleModule::createStaffRoleRow(const nlohmann::ordered_json& payload) {
    _database.requireCurrentActorPermission("staff_roles.create");
    StoreAccess::requireTextCaps(payload, kStaffRoleTextCaps);
    // A role hands out only rights its creator holds; a role nobody may change is an
    // administrator's to make.
    StoreAccess::requireHoldsAll(_database, StaffAccountRows::decodePermissions(payload.value("permissions", Json())));
    if (payload.contains("is_protected") && values::isOn(payload["is_protected"]) &&
        !_database.currentActorHasFullAccess()) {
        throw StateError(kStaffRoleRefused);
    }
    Json written = Json::object();
    _database.executeTransaction([&](Connection& db) {
        ensureTable(db);
        const std::string now = values::nowIso();
        // The session's organization; a tenant_id in the payload is not taken.
        const std::string tenant = StoreAccess::sessionOrganization(_database, db, staffRoleTenantTables());

        const auto givenId = values::text(payload, "id");
        written["id"] = givenId && !isBlank(*givenId) ? *givenId : SecurityService::generateUuidV7();
        written["tenant_id"] = tenant;
        written["name"] = trim(values::text(payload, "name").value_or(""));
        if (const auto description = values::text(payload, "description")) written["description"] = *description;
        written["permissions"] = permissionsText(payload).value_or("[]");
        written["is_protected"] = payload.contains("is_protected") && values::isOn(payload["is_protected"]);
        written["is_active"] = !(payload.contains("is_active") && values::isOff(payload["is_active"]));
        written["created_at"] = now;
        written["updated_at"] = now;

        std::string columns;
        std::string marks;
        sqlite::Params params;
        for (auto it = written.begin(); it != written.end(); ++it) {
            if (!columns.empty()) {
                columns += ", ";
                marks += ", ";
            }
            columns += sqlite::quoteIdentifier(it.key());
            marks += "?";
            params.push_back(values::toParam(*it));
        }
        db.execute("INSERT INTO staff_roles (" + columns + ") VALUES (" + marks + ")", params);

        AuditRecord audit;
        audit.auditableId = written["id"].get<std::string>();
        audit.auditableType = std::string(kStaffRoleAuditType);
        audit.event = "CREATE";
        audit.tenantId = tenant;
        audit.newValues = written;
        _database.audit().recordAudit(db, audit);
    });
    _database.markAsDirty();
    return written;
}

sqlite::Row StaffRoleModule::updateStaffRoleRow(std::string_view id, const nlohmann::ordered_json& payload) {
    _database.requireCurrentActorPermission("staff_roles.update");
    StoreAccess::requireTextCaps(payload, kStaffRoleTextCaps);
    sqlite::Row updated;
    _database.executeTransaction([&](Connection& db) {
        ensureTable(db);
        const std::string tenant = StoreAccess::sessionOrganization(_database, db, staffRoleTenantTables());
        const auto stored = roleById(db, id, tenant);
        if (!stored) throw refusalError(RefusalCode::staff_role_not_found);
        if (values::isStoredOne((*stored)["is_protected"])) throw refusalError(RefusalCode::built_in_role_unchangeable);
        // Changing a role (its keys, its name or its active flag) is for someone who holds every key
        // it has now, as deleting it is; the keys it gets must be the editor's too.
        StoreAccess::requireHoldsAll(_database, StaffAccountRows::decodePermissions(stored->value("permissions", Json())));
        if (permissionsText(payload)) {
            StoreAccess::requireHoldsAll(_database, StaffAccountRows::decodePermissions(payload.value("permissions", Json())));
        }
        const std::string now = values::nowIso();

        // Only the columns below are ever written; a null payload value keeps the stored one.
        Json changes = Json::object();
        changes["tenant_id"] = tenant;
        if (const auto name = values::text(payload, "name")) changes["name"] = trim(*name);
        if (const auto description = values::text(payload, "description")) changes["description"] = *description;
        if (const auto permissions = permissionsText(payload)) changes["permissions"] = *permissions;
        changes["is_active"] = !(payload.contains("is_active") && values::isOff(payload["is_active"]));
        changes["updated_at"] = now;

        std::string sql = "UPDATE staff_roles SET ";
        sqlite::Params params;
        bool first = true;
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (!first) sql += ", ";
            first = false;
            sql += sqlite::quoteIdentifier(it.key()) + " = ?";
            params.push_back(values::toParam(*it));
        }
        sql += " WHERE id = ?";
        params.emplace_back(std::string(id));
        db.execute(sql, params);

        updated = *stored;
        for (auto it = changes.begin(); it != changes.end(); ++it) updated[it.key()] = *it;

        AuditRecord audit;
        audit.auditableId = std::string(id);
        audit.auditableType = std::string(kStaffRoleAuditType);
        audit.event = "UPDATE";
        audit.tenantId = tenant;
        audit.oldValues = *stored;
        // Compared with the stored 0/1, a boolean would always read as a change.
        audit.newValues = updated;
        (*audit.newValues)["is_active"] = updated["is_active"].get<bool>() ? 1 : 0;
        _database.audit().recordAudit(db, audit);
    });
    _database.markAsDirty();
    return updated;
}

void StaffRoleModule::deleteStaffRoleRow(std::string_view id) {
    _database.requireCurrentActorPermission("staff_roles.delete");
    bool deleted = false;
    _database.executeTransaction([&](Connection& db) {
        ensureTable(db);
        const auto stored = roleById(db, id, StoreAccess::sessionOrganization(_database, db, staffRoleTenantTables()));
        if (!stored) return;
        if (values::isStoredOne((*stored)["is_protected"])) throw refusalError(RefusalCode::built_in_role_undeletable);
        // Taking a role away from its staff is for someone who holds all of its rights.
        StoreAccess::requireHoldsAll(_database, StaffAccountRows::decodePermissions(stored->value("permissions", Json())));
        db.execute("DELETE FROM staff_roles WHERE id = ?", {std::string(id)});
        deleted = true;

        AuditRecord audit;
        audit.auditableId = std::string(id);
        audit.auditableType = std::string(kStaffRoleAuditType);
        audit.event = "DELETE";
        audit.tenantId = values::text(*stored, "tenant_id");
        audit.oldValues = *stored;
        _database.audit().recordAudit(db, audit);
    });
    if (deleted) _database.markAsDirty();
}

}  // namespace shelvora
