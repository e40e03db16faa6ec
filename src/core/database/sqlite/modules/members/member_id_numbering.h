#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/database/sqlite/modules/members/member_values.h"

// Member IDs ("library_card_number"): typed by staff, or numbered from the organization's
// "member_id" settings as prefix, member type code, zero-padded serial and postfix. IDs are
// unique per organization without regard to letter case.
namespace shelvora::members {

inline constexpr const char* kMemberIdKey = "library_card_number";

// The settings in their normalised form (exactly the keys mode, prefix, use_member_type_code,
// member_type_chars, separator, starting_number, current_number, total_digits, postfix,
// reset_rule, in that order), from a map or JSON object text.
Json normalizeMemberIdSettings(const Json& value);
// Only A-Z, a-z, 0-9, "_" and "-" remain.
std::string cleanMemberIdText(const Json& value);
// "-" or "_" when the text starts with one, else "".
std::string cleanMemberIdSeparator(const Json& value);

// One ID for the number; memberType is a member_types row or null.
std::string formatMemberId(const Json& settings, const Json& memberType, long long number);

// The first number to try: starting_number while the organization has no member, else
// current_number + 1 (starting_number while current_number is below 1).
long long nextMemberIdStartNumber(sqlite::Connection& db, std::string_view organization, const Json& settings);

// Whether another member of the organization holds the ID (any letter case, surrounding blanks
// ignored), in the members column or a "library_card_number" field value; the excluded member
// does not count. Both probes are index look-ups.
bool memberIdExists(sqlite::Connection& db, std::string_view organization, std::string_view memberId,
                    const std::optional<std::string>& excludeMemberId = std::nullopt);

// {"member_id", "next_number"} of the first free ID from startNumber (else the number choice),
// skipping the reserved IDs (trimmed, lower-cased). Refuses "Unable to generate a unique Member
// ID." after 100,000 numbers.
Json nextAvailableMemberId(sqlite::Connection& db, std::string_view organization, const Json& settings,
                           const Json& memberType, std::optional<long long> startNumber = std::nullopt,
                           const std::set<std::string>& reserved = {});

// The submitted member ID of a field value list: the display form of the first
// "library_card_number" entry, trimmed; "" without one.
std::string submittedMemberId(const Json& fieldValues);

// The create path's step: a list without a submitted member ID, in an organization that numbers
// IDs automatically, gets the next free ID and the organization's current_number moves to it
// (inside the caller's transaction). Otherwise the list comes back unchanged. `stationary` is the
// organization's stationary settings as read by the caller; it is kept in step with what is written.
Json withGeneratedMemberId(sqlite::Connection& db, std::string_view organization, Json& stationary,
                           const Json& memberType, const Json& fieldValues);

// The member type a preview takes its code from: the organization's active type with the id,
// else its first active type by display order and name; null when it has none.
Json memberTypeForPreview(sqlite::Connection& db, std::string_view organization, std::string_view memberTypeId);

}  // namespace shelvora::members
