#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {

class SqliteDatabase;

// Access rules the organization and staff stores share, on top of the actor checks of
// SqliteDatabase. Refusals throw StateError "The current staff role cannot perform this action.".
namespace StoreAccess {

// The organization a call works in: the session's (the actor's), else the store's own local
// organization resolved over the caller's tables. Never an id a caller passes in.
std::string sessionOrganization(const SqliteDatabase& database, sqlite::Connection& db,
                                const std::vector<std::string_view>& tables);

// The same for a call that names an organization: a blank id, or the session's own, passes;
// another organization is refused.
std::string requireSessionOrganization(const SqliteDatabase& database, sqlite::Connection& db,
                                       const std::optional<std::string>& requested,
                                       const std::vector<std::string_view>& tables);

// Passes when the actor holds at least one of the keys.
void requireAnyPermission(const SqliteDatabase& database, std::initializer_list<std::string_view> keys);

// Nobody hands out rights they do not hold: passes when the actor has full access or holds every
// key.
void requireHoldsAll(const SqliteDatabase& database, const std::vector<std::string>& keys);

// One text member of a payload and its cap in characters.
struct TextCap {
    std::string_view key;
    std::string_view label;
    std::size_t maxCharacters;
};

// Refuses (StateError "<label> cannot exceed <cap> characters.") a string member longer than its
// cap, before any other work on the payload.
void requireTextCaps(const nlohmann::ordered_json& payload, std::initializer_list<TextCap> caps);

// Whether the users row is the actor's own: its id as text, its uuid or its e-mail (any letter
// case) equals the actor id.
bool isActorUser(const SqliteDatabase& database, const sqlite::Row& user);

}  // namespace StoreAccess
}  // namespace shelvora
