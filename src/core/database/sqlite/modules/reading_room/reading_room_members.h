#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

// What reservations and check-ins ask of a member and of the settings.
namespace shelvora::reading_room {

// A whole-number setting; the fallback when it is missing or not a number.
long long settingNumber(const nlohmann::ordered_json& settings, const char* key, long long fallback);

// Whether the member's plan lets them use the reading room: yes without a rule, with the rule off or
// with an empty value; "false", "0", "no", "off", false and 0 refuse.
bool planIncludesReadingRoom(sqlite::Connection& db, const nlohmann::ordered_json& member);

// Refuses with StateError when the membership ended before `today` ("YYYY-MM-DD", the organization's
// day) or the plan does not include the reading room.
void assertMemberMayUseReadingRoom(sqlite::Connection& db, const nlohmann::ordered_json& member,
                                   const std::string& today);

}  // namespace shelvora::reading_room
