#include "core/database/sqlite/modules/staff_login_context.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/module_row_values.h"
#include "core/database/sqlite/modules/staff_account_module.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using sqlite::Connection;
namespace values = ModuleRowValues;

Json valueOf(const Json& row, const char* key) {
    if (!row.is_object()) return Json();
    const auto it = row.find(key);
    return it == row.end() ? Json() : *it;
}

// {id, name, code, status} of the row with that id in a member type or plan table, else null.
Json summaryOf(Connection& db, std::string_view table, const Json& id) {
    if (id.is_null() || !db.tableExists(table)) return Json();
    const auto row =
        db.queryOne("SELECT id, name, code, status FROM " + sqlite::quoteIdentifier(table) + " WHERE id = ? LIMIT 1",
                    {values::toParam(id)});
    return row ? Json(*row) : Json();
}

}  // namespace

namespace StaffLoginContext {

std::optional<std::string> decodeMetadataValue(const Json& metadata, std::string_view key) {
    if (!metadata.is_string() || isBlank(metadata.get<std::string>())) return std::nullopt;
    const Json decoded = Json::parse(metadata.get<std::string>(), nullptr, false);
    if (!decoded.is_object()) return std::nullopt;
    return values::text(decoded, key);
}

bool isActiveFlag(const Json& value) {
    if (value.is_null()) return true;
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer()) return value.get<long long>() == 1;
    if (value.is_string()) return value.get<std::string>() == "1";
    return value.dump() == "1";
}

sqlite::Row decorateMemberLoginRow(Connection& db, const sqlite::Row& member) {
    sqlite::Row row = member;
    row["must_change_password"] = values::isStoredOne(valueOf(member, "must_change_password"));
    row["member_type"] = summaryOf(db, "member_types", valueOf(member, "member_type_id"));
    row["membership_plan"] = summaryOf(db, "membership_plans", valueOf(member, "membership_plan_id"));
    return row;
}

sqlite::Row build(Connection& db, const Json& user) {
    StaffAccountRows::ensureTables(db);
    const auto userId = values::text(user, "id");
    if (!userId || userId->empty()) return user;

    const auto accounts = db.query("SELECT * FROM staff_accounts WHERE user_id = ? ORDER BY rowid", {*userId});
    std::vector<sqlite::Row> members;
    if (db.tableExists("members")) {
        members = db.query("SELECT * FROM members WHERE user_id = ? ORDER BY rowid", {*userId});
    }
    if (accounts.empty() && members.empty()) return user;

    bool mustChangePassword = false;
    Json staffAccounts = Json::array();
    std::map<std::string, Json> accountsById;
    for (const auto& account : accounts) {
        Json decorated = StaffAccountRows::decorate(db, account);
        mustChangePassword = mustChangePassword || decorated["must_change_password"] == true;
        if (const auto id = values::text(decorated, "id"); id && !id->empty()) accountsById.emplace(*id, decorated);
        staffAccounts.push_back(std::move(decorated));
    }
    Json memberRows = Json::array();
    for (const auto& member : members) {
        Json decorated = decorateMemberLoginRow(db, member);
        mustChangePassword = mustChangePassword || decorated["must_change_password"] == true;
        memberRows.push_back(std::move(decorated));
    }

    // Older databases have no libraries.logo; the column then reads as null.
    const auto libraryColumns = db.columnNames("libraries");
    const bool hasLogo = std::find(libraryColumns.begin(), libraryColumns.end(), "logo") != libraryColumns.end();
    const std::string sql = std::string(
                                "SELECT la.*, l.id AS library_id, l.name AS library_name, "
                                "l.description AS library_description, ") +
                            (hasLogo ? "l.logo" : "NULL") +
                            " AS library_logo, l.tenant_id AS library_tenant_id, l.is_main AS library_is_main, "
                            "l.created_at AS library_created_at "
                            "FROM library_access la LEFT JOIN libraries l ON l.id = la.library_id "
                            "WHERE la.user_id = ? ORDER BY l.created_at ASC, l.name ASC, la.rowid ASC";

    Json libraryAccess = Json::array();
    for (const auto& access : db.query(sql, {*userId})) {
        const auto accountId = values::text(access, "staff_account_id");
        const Json* account = nullptr;
        if (accountId) {
            const auto found = accountsById.find(*accountId);
            if (found != accountsById.end()) account = &found->second;
        }
        const Json role = account ? valueOf(*account, "role") : Json();

        Json library = Json::object();
        library["id"] = valueOf(access, "library_id");
        const Json libraryTenant = valueOf(access, "library_tenant_id");
        library["tenant_id"] = libraryTenant.is_null() ? valueOf(access, "tenant_id") : libraryTenant;
        library["name"] = valueOf(access, "library_name");
        library["description"] = valueOf(access, "library_description");
        library["logo"] = valueOf(access, "library_logo");
        library["is_main"] = valueOf(access, "library_is_main");
        library["created_at"] = valueOf(access, "library_created_at");

        Json staffStatus = account ? valueOf(*account, "status") : Json();
        if (staffStatus.is_null()) {
            const auto fromMetadata = decodeMetadataValue(valueOf(access, "metadata"), "staff_status");
            if (fromMetadata) staffStatus = *fromMetadata;
        }

        Json entry = Json::object();
        entry["id"] = valueOf(access, "id");
        entry["tenant_id"] = valueOf(access, "tenant_id");
        entry["user_id"] = valueOf(access, "user_id");
        entry["library_id"] = valueOf(access, "library_id");
        entry["staff_account_id"] = valueOf(access, "staff_account_id");
        entry["staff_role_id"] = valueOf(access, "staff_role_id");
        entry["role"] = valueOf(access, "role");
        entry["metadata"] = valueOf(access, "metadata");
        entry["permissions"] = role.is_object() ? StaffAccountRows::decodePermissions(valueOf(role, "permissions"))
                                                : std::vector<std::string>();
        entry["staff_role_active"] = role.is_object() ? isActiveFlag(valueOf(role, "is_active")) : true;
        entry["library"] = std::move(library);
        entry["staff_status"] = std::move(staffStatus);
        entry["must_change_password"] = account != nullptr && valueOf(*account, "must_change_password") == true;
        libraryAccess.push_back(std::move(entry));
    }

    sqlite::Row context = user;
    // The password hash never leaves the store: sign-in verifies it there, and the context is
    // handed to the session and screens.
    context.erase("password");
    context["must_change_password"] = mustChangePassword;
    context["staff_accounts"] = std::move(staffAccounts);
    context["members"] = std::move(memberRows);
    context["library_access"] = std::move(libraryAccess);
    return context;
}

}  // namespace StaffLoginContext

