#include "core/database/sqlite/modules/user_module.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/module_row_values.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using sqlite::Connection;

// The columns a user can be recognised by, in the order the match is tried.
constexpr const char* kLookupColumns[] = {"id", "uuid", "email", "phone", "dialing_code"};
constexpr const char* kUserModulePreferencesColumn = "global_prefs";

bool userModuleContains(const std::vector<std::string>& columns, std::string_view name) {
    for (const auto& column : columns) {
        if (column == name) return true;
    }
    return false;
}

// A column value as text: "" for null or a missing column, numbers as JSON writes them.
std::string userModuleColumnText(const sqlite::Row& row, const char* column) {
    const auto it = row.find(column);
    if (it == row.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

std::string userModuleDigitsOf(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    return digits;
}

std::string userModuleWithoutPhonePunctuation(std::string_view phone) {
    std::string cleaned;
    for (const char c : phone) {
        if (c != '+' && c != ' ' && c != '-' && c != '(' && c != ')') cleaned.push_back(c);
    }
    return cleaned;
}

// Whether the stored row is the user the identifier names (lower-case, trimmed; digits: its digits).
bool userModuleRowMatches(const sqlite::Row& row, const std::string& identifier, const std::string& digits) {
    const std::string phone = userModuleWithoutPhonePunctuation(userModuleColumnText(row, "phone"));
    // A user without a phone is never matched by digits: the dialing code alone would
    // otherwise match any identifier whose only digits are that code ("ann1@x.org" and "+1").
    const bool phoneMatches =
        !digits.empty() && !phone.empty() &&
        (digits == phone || digits == userModuleDigitsOf(userModuleColumnText(row, "dialing_code")) + phone);
    return toLowerAscii(userModuleColumnText(row, "email")) == identifier ||
           toLowerAscii(userModuleColumnText(row, "uuid")) == identifier || userModuleColumnText(row, "id") == identifier ||
           phoneMatches;
}

// The longest dialing code, in digits, that a phone identifier may begin with.
constexpr std::size_t kLongestDialingDigits = 8;

}  // namespace

std::optional<UserLookupStatement> userLookupStatement(Connection& db, std::string_view userKey) {
    const std::string identifier = toLowerAscii(trim(userKey));
    if (identifier.empty() || !db.tableExists("users")) return std::nullopt;
    const auto columns = db.columnNames("users");
    const std::string digits = userModuleDigitsOf(identifier);
    std::vector<std::string> arms;
    sqlite::Params params;
    if (userModuleContains(columns, "email")) {
        arms.push_back("SELECT rowid FROM users WHERE LOWER(email) = ?");
        params.emplace_back(identifier);
    }
    if (userModuleContains(columns, "uuid")) {
        arms.push_back("SELECT rowid FROM users WHERE LOWER(uuid) = ?");
        params.emplace_back(identifier);
    }
    if (userModuleContains(columns, "id") && !digits.empty() && digits == identifier && digits.size() < 19 &&
        (digits == "0" || digits.front() != '0')) {
        arms.push_back("SELECT rowid FROM users WHERE id = ?");
        params.emplace_back(static_cast<std::int64_t>(std::stoll(digits)));
    }
    if (userModuleContains(columns, "phone") && !digits.empty()) {
        // The phone alone, or after a dialing code of up to a few digits.
        std::string marks;
        for (std::size_t skip = 0; skip <= kLongestDialingDigits && skip < digits.size(); ++skip) {
            marks += marks.empty() ? "?" : ", ?";
            params.emplace_back(digits.substr(skip));
        }
        arms.push_back("SELECT rowid FROM users WHERE " + std::string(kUserPhonePlainExpression) + " IN (" + marks + ")");
    }
    if (arms.empty()) return std::nullopt;
    std::string candidates;
    for (const auto& arm : arms) candidates += (candidates.empty() ? "" : " UNION ") + arm;
    std::string select = "SELECT rowid AS row_key";
    for (const char* column : kLookupColumns) {
        if (userModuleContains(columns, column)) select += ", " + sqlite::quoteIdentifier(column);
    }
    return UserLookupStatement{select + " FROM users WHERE rowid IN (" + candidates + ") ORDER BY rowid", params};
}

namespace {

// The rowid of the user the identifier names, or none. Each candidate arm is one index look-up
// (the primary key, idx_users_uuid_lower, idx_users_email_lower, idx_users_phone_plain), so a
// sign-in reads a few rows whatever the number of users; the candidates are matched exactly, in
// table order.
std::optional<std::int64_t> findUserRow(Connection& db, std::string_view userKey) {
    const std::string identifier = toLowerAscii(trim(userKey));
    if (identifier.empty() || !db.tableExists("users")) return std::nullopt;
    const auto columns = db.columnNames("users");
    if (const auto statement = userLookupStatement(db, identifier)) {
        const std::string digits = userModuleDigitsOf(identifier);
        for (const auto& row : db.query(statement->text, statement->params)) {
            if (userModuleRowMatches(row, identifier, digits)) return row["row_key"].get<std::int64_t>();
        }
    }

    if (!userModuleContains(columns, "id") || !db.tableExists("user_identities")) return std::nullopt;
    const auto identityColumns = db.columnNames("user_identities");
    if (!userModuleContains(identityColumns, "user_id") || !userModuleContains(identityColumns, "value")) return std::nullopt;
    const auto rowKey = db.queryValue(
        "SELECT u.rowid FROM user_identities i JOIN users u ON u.id = i.user_id "
        "WHERE LOWER(i.value) = ? ORDER BY u.rowid LIMIT 1",
        {identifier});
    if (!rowKey || rowKey->isNull()) return std::nullopt;
    return rowKey->toJson().get<std::int64_t>();
}

struct userModuleStoredPreferences {
    std::int64_t rowKey = 0;
    Json values = Json::object();
};

// The user's preferences object; none when no user matches or the column does not exist.
std::optional<userModuleStoredPreferences> userModuleReadPreferences(Connection& db, std::string_view userKey) {
    const auto rowKey = findUserRow(db, userKey);
    if (!rowKey || !userModuleContains(db.columnNames("users"), kUserModulePreferencesColumn)) return std::nullopt;
    userModuleStoredPreferences stored{*rowKey};
    const auto text = db.queryValue("SELECT global_prefs FROM users WHERE rowid = ?", {*rowKey});
    if (text && std::holds_alternative<std::string>(text->storage())) {
        auto parsed = Json::parse(std::get<std::string>(text->storage()), nullptr, false);
        if (parsed.is_object()) stored.values = std::move(parsed);
    }
    return stored;
}

constexpr std::string_view kUserModuleAuditType = "users";

// Columns the profile save may write. The id is the row's own and never taken from a caller.
constexpr std::array<std::string_view, 16> kWritableColumns = {
    "uuid", "name", "designation", "email", "email_is_virtual", "phone", "address", "dialing_code",
    "country_name", "country_iso", "profile_image", "role", "is_system_admin", "password", "global_prefs",
    "updated_at"};

// Columns a profile update may write.
constexpr std::array<std::string_view, 8> kProfileColumns = {
    "name", "designation", "dialing_code", "country_name", "country_iso", "phone", "address", "profile_image"};

template <std::size_t N>
void userModuleRequireKnownColumns(const Json& values, const std::array<std::string_view, N>& allowed) {
    if (!values.is_object()) throw std::invalid_argument("User values must be an object.");
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
            throw std::invalid_argument("Unknown user field: " + it.key());
        }
    }
}

