#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"

// The login context of a signed-in local user: the users row (all its columns, in order) with
// four keys added at the end, in this order:
//   must_change_password  true when any of the user's staff accounts or member records asks for it
//   staff_accounts        the user's accounts, decorated as the staff account list decorates them
//   members               the user's member records with must_change_password as a boolean and
//                         member_type / membership_plan as {id, name, code, status} or null
//   library_access        one entry per library_access row of the user, by the library's
//                         creation time, then name (rows whose library is gone come first)
// Each library_access entry has exactly these keys, in this order: id, tenant_id, user_id,
// library_id (null when the library is gone), staff_account_id, staff_role_id, role, metadata
// (the stored text), permissions, staff_role_active, library {id, tenant_id, name, description,
// logo, is_main, created_at}, staff_status, must_change_password. Role, permissions, status and
// the change flag come from the user's own staff account named by staff_account_id.
//
// The sign-in screen, LmsUser and LibraryAccess read these keys; their names and order are a
// contract.
namespace shelvora::StaffLoginContext {

// Builds the context on the caller's connection (see above).
sqlite::Row build(sqlite::Connection& db, const nlohmann::ordered_json& user);

// A member row for the context.
sqlite::Row decorateMemberLoginRow(sqlite::Connection& db, const sqlite::Row& member);

// The text of metadata[key] when metadata is non-blank text holding a JSON object with that key;
// none otherwise (invalid JSON included).
std::optional<std::string> decodeMetadataValue(const nlohmann::ordered_json& metadata, std::string_view key);

// A role's active flag: missing or null is on, a boolean is itself, otherwise on only when its
// text form is "1" (so 0, "0", "true" and "yes" are off).
bool isActiveFlag(const nlohmann::ordered_json& value);

}  // namespace shelvora::StaffLoginContext
