#include "core/database/sqlite/modules/staff_account_module.h"

#include <algorithm>
#include <string>

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/module_row_values.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using sqlite::Connection;
namespace values = ModuleRowValues;

constexpr std::string_view kAuditType = "staff_account";

constexpr std::string_view kCreateStaffAccounts = R"(CREATE TABLE IF NOT EXISTS staff_accounts (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    user_id TEXT NOT NULL,
    staff_role_id TEXT NOT NULL,
    employee_id TEXT,
    date_of_joining TEXT,
    status TEXT DEFAULT 'active',
    must_change_password INTEGER DEFAULT 1,
    first_login_at TEXT,
    last_login_at TEXT,
    password_changed_at TEXT,
    created_at TEXT,
    updated_at TEXT
))";

constexpr std::string_view kCreateLibraryAccess = R"(CREATE TABLE IF NOT EXISTS library_access (
    id TEXT PRIMARY KEY,
    tenant_id TEXT,
    user_id TEXT,
    library_id TEXT,
    staff_account_id TEXT,
    staff_role_id TEXT,
    role TEXT,
    metadata TEXT,
    created_at TEXT,
    updated_at TEXT
))";

constexpr std::string_view kEmailTaken = "Account already exists.";
constexpr std::string_view kPhoneHasDialingCode =
    "The phone number already includes the country code. Keep the country code in the selector and enter only "
    "the local number.";
constexpr std::string_view kPhoneTaken = "Phone number is already used by another account.";
constexpr std::string_view kNoLibrary = "Select at least one library.";
constexpr std::string_view kStaffIdTaken = "A staff account with this staff ID already exists.";
constexpr std::string_view kAccountNotFound = "Staff account not found.";
constexpr std::string_view kAlreadySignedIn = "This staff account has already signed in.";

const std::vector<std::string_view>& tenantTables() {
    static const std::vector<std::string_view> tables = {"staff_accounts", "staff_roles", "libraries", "members"};
    return tables;
}

std::optional<sqlite::Row> accountById(Connection& db, std::string_view id) {
    return db.queryOne("SELECT * FROM staff_accounts WHERE id = ?", {std::string(id)});
}

// The account with that id in the organization; another organization's account is not found.
std::optional<sqlite::Row> accountInOrganization(Connection& db, std::string_view id, const std::string& tenant) {
    return db.queryOne("SELECT * FROM staff_accounts WHERE id = ? AND tenant_id = ?", {std::string(id), tenant});
}

// The permission keys of a role; none when the role does not exist.
std::vector<std::string> roleKeys(Connection& db, const std::optional<std::string>& roleId) {
    if (!roleId || roleId->empty()) return {};
    const auto stored = db.queryValue("SELECT permissions FROM staff_roles WHERE id = ?", {*roleId});
    if (!stored) return {};
    return StaffAccountRows::decodePermissions(stored->toJson());
}

// Staff manage only the accounts they could have made: every library of the account within
// their reach and every right of its role held by themselves.
void requireManageable(const SqliteDatabase& database, Connection& db, const sqlite::Row& account) {
    if (database.currentActorHasFullAccess()) return;
    std::vector<std::string> libraryIds;
    for (const auto& row : db.query("SELECT library_id FROM library_access WHERE staff_account_id = ?",
                                    {values::text(account, "id").value_or("")})) {
        if (auto id = values::text(row, "library_id")) libraryIds.push_back(std::move(*id));
    }
    database.requireCurrentActorLibraryAccess(libraryIds);
    StoreAccess::requireHoldsAll(database, roleKeys(db, values::text(account, "staff_role_id")));
}

// "INSERT INTO <table> (...) VALUES (...)" over the map's keys, which come from this file only.
void insertRow(Connection& db, std::string_view table, const Json& row) {
    std::string columns;
    std::string marks;
    sqlite::Params params;
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (!columns.empty()) {
            columns += ", ";
            marks += ", ";
        }
        columns += sqlite::quoteIdentifier(it.key());
        marks += "?";
        params.push_back(values::toParam(*it));
    }
    db.execute("INSERT INTO " + sqlite::quoteIdentifier(table) + " (" + columns + ") VALUES (" + marks + ")", params);
}

