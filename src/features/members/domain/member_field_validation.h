#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/localization/app_language.h"
#include "core/utils/calendar_date.h"

namespace shelvora {

struct MemberTypeField;

// The four parts of a phone value held by the member form.
struct MemberPhoneParts {
    std::string phone;
    std::string dialingCode;  // "+91"
    std::string country;
    std::string countryIso;  // lower case
};

// The parts of a phone map ("phone", "dialing_code", "country", "country_iso"), each trimmed;
// nothing for another value or a map whose four parts are all empty.
std::optional<MemberPhoneParts> memberPhoneParts(const nlohmann::ordered_json& value);

// The message that keeps a field's value from being saved, or nothing when it is acceptable.
// The fixed parts of the messages are English in every language; the field's label follows it.
std::optional<std::string> validateMemberFieldValue(const MemberTypeField& field, const nlohmann::ordered_json& value,
                                                    AppLanguage language);

// "YYYY-MM-DD", the year padded to four digits.
std::string memberDateToIso(const CalendarDate& date);
// Exactly "YYYY-MM-DD"; a month or day out of range rolls over into the following month or
// year as calendar arithmetic gives it (2026-02-30 is 2026-03-02). Any other text gives nothing.
std::optional<CalendarDate> parseMemberIsoDate(std::string_view text);

}  // namespace shelvora
