#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/database/sqlite/modules/members/member_values.h"

namespace shelvora {
class SqliteDatabase;
}

// The organization of member-store work and its stationary settings: one JSON object per
// organization in tenants.stationary_settings, read and written whole ("member_id" for member ID
// numbering, "member_email" for generated e-mail addresses; other keys are carried along).
namespace shelvora::members {

// The organization id for member-store work, from the tenants table only: the given id when such
// a row exists, else "local-organization" when it exists, else the oldest organization, else the
// trimmed given id.
std::string resolveMemberTenantId(sqlite::Connection& db, std::string_view tenantId);

// The organization of one member operation: the session's (a call naming another organization is
// refused with "The current staff role cannot perform this action."), else resolveMemberTenantId.
std::string memberOrganization(const SqliteDatabase& database, sqlite::Connection& db, std::string_view requested);

// The organization's stationary settings object (an empty object when the row is missing or its
// text is not a JSON object).
Json readStationarySettings(sqlite::Connection& db, std::string_view organization);
// Writes the whole object onto the organization's row; nothing when there is no such row.
void writeStationarySettings(sqlite::Connection& db, std::string_view organization, const Json& settings);

}  // namespace shelvora::members