// "UPDATE <table> SET ... WHERE <keyColumn> = ?" over the map's keys (fixed in this file).
void updateRow(Connection& db, std::string_view table, const Json& changes, std::string_view keyColumn,
               const sqlite::Value& key) {
    if (changes.empty()) return;
    std::string sql = "UPDATE " + sqlite::quoteIdentifier(table) + " SET ";
    sqlite::Params params;
    bool first = true;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (!first) sql += ", ";
        first = false;
        sql += sqlite::quoteIdentifier(it.key()) + " = ?";
        params.push_back(values::toParam(*it));
    }
    sql += " WHERE " + sqlite::quoteIdentifier(keyColumn) + " = ?";
    params.push_back(key);
    db.execute(sql, params);
}

// Sets key to the payload's value when that is present (not null), optionally transformed.
template <typename Transform>
void copyIfGiven(Json& target, std::string_view key, const Json& payload, std::string_view payloadKey,
                 Transform transform) {
    if (const auto value = values::text(payload, payloadKey)) target[std::string(key)] = transform(*value);
}
void copyIfGiven(Json& target, std::string_view key, const Json& payload, std::string_view payloadKey) {
    copyIfGiven(target, key, payload, payloadKey, [](const std::string& value) { return value; });
}

std::string normalizedEmail(const Json& payload) {
    return toLowerAscii(trim(values::text(payload, "email").value_or("")));
}

// The payload's library ids as text, blanks dropped.
std::vector<std::string> payloadLibraryIds(const Json& payload) {
    std::vector<std::string> ids;
    const auto it = payload.find("library_ids");
    if (it == payload.end() || !it->is_array()) return ids;
    for (const auto& element : *it) {
        if (element.is_null()) continue;
        std::string id = trim(element.is_string() ? element.get<std::string>() : element.dump());
        if (!id.empty()) ids.push_back(std::move(id));
    }
    return ids;
}

std::optional<sqlite::Row> findUserByPhoneIdentity(Connection& db, const std::string& identity,
                                                   const std::optional<std::string>& excludeUserId) {
    for (const auto& user : db.query("SELECT id, dialing_code, phone FROM users ORDER BY rowid")) {
        if (excludeUserId && values::text(user, "id") == *excludeUserId) continue;
        const auto own = StaffAccountRows::phoneIdentity(values::text(user, "dialing_code").value_or(""),
                                                         values::text(user, "phone").value_or(""));
        if (own == identity) return user;
    }
    return std::nullopt;
}

// The refusals that create and update share. ownUserId and ownAccountId leave the account's own
// rows out of the comparisons.
// Refuses an over-long text of a staff account form before any other work.
void requireAccountTextCaps(const Json& payload) {
    using text_shape::kMaxNameLength;
    StoreAccess::requireTextCaps(payload, {{"name", "Name", kMaxNameLength},
                                           {"email", "Email", text_shape::kMaxEmailLength},
                                           {"designation", "Designation", kMaxNameLength},
                                           {"dialing_code", "Country code", kMaxNameLength},
                                           {"country", "Country", kMaxNameLength},
                                           {"country_iso", "Country", kMaxNameLength},
                                           {"phone", "Phone", kMaxNameLength},
                                           {"employee_id", "Staff ID", kMaxNameLength},
                                           {"user_id", "User", kMaxNameLength},
                                           {"staff_role_id", "Role", kMaxNameLength},
                                           {"date_of_joining", "Date of joining", kMaxNameLength},
                                           {"status", "Status", kMaxNameLength},
                                           {"profile_image", "Profile picture", text_shape::kMaxAddressLength}});
}