std::optional<sqlite::Row> userModuleUserByRowKey(Connection& db, std::int64_t rowKey) {
    return db.queryOne("SELECT * FROM users WHERE rowid = ?", {rowKey});
}

// "UPDATE users SET a = ?, b = ? WHERE rowid = ?" over the given (already checked) columns.
void userModuleUpdateUserRow(Connection& db, std::int64_t rowKey, const Json& values) {
    if (values.empty()) return;
    std::string sql = "UPDATE users SET ";
    sqlite::Params params;
    bool first = true;
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!first) sql += ", ";
        first = false;
        sql += sqlite::quoteIdentifier(it.key()) + " = ?";
        params.push_back(ModuleRowValues::toParam(*it));
    }
    sql += " WHERE rowid = ?";
    params.emplace_back(rowKey);
    db.execute(sql, params);
}

// The stored values of the columns a write names; the audit trail compares like with like, so
// columns the write leaves alone do not read as removed.
Json userModuleStoredValuesOf(const sqlite::Row& row, const Json& written) {
    Json old = Json::object();
    for (auto it = written.begin(); it != written.end(); ++it) {
        const auto found = row.find(it.key());
        old[it.key()] = found == row.end() ? Json() : *found;
    }
    return old;
}

std::string userModuleAuditIdOf(const sqlite::Row& row) {
    if (const auto uuid = ModuleRowValues::text(row, "uuid"); uuid && !uuid->empty()) return *uuid;
    return ModuleRowValues::text(row, "id").value_or("");
}

