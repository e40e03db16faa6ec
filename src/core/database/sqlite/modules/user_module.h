#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {

// A user's phone without the punctuation a sign-in ignores; idx_users_phone_plain indexes this
// very expression, so a look-up must spell it the same way.
inline constexpr std::string_view kUserPhonePlainExpression =
    "REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(phone, '+', ''), ' ', ''), '-', ''), '(', ''), ')', '')";

// The statement that reads the users an identifier may name (by e-mail, uuid, id or phone), each
// through an index, in table order; none for a blank identifier. Sign-in identities are asked
// after it. The rows still need the exact match of the sign-in rules.
struct UserLookupStatement {
    std::string text;
    sqlite::Params params;
};
std::optional<UserLookupStatement> userLookupStatement(sqlite::Connection& db, std::string_view identifier);

class SqliteDatabase;

// The local users: the organization's profile user and the sign-in users of staff accounts and
// members. Rows are maps of every users column, in column order.
//
// A user is found by an identifier (trimmed and lower-cased): the first row, in table order,
// whose lower-cased e-mail, lower-cased uuid or id as text equals it, or whose phone (without
// "+", blanks, "-", "(" and ")") equals the identifier's digits, alone or after the dialing
// code's digits; else the first user that owns a user_identities value equal to it (lower-cased).
//
// Preferences are one JSON object per user in users.global_prefs; a value that is not a JSON
// object reads as an empty object. A database whose users table has no global_prefs column
// answers no values and stores nothing. Engine failures are thrown.
//
// Access (refusals throw StateError "The current staff role cannot perform this action."): the
// profile user is read with "organization.view" (or by the start-up profile load and first-run
// setup) and saved with "organization.update" (or by first-run setup), where making or changing
// an administrator, a role or a password needs full access; users are found with
// "staff_users.view" (or by sign-in and password reset); a password is changed by its own user, by
// password reset, or with "staff_users.reset_password" (an administrator's only with full
// access); a profile by its own user or with "staff_users.update"; preferences only by their own
// user or with full access.
class UserModule {
public:
    explicit UserModule(SqliteDatabase& database);

    // The organization's profile user: a system administrator first, then a user whose role is
    // "admin", then any user; ties by id. None with no users.
    std::optional<sqlite::Row> getUserInfo();

    // Saves the profile user in one transaction: updates the user with the given e-mail
    // (trimmed, any letter case), else the system administrator, else an "admin", writing every
    // given value (null clears a column); inserts the values when there is none. Audited under
    // the given uuid, else the stored one. Throws std::invalid_argument for a key that is not a
    // users column that may be written (the id is never written).
    void saveUserInfo(const nlohmann::ordered_json& values);

    // The user an identifier names (see above), or none; a blank identifier names nobody.
    std::optional<sqlite::Row> findUserByIdentifier(std::string_view identifier);
    // The first user whose lower-cased e-mail equals the trimmed, lower-cased argument.
    std::optional<sqlite::Row> findUserByEmail(std::string_view email);

    // Replaces the password hash of the user findUserByEmail finds, and only that user: other
    // rows that happen to share the e-mail keep theirs. False (nothing written) when no user has
    // the e-mail. The audit entry never holds the hash.
    bool updateUserPassword(std::string_view email, const std::string& passwordHash);

    // Updates the profile of the user whose id (as text) or uuid equals idOrUuid. Null values
    // leave their column unchanged. The profile columns are name, designation, dialing_code,
    // country_name, country_iso, phone, address and profile_image; any other key throws
    // std::invalid_argument. Answers the row as stored afterwards, or none when no user matches.
    std::optional<sqlite::Row> updateUserProfileById(std::string_view idOrUuid, const nlohmann::ordered_json& values);

    // The value stored under key for the user; none when no user matches, the key is absent or
    // its value is null.
    std::optional<nlohmann::ordered_json> getUserPreference(std::string_view userKey, std::string_view key);
    // Sets key to value in the user's preferences and writes the whole object back, in one
    // transaction. Does nothing when no user matches.
    void saveUserPreference(std::string_view userKey, std::string_view key, const nlohmann::ordered_json& value);

    // The same lookups on a connection the caller already holds (inside its transaction).
    static std::optional<sqlite::Row> findUserByIdentifier(sqlite::Connection& db, std::string_view identifier);
    static std::optional<sqlite::Row> findUserByEmail(sqlite::Connection& db, std::string_view email);

private:
    // Preferences are the user's own: only that user, or an administrator, reads or writes them.
    void requireOwnPreferences(sqlite::Connection& db, std::int64_t rowKey) const;

    SqliteDatabase& _database;
};

}  // namespace shelvora