void checkAccountPayload(Connection& db, const Json& payload, const std::string& tenant,
                         const std::optional<std::string>& ownUserId, const std::optional<std::string>& ownAccountId) {
    const std::string email = normalizedEmail(payload);
    const bool emailTaken =
        db.queryValue("SELECT 1 FROM users WHERE lower(trim(email)) = ? AND CAST(id AS TEXT) IS NOT ? LIMIT 1",
                      {email, ownUserId})
            .has_value();
    if (emailTaken) throw StateError(std::string(kEmailTaken));

    const std::string phone = values::text(payload, "phone").value_or("");
    const std::string dialingCode = values::text(payload, "dialing_code").value_or("");
    if (StaffAccountRows::phoneContainsDialingCode(phone, dialingCode))
        throw StateError(std::string(kPhoneHasDialingCode));
    if (const auto identity = StaffAccountRows::phoneIdentity(dialingCode, phone)) {
        if (findUserByPhoneIdentity(db, *identity, ownUserId)) throw StateError(std::string(kPhoneTaken));
    }

    if (payloadLibraryIds(payload).empty()) throw StateError(std::string(kNoLibrary));

    const std::string employeeId = trim(values::text(payload, "employee_id").value_or(""));
    if (!employeeId.empty()) {
        const bool staffIdTaken =
            db.queryValue(
                  "SELECT 1 FROM staff_accounts WHERE tenant_id = ? AND lower(employee_id) = lower(?) "
                  "AND id IS NOT ? LIMIT 1",
                  {tenant, employeeId, ownAccountId})
                .has_value();
        if (staffIdTaken) throw StateError(std::string(kStaffIdTaken));
    }
}

// Makes the account's library_access rows match the ids: rows of dropped libraries go, kept
// ones are rewritten with their id and created_at, new ones are added.
void syncLibraryAccess(Connection& db, const sqlite::Row& account, const std::vector<std::string>& libraryIds,
                       const std::string& now) {
    const std::string accountId = values::text(account, "id").value_or("");
    std::vector<std::string> ids;
    for (const auto& id : libraryIds) {
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    if (ids.empty()) {
        db.execute("DELETE FROM library_access WHERE staff_account_id = ?", {accountId});
        return;
    }

    const auto existing = db.query(
        "SELECT id, library_id, created_at FROM library_access WHERE staff_account_id = ? ORDER BY rowid", {accountId});
    for (const auto& row : existing) {
        const auto libraryId = values::text(row, "library_id");
        if (!libraryId || std::find(ids.begin(), ids.end(), *libraryId) == ids.end()) {
            db.execute("DELETE FROM library_access WHERE id = ?", {values::toParam(row["id"])});
        }
    }

    Json metadata = Json::object();
    metadata["staff_status"] = account.contains("status") ? account["status"] : Json();
    for (const auto& libraryId : ids) {
        const auto current = std::find_if(existing.begin(), existing.end(), [&](const sqlite::Row& row) {
            return values::text(row, "library_id") == libraryId;
        });
        Json row = Json::object();
        row["id"] = current != existing.end() ? (*current)["id"] : Json(SecurityService::generateUuidV7());
        row["tenant_id"] = account["tenant_id"];
        row["user_id"] = account["user_id"];
        row["staff_role_id"] = account["staff_role_id"];
        row["library_id"] = libraryId;
        row["staff_account_id"] = accountId;
        row["role"] = "staff";
        row["metadata"] = metadata.dump();
        row["created_at"] = current != existing.end() ? (*current)["created_at"] : Json(now);
        row["updated_at"] = now;
        if (current == existing.end()) {
            insertRow(db, "library_access", row);
        } else {
            updateRow(db, "library_access", row, "id", values::toParam((*current)["id"]));
        }
    }
}

AuditRecord auditOf(std::string_view event, const sqlite::Row& row) {
    AuditRecord audit;
    audit.auditableId = values::text(row, "id").value_or("");
    audit.auditableType = std::string(kAuditType);
    audit.event = std::string(event);
    audit.tenantId = values::text(row, "tenant_id");
    return audit;
}

}  // namespace

// --- Shared rows ---------------------------------------------------------------------------------

