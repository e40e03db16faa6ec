#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {

class SqliteDatabase;

// The organization's staff accounts: each has its own users row (credentials and profile), a
// staff role and one library_access row per library it may work in. Also builds the login
// context of a signed-in user (staff_login_context.cpp).
//
// Every operation answers decorated rows: the staff_accounts row with, set in this order,
// employee_id; name, email, dialing_code, phone, designation, country, country_iso and
// profile_image_url from the users row; role (the staff_roles row with its permissions decoded
// into a list, or null); library_ids and libraries (the account's existing libraries by creation
// time, then name); must_change_password (true only for a stored 1) and can_delete (true until
// the first sign-in).
//
// Refusals throw StateError with the sentence the screens show and write nothing; engine errors
// pass unchanged. Every operation first creates missing tables and columns.
//
// Access: "staff_users.view", "staff_users.create", "staff_users.update" (and
// "staff_users.deactivate" to change the status), "staff_users.delete" and
// "staff_users.reset_password". Without full access the actor must reach every library the
// account has or gets and hold every key of its role; lists hold only accounts that work in one
// of the actor's libraries. The organization is the session's; a payload's tenant_id is not
// taken. The login context serves sign-in (SystemFlow::SignIn), its own user, or
// "staff_users.view"; only sign-in stamps a login; the forced password change is sign-in's or the
// user's own.
class StaffAccountModule {
public:
    explicit StaffAccountModule(SqliteDatabase& database);

    // The organization's accounts by creation time, then name. Accounts whose users row or role
    // row is missing are not listed.
    std::vector<sqlite::Row> getStaffAccountRows(std::string_view tenantId);

    // Payload: tenant_id, staff_role_id, employee_id, name, email, dialing_code, country,
    // country_iso, phone, profile_image, designation, date_of_joining, status, library_ids,
    // password_hash, and optionally id (the account's) and user_id (the users uuid). Refuses a
    // taken e-mail (any letter case or surrounding blanks), a phone that repeats the dialing code,
    // a taken phone identity, no library and a staff ID already used in the organization (any
    // letter case).
    sqlite::Row createStaffAccountRow(const nlohmann::ordered_json& payload);

    // The same checks, leaving the account's own users row and the account itself out. Null
    // values and an empty staff ID keep the stored values. Throws "Staff account not found.".
    sqlite::Row updateStaffAccountRow(std::string_view id, const nlohmann::ordered_json& payload);

    // Deletes the account, its library accesses and its users row (the users row stays while
    // another staff account or member record still signs in with it). Answers the account's
    // profile image path. An unknown id does nothing; an account that has signed in is refused.
    std::optional<std::string> deleteStaffAccountRow(std::string_view id);

    // Stores the new hash and asks for a password change at the next sign-in. Member records of
    // the same user are left alone. Throws "Staff account not found.".
    sqlite::Row resetStaffAccountPasswordRow(std::string_view id, const std::string& passwordHash);

    // --- Login context (staff_login_context.cpp) -----------------------------------------------

    // The users row with must_change_password, staff_accounts, members and library_access added
    // at the end (see staff_login_context.h); the row unchanged when it has no id or the user has
    // neither a staff account nor a member record.
    sqlite::Row buildStaffLoginContext(const nlohmann::ordered_json& user);
    // Stamps the sign-in on every staff account and member record of the user (first_login_at
    // only once). Not audited; does not move the change counter.
    void recordStaffLoginForUser(std::string_view userId);
    // Stores the user's own new password hash, clears the change request on all of the user's
    // staff accounts and member records, and answers the new login context; none when no user has
    // the e-mail.
    std::optional<sqlite::Row> forceStaffPasswordChange(std::string_view email, const std::string& passwordHash);

private:
    SqliteDatabase& _database;
};

// Connection-level pieces shared by the account operations and the login context.
namespace StaffAccountRows {

// Creates staff_accounts, library_access and their indexes when missing and adds employee_id to
// an older staff_accounts table.
void ensureTables(sqlite::Connection& db);

// The account decorated as described on StaffAccountModule.
sqlite::Row decorate(sqlite::Connection& db, const sqlite::Row& account);

// A list gives its elements as text; JSON list text gives its elements; other non-blank text is
// split at commas (parts trimmed, empty ones dropped); anything else gives no keys.
std::vector<std::string> decodePermissions(const nlohmann::ordered_json& value);

// "<dialing code digits>:<phone digits>", or the phone digits alone when the code has none;
// none when the phone has no digits.
std::optional<std::string> phoneIdentity(std::string_view dialingCode, std::string_view phone);

// True when the phone's digits start with the dialing code's digits and go on after them.
bool phoneContainsDialingCode(std::string_view phone, std::string_view dialingCode);

}  // namespace StaffAccountRows

}  // namespace shelvora