// The profile user and the sign-in users are read with the users view right; the trusted flows
// that run before anyone signs in find users without it.
constexpr std::string_view kUserModuleViewPermission = "staff_users.view";
constexpr std::string_view kUserModuleUpdatePermission = "staff_users.update";
constexpr std::string_view kUserModuleResetPasswordPermission = "staff_users.reset_password";
constexpr std::string_view kUserModuleOrganizationViewPermission = "organization.view";
constexpr std::string_view kUserModuleOrganizationUpdatePermission = "organization.update";
constexpr const char* kUserModuleRefused = "The current staff role cannot perform this action.";

bool userModuleIsAdministratorRow(const sqlite::Row& row) {
    if (ModuleRowValues::isStoredOne(row.value("is_system_admin", Json()))) return true;
    const std::string role = toLowerAscii(trim(ModuleRowValues::text(row, "role").value_or("")));
    return role == "admin" || role == "owner" || role == "system_admin";
}

// Whether a profile save would make or change an administrator: a new row, or another role,
// administrator flag or password on the selected one.
bool userModuleChangesAdministration(const std::optional<sqlite::Row>& selected, const Json& values) {
    if (!selected) return true;
    for (const char* column : {"role", "is_system_admin", "password"}) {
        if (!values.contains(column)) continue;
        if (ModuleRowValues::text(values, column) != ModuleRowValues::text(*selected, column)) return true;
    }
    return false;
}

}  // namespace

UserModule::UserModule(SqliteDatabase& database) : _database(database) {}

std::optional<sqlite::Row> UserModule::findUserByIdentifier(Connection& db, std::string_view identifier) {
    const auto rowKey = findUserRow(db, identifier);
    if (!rowKey) return std::nullopt;
    return userModuleUserByRowKey(db, *rowKey);
}

std::optional<sqlite::Row> UserModule::findUserByEmail(Connection& db, std::string_view email) {
    if (!db.tableExists("users")) return std::nullopt;
    return db.queryOne("SELECT * FROM users WHERE lower(email) = ? ORDER BY rowid LIMIT 1",
                       {toLowerAscii(trim(email))});
}

std::optional<sqlite::Row> UserModule::findUserByIdentifier(std::string_view identifier) {
    _database.requireCurrentActorPermission(kUserModuleViewPermission, {SystemFlow::SignIn, SystemFlow::PasswordReset});
    return _database.withConnection([&](Connection& db) { return findUserByIdentifier(db, identifier); });
}