namespace StaffAccountRows {

void ensureTables(Connection& db) {
    db.execute(kCreateStaffAccounts);
    db.execute(kCreateLibraryAccess);
    db.execute("CREATE INDEX IF NOT EXISTS idx_staff_accounts_tenant ON staff_accounts(tenant_id)");
    const auto columns = db.columnNames("staff_accounts");
    if (std::find(columns.begin(), columns.end(), "employee_id") == columns.end()) {
        db.execute("ALTER TABLE staff_accounts ADD COLUMN employee_id TEXT");
    }
    db.execute("CREATE INDEX IF NOT EXISTS idx_staff_accounts_employee ON staff_accounts(tenant_id, employee_id)");
    db.execute("CREATE INDEX IF NOT EXISTS idx_library_access_staff ON library_access(staff_account_id)");
}

std::vector<std::string> decodePermissions(const Json& value) {
    std::vector<std::string> keys;
    const auto addAll = [&keys](const Json& list) {
        for (const auto& element : list) {
            if (element.is_null()) continue;
            keys.push_back(element.is_string() ? element.get<std::string>() : element.dump());
        }
    };
    if (value.is_array()) {
        addAll(value);
        return keys;
    }
    if (!value.is_string() || isBlank(value.get<std::string>())) return keys;
    const Json decoded = Json::parse(value.get<std::string>(), nullptr, false);
    if (decoded.is_array()) {
        addAll(decoded);
        return keys;
    }
    for (const auto& part : split(value.get<std::string>(), ',')) {
        std::string key = trim(part);
        if (!key.empty()) keys.push_back(std::move(key));
    }
    return keys;
}

std::optional<std::string> phoneIdentity(std::string_view dialingCode, std::string_view phone) {
    const std::string phoneDigits = values::digitsOf(phone);
    if (phoneDigits.empty()) return std::nullopt;
    const std::string codeDigits = values::digitsOf(dialingCode);
    if (codeDigits.empty()) return phoneDigits;
    return codeDigits + ":" + phoneDigits;
}

bool phoneContainsDialingCode(std::string_view phone, std::string_view dialingCode) {
    const std::string phoneDigits = values::digitsOf(phone);
    const std::string codeDigits = values::digitsOf(dialingCode);
    return !phoneDigits.empty() && !codeDigits.empty() && phoneDigits.size() > codeDigits.size() &&
           startsWith(phoneDigits, codeDigits);
}

sqlite::Row decorate(Connection& db, const sqlite::Row& account) {
    sqlite::Row row = account;
    row["employee_id"] = account.contains("employee_id") ? account["employee_id"] : Json();

    const auto userId = values::text(account, "user_id");
    std::optional<sqlite::Row> user;
    if (userId) user = db.queryOne("SELECT * FROM users WHERE CAST(id AS TEXT) = ? LIMIT 1", {*userId});
    const auto userValue = [&user](const char* column) {
        if (!user) return Json();
        const auto it = user->find(column);
        return it == user->end() ? Json() : *it;
    };
    row["name"] = userValue("name");
    row["email"] = userValue("email");
    row["dialing_code"] = userValue("dialing_code");
    row["phone"] = userValue("phone");
    row["designation"] = userValue("designation");
    row["country"] = userValue("country_name");
    row["country_iso"] = userValue("country_iso");
    row["profile_image_url"] = userValue("profile_image");

    Json role;
    if (const auto roleId = values::text(account, "staff_role_id")) {
        if (auto stored = db.queryOne("SELECT * FROM staff_roles WHERE id = ?", {*roleId})) {
            (*stored)["permissions"] = decodePermissions((*stored)["permissions"]);
            role = std::move(*stored);
        }
    }
    row["role"] = std::move(role);

    Json libraryIds = Json::array();
    Json libraries = Json::array();
    const auto accountId = values::text(account, "id");
    if (accountId) {
        const auto rows = db.query(
            "SELECT l.id, l.tenant_id, l.name, l.description, l.is_main, l.created_at "
            "FROM library_access la INNER JOIN libraries l ON l.id = la.library_id "
            "WHERE la.staff_account_id = ? ORDER BY l.created_at ASC, l.name ASC, la.rowid ASC",
            {*accountId});
        for (const auto& library : rows) {
            libraryIds.push_back(values::text(library, "id").value_or(""));
            libraries.push_back(library);
        }
    }
    row["library_ids"] = std::move(libraryIds);
    row["libraries"] = std::move(libraries);
    row["must_change_password"] =
        values::isStoredOne(account.contains("must_change_password") ? account["must_change_password"] : Json());
    row["can_delete"] = values::isEmpty(account, "first_login_at");
    return row;
}

}  // namespace StaffAccountRows

