#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shelvora {

class SqliteDatabase;

// The local users of the organization, as far as the per-user view preferences need them.
//
// A user is found by an identifier (trimmed and lower-cased): the first row, in table order,
// whose lower-cased e-mail, lower-cased uuid or id as text equals it, or whose phone (without
// "+", blanks, "-", "(" and ")") equals the identifier's digits, alone or after the dialing
// code's digits; else the first user that owns a user_identities value equal to it (lower-cased).
//
// Preferences are one JSON object per user in users.global_prefs; a value that is not a JSON
// object reads as an empty object. A database whose users table has no global_prefs column
// answers no values and stores nothing. Engine failures are thrown.
class UserModule {
public:
    explicit UserModule(SqliteDatabase& database);

    // The value stored under key for the user; none when no user matches, the key is absent or
    // its value is null.
    std::optional<nlohmann::ordered_json> getUserPreference(std::string_view userKey, std::string_view key);
    // Sets key to value in the user's preferences and writes the whole object back, in one
    // transaction. Does nothing when no user matches.
    void saveUserPreference(std::string_view userKey, std::string_view key, const nlohmann::ordered_json& value);

private:
    SqliteDatabase& _database;
};

}  // namespace shelvora
