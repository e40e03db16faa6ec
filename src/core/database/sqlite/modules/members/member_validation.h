#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/modules/members/member_values.h"

// The checks a member save passes before anything is written: the login identity against every
// login of the database, and the field values against the member type's enabled fields and the
// other members of the organization. Each failure throws StateError with the sentence the form
// shows.
namespace shelvora::members {

// "An account with this email already exists." / "An account with this phone number already
// exists." when another users row (staff included, any organization) has the e-mail (any letter
// case) or the phone identity.
void validateUniqueUser(sqlite::Connection& db, const std::string& email, const std::optional<std::string>& phoneIdentity,
                        const std::optional<std::string>& excludeUserId = std::nullopt);

// Checks every enabled field in turn (required, e-mail, number, date, phone, single and multiple
// choice, unique), then the member ID (required, unique in the organization). A required "email"
// field may stay blank while the organization generates member e-mail addresses. A Member ID the
// caller has just numbered and found free in this transaction (`numberedMemberId`) is not searched
// for again.
void validateFieldValues(sqlite::Connection& db, const std::string& organization,
                         const std::vector<sqlite::Row>& enabledFields, const Json& fieldValues,
                         bool memberEmailGenerated, const std::optional<std::string>& excludeMemberId = std::nullopt,
                         std::string_view numberedMemberId = {});

}  // namespace shelvora::members