// --- Operations ----------------------------------------------------------------------------------

StaffAccountModule::StaffAccountModule(SqliteDatabase& database) : _database(database) {}

std::vector<sqlite::Row> StaffAccountModule::getStaffAccountRows(std::string_view tenantId) {
    _database.requireCurrentActorPermission("staff_users.view");
    return _database.withConnection([&](Connection& db) {
        StaffAccountRows::ensureTables(db);
        const std::string tenant =
            StoreAccess::requireSessionOrganization(_database, db, std::string(tenantId), tenantTables());
        sqlite::Params params{tenant};
        // Staff see the accounts that work in at least one of their own libraries.
        std::string reachable;
        if (const auto libraryIds = _database.currentActorLibraryIds()) {
            if (libraryIds->empty()) return std::vector<sqlite::Row>{};
            std::string marks;
            for (const auto& id : *libraryIds) {
                marks += marks.empty() ? "?" : ", ?";
                params.emplace_back(id);
            }
            reachable = " AND EXISTS (SELECT 1 FROM library_access la WHERE la.staff_account_id = sa.id "
                        "AND la.library_id IN (" + marks + "))";
        }
        const auto rows = db.query(
            "SELECT sa.*, u.name AS name, u.email AS email, u.dialing_code AS dialing_code, "
            "u.country_name AS country, u.country_iso AS country_iso, u.phone AS phone, "
            "u.profile_image AS profile_image_url, u.designation AS designation, "
            "r.name AS role_name, r.description AS role_description, r.permissions AS role_permissions, "
            "r.is_protected AS role_is_protected, r.is_active AS role_is_active "
            "FROM staff_accounts sa "
            "INNER JOIN users u ON u.id = sa.user_id "
            "INNER JOIN staff_roles r ON r.id = sa.staff_role_id "
            "WHERE sa.tenant_id = ?" + reachable + " ORDER BY sa.created_at ASC, u.name ASC",
            params);
        std::vector<sqlite::Row> decorated;
        decorated.reserve(rows.size());
        for (const auto& row : rows) decorated.push_back(StaffAccountRows::decorate(db, row));
        return decorated;
    });
}

sqlite::Row StaffAccountModule::createStaffAccountRow(const nlohmann::ordered_json& payload) {
    _database.requireCurrentActorPermission("staff_users.create");
    requireAccountTextCaps(payload);
    sqlite::Row result;
    _database.executeTransaction([&](Connection& db) {
        StaffAccountRows::ensureTables(db);
        const std::string now = values::nowIso();
        // The session's organization; a tenant_id in the payload is not taken.
        const std::string tenant = StoreAccess::sessionOrganization(_database, db, tenantTables());
        checkAccountPayload(db, payload, tenant, std::nullopt, std::nullopt);
        _database.requireCurrentActorLibraryAccess(payloadLibraryIds(payload));
        StoreAccess::requireHoldsAll(_database, roleKeys(db, values::text(payload, "staff_role_id")));

        Json user = Json::object();
        const auto givenUuid = values::text(payload, "user_id");
        user["uuid"] = givenUuid && !isBlank(*givenUuid) ? *givenUuid : SecurityService::generateUuidV7();
        copyIfGiven(user, "name", payload, "name", [](const std::string& value) { return trim(value); });
        user["email"] = normalizedEmail(payload);
        copyIfGiven(user, "password", payload, "password_hash");
        copyIfGiven(user, "designation", payload, "designation");
        copyIfGiven(user, "dialing_code", payload, "dialing_code");
        copyIfGiven(user, "country_name", payload, "country");
        copyIfGiven(user, "country_iso", payload, "country_iso",
                    [](const std::string& value) { return toLowerAscii(value); });
        copyIfGiven(user, "phone", payload, "phone");
        copyIfGiven(user, "profile_image", payload, "profile_image");
        user["role"] = "staff";
        user["is_system_admin"] = 0;
        insertRow(db, "users", user);
        const auto userId = db.queryValue("SELECT id FROM users WHERE uuid = ?", {user["uuid"].get<std::string>()});
        if (!userId || userId->isNull()) throw refusalError(RefusalCode::staff_account_user_not_stored);

        Json account = Json::object();
        const auto givenId = values::text(payload, "id");
        account["id"] = givenId && !isBlank(*givenId) ? *givenId : SecurityService::generateUuidV7();
        account["tenant_id"] = tenant;
        account["user_id"] = values::text(Json{{"id", userId->toJson()}}, "id").value_or("");
        copyIfGiven(account, "staff_role_id", payload, "staff_role_id");
        const std::string employeeId = trim(values::text(payload, "employee_id").value_or(""));
        if (!employeeId.empty()) account["employee_id"] = employeeId;
        copyIfGiven(account, "date_of_joining", payload, "date_of_joining");
        account["status"] =
            values::isEmpty(payload, "status") ? std::string("active") : *values::text(payload, "status");
        account["must_change_password"] = 1;
        account["created_at"] = now;
        account["updated_at"] = now;
        insertRow(db, "staff_accounts", account);

        syncLibraryAccess(db, account, payloadLibraryIds(payload), now);

        const auto stored = accountById(db, account["id"].get<std::string>());
        result = StaffAccountRows::decorate(db, stored ? *stored : account);
        auto audit = auditOf("CREATE", result);
        audit.newValues = result;
        _database.audit().recordAudit(db, audit);
    });
    _database.markAsDirty();
    return result;
}