sqlite::Row StaffAccountModule::buildStaffLoginContext(const nlohmann::ordered_json& user) {
    // Sign-in builds it for the user it just checked; afterwards it is the user's own or a
    // staff viewer's.
    if (!SystemFlowScope::isRunning(_database, SystemFlow::SignIn) && !StoreAccess::isActorUser(_database, user)) {
        _database.requireCurrentActorPermission("staff_users.view");
    }
    return _database.withConnection([&](Connection& db) { return StaffLoginContext::build(db, user); });
}

void StaffAccountModule::recordStaffLoginForUser(std::string_view userId) {
    // Only sign-in stamps a login.
    if (!SystemFlowScope::isRunning(_database, SystemFlow::SignIn)) {
        throw refusalError(RefusalCode::role_forbidden);
    }
    const std::string id = trim(userId);
    if (id.empty()) return;
    _database.withConnection([&](Connection& db) {
        StaffAccountRows::ensureTables(db);
        const std::string now = values::nowIso();
        // first_login_at is kept once set: from then on the account can no longer be deleted.
        db.execute(
            "UPDATE staff_accounts SET first_login_at = CASE WHEN first_login_at IS NULL OR trim(first_login_at) = '' "
            "THEN ?1 ELSE first_login_at END, last_login_at = ?1, updated_at = ?1 WHERE user_id = ?2",
            {now, id});
        if (db.tableExists("members")) {
            db.execute(
                "UPDATE members SET first_login_at = CASE WHEN first_login_at IS NULL OR trim(first_login_at) = '' "
                "THEN ?1 ELSE first_login_at END, last_login_at = ?1, updated_at = ?1 WHERE user_id = ?2",
                {now, id});
        }
    });
}

std::optional<sqlite::Row> StaffAccountModule::forceStaffPasswordChange(std::string_view email,
                                                                        const std::string& passwordHash) {
    const std::string normalized = toLowerAscii(trim(email));
    std::optional<std::int64_t> changedUser;
    _database.executeTransaction([&](Connection& db) {
        StaffAccountRows::ensureTables(db);
        const auto user =
            db.queryOne("SELECT id, uuid, email FROM users WHERE lower(email) = ? ORDER BY rowid LIMIT 1", {normalized});
        if (!user) return;
        // The signed-in user's own change, right after sign-in or later.
        if (!SystemFlowScope::isRunning(_database, SystemFlow::SignIn) && !StoreAccess::isActorUser(_database, *user)) {
            throw refusalError(RefusalCode::role_forbidden);
        }
        const std::int64_t id = (*user)["id"].get<std::int64_t>();
        const std::string idText = std::to_string(id);
        const std::string now = values::nowIso();

        db.execute("UPDATE users SET password = ? WHERE id = ?", {passwordHash, id});
        db.execute(
            "UPDATE staff_accounts SET must_change_password = 0, password_changed_at = ?1, updated_at = ?1 "
            "WHERE user_id = ?2",
            {now, idText});
        if (db.tableExists("members")) {
            db.execute(
                "UPDATE members SET must_change_password = 0, password_changed_at = ?1, updated_at = ?1 "
                "WHERE user_id = ?2",
                {now, idText});
        }

        AuditRecord audit;
        const auto uuid = values::text(*user, "uuid");
        audit.auditableId = uuid && !uuid->empty() ? *uuid : idText;
        audit.auditableType = "users";
        audit.event = "UPDATE";
        audit.oldValues = Json{{"must_change_password", true}};
        audit.newValues = Json{{"must_change_password", false}};
        _database.audit().recordAudit(db, audit);
        changedUser = id;
    });
    if (!changedUser) return std::nullopt;
    _database.markAsDirty();

    return _database.withConnection([&](Connection& db) -> std::optional<sqlite::Row> {
        const auto user = db.queryOne("SELECT * FROM users WHERE id = ?", {*changedUser});
        if (!user) return std::nullopt;
        return StaffLoginContext::build(db, *user);
    });
}

}  // namespace shelvora
