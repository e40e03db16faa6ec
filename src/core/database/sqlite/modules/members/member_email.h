#pragma once

#include <string>
#include <string_view>

#include "core/database/sqlite/modules/members/member_values.h"

// Generated member e-mail addresses: a local-only address made from the member's name or member
// ID and the organization's local domain ("member_email" of the stationary settings), unique
// among every login of the database.
namespace shelvora::members {

// The normalised settings (mode, domain_base, domain_suffix, source, separator, serial_digits) of
// a map or JSON text; given the whole stationary settings object, its "member_email" object.
Json normalizeMemberEmailSettings(const Json& value);

std::string cleanEmailSeparator(const Json& value);
std::string cleanLocalDomainBase(const Json& value);
std::string cleanGeneratedEmailDomainSuffix(const Json& value);
std::string cleanEmailLocalPart(std::string_view text, std::string_view separator);

// The organization's settings (normalised).
Json memberEmailSettingsFor(sqlite::Connection& db, std::string_view organization);

// One candidate address for serial 0, 1, 2 ...; values are the submitted values by field key.
std::string formatMemberEmail(const Json& settings, const Json& memberType, const Json& values, long long serial);

// The first free candidate. The addresses already taken under the candidates' local part and
// domain are read with one indexed range query, so a name that yields the bare "member" costs one
// look-up however many members share it. Refuses "Unable to generate a unique local email
// address." after 10,000 candidates.
std::string generateMemberEmail(sqlite::Connection& db, const Json& memberType, const Json& values,
                                const Json& settings);

// Whether a login already uses the address (any letter case).
bool emailExists(sqlite::Connection& db, std::string_view address);

// Ends in ".local" or ".auto" once trimmed and lower-cased.
bool isGeneratedMemberEmail(std::string_view address);

}  // namespace shelvora::members