sqlite::Row StaffAccountModule::updateStaffAccountRow(std::string_view id, const nlohmann::ordered_json& payload) {
    _database.requireCurrentActorPermission("staff_users.update");
    requireAccountTextCaps(payload);
    sqlite::Row result;
    _database.executeTransaction([&](Connection& db) {
        StaffAccountRows::ensureTables(db);
        const std::string tenant = StoreAccess::sessionOrganization(_database, db, tenantTables());
        const auto stored = accountInOrganization(db, id, tenant);
        if (!stored) throw StateError(std::string(kAccountNotFound));
        requireManageable(_database, db, *stored);
        // Blocking, restricting or reactivating an account is its own right.
        const auto status = values::text(payload, "status");
        if (status && status != values::text(*stored, "status")) {
            _database.requireCurrentActorPermission("staff_users.deactivate");
        }
        const sqlite::Row before = StaffAccountRows::decorate(db, *stored);
        const std::string now = values::nowIso();

        const auto ownUserId = values::text(*stored, "user_id");
        checkAccountPayload(db, payload, tenant, ownUserId, std::string(id));
        _database.requireCurrentActorLibraryAccess(payloadLibraryIds(payload));
        if (const auto roleId = values::text(payload, "staff_role_id")) {
            StoreAccess::requireHoldsAll(_database, roleKeys(db, roleId));
        }

        Json accountChanges = Json::object();
        accountChanges["tenant_id"] = tenant;
        copyIfGiven(accountChanges, "staff_role_id", payload, "staff_role_id");
        const std::string employeeId = trim(values::text(payload, "employee_id").value_or(""));
        if (!employeeId.empty()) accountChanges["employee_id"] = employeeId;
        copyIfGiven(accountChanges, "date_of_joining", payload, "date_of_joining");
        copyIfGiven(accountChanges, "status", payload, "status");
        accountChanges["updated_at"] = now;
        updateRow(db, "staff_accounts", accountChanges, "id", std::string(id));

        Json userChanges = Json::object();
        copyIfGiven(userChanges, "name", payload, "name", [](const std::string& value) { return trim(value); });
        copyIfGiven(userChanges, "email", payload, "email",
                    [](const std::string& value) { return toLowerAscii(trim(value)); });
        copyIfGiven(userChanges, "designation", payload, "designation");
        copyIfGiven(userChanges, "dialing_code", payload, "dialing_code");
        copyIfGiven(userChanges, "country_name", payload, "country");
        copyIfGiven(userChanges, "country_iso", payload, "country_iso",
                    [](const std::string& value) { return toLowerAscii(value); });
        copyIfGiven(userChanges, "phone", payload, "phone");
        copyIfGiven(userChanges, "profile_image", payload, "profile_image");
        if (ownUserId) updateRow(db, "users", userChanges, "id", *ownUserId);

        sqlite::Row account = *stored;
        for (auto it = accountChanges.begin(); it != accountChanges.end(); ++it) account[it.key()] = *it;
        syncLibraryAccess(db, account, payloadLibraryIds(payload), now);

        const auto reread = accountById(db, id);
        result = StaffAccountRows::decorate(db, reread ? *reread : account);
        auto audit = auditOf("UPDATE", result);
        audit.oldValues = before;
        audit.newValues = result;
        _database.audit().recordAudit(db, audit);
    });
    _database.markAsDirty();
    return result;
}

