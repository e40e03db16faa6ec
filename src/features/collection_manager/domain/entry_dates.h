#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/utils/calendar_date.h"

// Calendar dates of the entry forms: stored as "YYYY-MM-DD", shown in the user's date pattern and
// picked between 1 January 1800 and 1 January 2300.
namespace shelvora {

inline constexpr CalendarDate kEntryFirstPickableDate{1800, 1, 1};
inline constexpr CalendarDate kEntryLastPickableDate{2300, 1, 1};

// The date of a leading "YYYY-MM-DD" (anything may follow); none for other text and for dates
// that do not exist (2024-13-45 is no date).
std::optional<CalendarDate> parseEntryIsoDate(std::string_view text);
// "YYYY-MM-DD".
std::string formatEntryIsoDate(const CalendarDate& date);
// The shown form: "" for blank text, the date in the pattern, or the text unchanged when it is
// no date.
std::string formatDateForField(std::string_view stored, std::string_view datePattern);
// The date the picker opens on: the stored date moved into the pickable range, else today.
CalendarDate entryPickerInitialDate(std::string_view stored, const CalendarDate& today);

}  // namespace shelvora
