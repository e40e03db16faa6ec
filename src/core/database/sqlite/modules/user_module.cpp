#include "core/database/sqlite/modules/user_module.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using sqlite::Connection;

// The columns a user can be recognised by, in the order the match is tried.
constexpr const char* kLookupColumns[] = {"id", "uuid", "email", "phone", "dialing_code"};
constexpr const char* kPreferencesColumn = "global_prefs";

bool contains(const std::vector<std::string>& columns, std::string_view name) {
    for (const auto& column : columns) {
        if (column == name) return true;
    }
    return false;
}

// A column value as text: "" for null or a missing column, numbers as JSON writes them.
std::string columnText(const sqlite::Row& row, const char* column) {
    const auto it = row.find(column);
    if (it == row.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

std::string digitsOf(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    return digits;
}

std::string withoutPhonePunctuation(std::string_view phone) {
    std::string cleaned;
    for (const char c : phone) {
        if (c != '+' && c != ' ' && c != '-' && c != '(' && c != ')') cleaned.push_back(c);
    }
    return cleaned;
}

// The rowid of the user the identifier names, or none.
std::optional<std::int64_t> findUserRow(Connection& db, std::string_view userKey) {
    const std::string identifier = toLowerAscii(trim(userKey));
    if (identifier.empty() || !db.tableExists("users")) return std::nullopt;

    const auto columns = db.columnNames("users");
    std::string sql = "SELECT rowid AS row_key";
    for (const char* column : kLookupColumns) {
        if (contains(columns, column)) sql += ", " + sqlite::quoteIdentifier(column);
    }
    sql += " FROM users ORDER BY rowid";

    const std::string digits = digitsOf(identifier);
    for (const auto& row : db.query(sql)) {
        const std::string phone = withoutPhonePunctuation(columnText(row, "phone"));
        // A user without a phone is never matched by digits: the dialing code alone would
        // otherwise match any identifier whose only digits are that code ("ann1@x.org" and "+1").
        const bool phoneMatches =
            !digits.empty() && !phone.empty() &&
            (digits == phone || digits == digitsOf(columnText(row, "dialing_code")) + phone);
        if (toLowerAscii(columnText(row, "email")) == identifier ||
            toLowerAscii(columnText(row, "uuid")) == identifier || columnText(row, "id") == identifier ||
            phoneMatches) {
            return row["row_key"].get<std::int64_t>();
        }
    }

    if (!contains(columns, "id") || !db.tableExists("user_identities")) return std::nullopt;
    const auto identityColumns = db.columnNames("user_identities");
    if (!contains(identityColumns, "user_id") || !contains(identityColumns, "value")) return std::nullopt;
    const auto rowKey = db.queryValue(
        "SELECT u.rowid FROM users u WHERE EXISTS (SELECT 1 FROM user_identities i "
        "WHERE i.user_id = u.id AND lower(i.value) = ?) ORDER BY u.rowid LIMIT 1",
        {identifier});
    if (!rowKey || rowKey->isNull()) return std::nullopt;
    return rowKey->toJson().get<std::int64_t>();
}

struct StoredPreferences {
    std::int64_t rowKey = 0;
    Json values = Json::object();
};

// The user's preferences object; none when no user matches or the column does not exist.
std::optional<StoredPreferences> readPreferences(Connection& db, std::string_view userKey) {
    const auto rowKey = findUserRow(db, userKey);
    if (!rowKey || !contains(db.columnNames("users"), kPreferencesColumn)) return std::nullopt;
    StoredPreferences stored{*rowKey};
    const auto text = db.queryValue("SELECT global_prefs FROM users WHERE rowid = ?", {*rowKey});
    if (text && std::holds_alternative<std::string>(text->storage())) {
        auto parsed = Json::parse(std::get<std::string>(text->storage()), nullptr, false);
        if (parsed.is_object()) stored.values = std::move(parsed);
    }
    return stored;
}

}  // namespace

UserModule::UserModule(SqliteDatabase& database) : _database(database) {}

std::optional<nlohmann::ordered_json> UserModule::getUserPreference(std::string_view userKey, std::string_view key) {
    return _database.withConnection([&](Connection& db) -> std::optional<Json> {
        const auto stored = readPreferences(db, userKey);
        if (!stored) return std::nullopt;
        const auto it = stored->values.find(std::string(key));
        if (it == stored->values.end() || it->is_null()) return std::nullopt;
        return *it;
    });
}

void UserModule::saveUserPreference(std::string_view userKey, std::string_view key,
                                    const nlohmann::ordered_json& value) {
    bool written = false;
    _database.executeTransaction([&](Connection& db) {
        auto stored = readPreferences(db, userKey);
        if (!stored) return;
        stored->values[std::string(key)] = value;
        db.execute("UPDATE users SET global_prefs = ? WHERE rowid = ?", {stored->values.dump(), stored->rowKey});
        written = true;
    });
    if (written) _database.markAsDirty();
}

}  // namespace shelvora