std::optional<std::string> StaffAccountModule::deleteStaffAccountRow(std::string_view id) {
    _database.requireCurrentActorPermission("staff_users.delete");
    std::optional<std::string> profileImage;
    bool deleted = false;
    _database.executeTransaction([&](Connection& db) {
        StaffAccountRows::ensureTables(db);
        const auto stored =
            accountInOrganization(db, id, StoreAccess::sessionOrganization(_database, db, tenantTables()));
        if (!stored) return;
        requireManageable(_database, db, *stored);
        if (!values::isEmpty(*stored, "first_login_at")) throw StateError(std::string(kAlreadySignedIn));

        const sqlite::Row decorated = StaffAccountRows::decorate(db, *stored);
        profileImage = values::text(decorated, "profile_image_url");

        db.execute("DELETE FROM library_access WHERE staff_account_id = ?", {std::string(id)});
        db.execute("DELETE FROM staff_accounts WHERE id = ?", {std::string(id)});
        if (const auto userId = values::text(*stored, "user_id")) {
            // A users row that another account or a member record still signs in with stays.
            bool shared =
                db.queryValue("SELECT 1 FROM staff_accounts WHERE user_id = ? LIMIT 1", {*userId}).has_value();
            if (!shared && db.tableExists("members")) {
                shared = db.queryValue("SELECT 1 FROM members WHERE user_id = ? LIMIT 1", {*userId}).has_value();
            }
            if (!shared) db.execute("DELETE FROM users WHERE CAST(id AS TEXT) = ?", {*userId});
        }
        deleted = true;

        auto audit = auditOf("DELETE", decorated);
        audit.oldValues = decorated;
        _database.audit().recordAudit(db, audit);
    });
    if (deleted) _database.markAsDirty();
    return profileImage;
}

sqlite::Row StaffAccountModule::resetStaffAccountPasswordRow(std::string_view id, const std::string& passwordHash) {
    _database.requireCurrentActorPermission("staff_users.reset_password");
    sqlite::Row result;
    _database.executeTransaction([&](Connection& db) {
        StaffAccountRows::ensureTables(db);
        const auto stored =
            accountInOrganization(db, id, StoreAccess::sessionOrganization(_database, db, tenantTables()));
        if (!stored) throw StateError(std::string(kAccountNotFound));
        requireManageable(_database, db, *stored);
        const sqlite::Row before = StaffAccountRows::decorate(db, *stored);
        const std::string now = values::nowIso();

        if (const auto userId = values::text(*stored, "user_id")) {
            db.execute("UPDATE users SET password = ? WHERE CAST(id AS TEXT) = ?", {passwordHash, *userId});
        }
        db.execute(
            "UPDATE staff_accounts SET must_change_password = 1, password_changed_at = NULL, updated_at = ? "
            "WHERE id = ?",
            {now, std::string(id)});

        const auto reread = accountById(db, id);
        result = StaffAccountRows::decorate(db, reread ? *reread : *stored);
        auto audit = auditOf("PASSWORD_RESET", result);
        audit.oldValues = before;
        audit.newValues = result;
        _database.audit().recordAudit(db, audit);
    });
    _database.markAsDirty();
    return result;
}

}  // namespace shelvora