std::optional<sqlite::Row> UserModule::findUserByEmail(std::string_view email) {
    _database.requireCurrentActorPermission(kUserModuleViewPermission, {SystemFlow::SignIn, SystemFlow::PasswordReset});
    return _database.withConnection([&](Connection& db) { return findUserByEmail(db, email); });
}

std::optional<sqlite::Row> UserModule::getUserInfo() {
    _database.requireCurrentActorPermission(kUserModuleOrganizationViewPermission,
                                            {SystemFlow::BusinessProfileLoad, SystemFlow::FirstRunSetup});
    return _database.withConnection([](Connection& db) -> std::optional<sqlite::Row> {
        if (!db.tableExists("users")) return std::nullopt;
        return db.queryOne(
            "SELECT * FROM users ORDER BY CASE WHEN COALESCE(is_system_admin, 0) = 1 THEN 0 "
            "WHEN lower(COALESCE(role, '')) = 'admin' THEN 1 ELSE 2 END, id LIMIT 1");
    });
}

void UserModule::saveUserInfo(const nlohmann::ordered_json& values) {
    userModuleRequireKnownColumns(values, kWritableColumns);
    const bool setup = SystemFlowScope::isRunning(_database, SystemFlow::FirstRunSetup);
    if (!setup) _database.requireCurrentActorPermission(kUserModuleOrganizationUpdatePermission);
    _database.executeTransaction([&](Connection& db) {
        const std::string email = toLowerAscii(trim(ModuleRowValues::text(values, "email").value_or("")));
        const auto selected = db.queryOne(
            "SELECT rowid AS row_key, * FROM users "
            "WHERE (?1 <> '' AND lower(COALESCE(email, '')) = ?1) OR COALESCE(is_system_admin, 0) = 1 "
            "OR lower(COALESCE(role, '')) = 'admin' "
            "ORDER BY CASE WHEN ?1 <> '' AND lower(COALESCE(email, '')) = ?1 THEN 0 "
            "WHEN COALESCE(is_system_admin, 0) = 1 THEN 1 ELSE 2 END, id LIMIT 1",
            {email});
        // Making an administrator, or changing one's role or password, is an administrator's act.
        if (!setup && !_database.currentActorHasFullAccess() && userModuleChangesAdministration(selected, values)) {
            throw StateError(kUserModuleRefused);
        }

        std::optional<std::string> auditId = ModuleRowValues::text(values, "uuid");
        if (!auditId && selected) auditId = ModuleRowValues::text(*selected, "uuid");

        AuditRecord audit;
        audit.auditableType = std::string(kUserModuleAuditType);
        if (!selected) {
            if (values.empty()) {
                db.execute("INSERT INTO users DEFAULT VALUES");
            } else {
                std::string columns;
                std::string marks;
                sqlite::Params params;
                for (auto it = values.begin(); it != values.end(); ++it) {
                    if (!columns.empty()) {
                        columns += ", ";
                        marks += ", ";
                    }
                    columns += sqlite::quoteIdentifier(it.key());
                    marks += "?";
                    params.push_back(ModuleRowValues::toParam(*it));
                }
                db.execute("INSERT INTO users (" + columns + ") VALUES (" + marks + ")", params);
            }
            audit.event = "CREATE";
            audit.newValues = values;
        } else {
            userModuleUpdateUserRow(db, (*selected)["row_key"].get<std::int64_t>(), values);
            audit.event = "UPDATE";
            audit.oldValues = userModuleStoredValuesOf(*selected, values);
            audit.newValues = values;
        }
        if (auditId) {
            audit.auditableId = *auditId;
            _database.audit().recordAudit(db, audit);
        }
    });
    _database.markAsDirty();
}

bool UserModule::updateUserPassword(std::string_view email, const std::string& passwordHash) {
    bool written = false;
    _database.executeTransaction([&](Connection& db) {
        const auto user = findUserByEmail(db, email);
        if (!user) return;
        // A forgotten password after a confirmed one-time code, or the user's own change; anyone
        // else needs the reset right, and only an administrator resets an administrator's password.
        if (!SystemFlowScope::isRunning(_database, SystemFlow::PasswordReset) &&
            !StoreAccess::isActorUser(_database, *user)) {
            _database.requireCurrentActorPermission(kUserModuleResetPasswordPermission);
            if (userModuleIsAdministratorRow(*user) && !_database.currentActorHasFullAccess()) throw StateError(kUserModuleRefused);
        }
        db.execute("UPDATE users SET password = ? WHERE id = ?", {passwordHash, (*user)["id"].get<std::int64_t>()});
        written = true;
        AuditRecord audit;
        audit.auditableType = std::string(kUserModuleAuditType);
        audit.auditableId = userModuleAuditIdOf(*user);
        audit.event = "UPDATE";
        _database.audit().recordAudit(db, audit);
    });
    if (written) _database.markAsDirty();
    return written;
}

std::optional<sqlite::Row> UserModule::updateUserProfileById(std::string_view idOrUuid,
                                                             const nlohmann::ordered_json& values) {
    userModuleRequireKnownColumns(values, kProfileColumns);
    Json written = Json::object();
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!it->is_null()) written[it.key()] = *it;
    }
    std::optional<sqlite::Row> result;
    bool changed = false;
    _database.executeTransaction([&](Connection& db) {
        const std::string key = trim(idOrUuid);
        if (key.empty() || !db.tableExists("users")) return;
        const auto before = db.queryOne(
            "SELECT * FROM users WHERE CAST(id AS TEXT) = ?1 OR uuid = ?1 ORDER BY rowid LIMIT 1", {key});
        if (!before) return;
        if (!StoreAccess::isActorUser(_database, *before)) _database.requireCurrentActorPermission(kUserModuleUpdatePermission);
        const std::int64_t id = (*before)["id"].get<std::int64_t>();
        if (written.empty()) {
            result = before;
            return;
        }
        userModuleUpdateUserRow(db, id, written);
        changed = true;
        result = userModuleUserByRowKey(db, id);
        AuditRecord audit;
        audit.auditableType = std::string(kUserModuleAuditType);
        audit.auditableId = userModuleAuditIdOf(result ? *result : *before);
        audit.event = "UPDATE";
        audit.oldValues = userModuleStoredValuesOf(*before, written);
        audit.newValues = written;
        _database.audit().recordAudit(db, audit);
    });
    if (changed) _database.markAsDirty();
    return result;
}

std::optional<nlohmann::ordered_json> UserModule::getUserPreference(std::string_view userKey, std::string_view key) {
    return _database.withConnection([&](Connection& db) -> std::optional<Json> {
        const auto stored = userModuleReadPreferences(db, userKey);
        if (!stored) return std::nullopt;
        requireOwnPreferences(db, stored->rowKey);
        const auto it = stored->values.find(std::string(key));
        if (it == stored->values.end() || it->is_null()) return std::nullopt;
        return *it;
    });
}

void UserModule::saveUserPreference(std::string_view userKey, std::string_view key,
                                    const nlohmann::ordered_json& value) {
    bool written = false;
    _database.executeTransaction([&](Connection& db) {
        auto stored = userModuleReadPreferences(db, userKey);
        if (!stored) return;
        requireOwnPreferences(db, stored->rowKey);
        stored->values[std::string(key)] = value;
        db.execute("UPDATE users SET global_prefs = ? WHERE rowid = ?", {stored->values.dump(), stored->rowKey});
        written = true;
    });
    if (written) _database.markAsDirty();
}

void UserModule::requireOwnPreferences(Connection& db, std::int64_t rowKey) const {
    if (_database.currentActorHasFullAccess()) return;
    const auto user = userModuleUserByRowKey(db, rowKey);
    if (!user || !StoreAccess::isActorUser(_database, *user)) throw StateError(kUserModuleRefused);
}

}  // namespace shelvora
