#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/utils/calendar_date.h"
#include "core/utils/checked_time.h"
#include "core/utils/clock.h"

// Dates a person types into a date field, in the organization's date pattern. They are read as
// DateFormatter reads them and kept only inside the typed-date window (1900 to 2199, the picker's
// range): "15/06/1600" or "31/12/9999" is no date a librarian meant, and would wrap once it
// becomes an instant.
namespace shelvora::typed_date {

std::optional<CalendarDate> parse(std::string_view text, std::string_view pattern,
                                  const Clock& clock = systemClockInstance());
// That date as "YYYY-MM-DD".
std::optional<std::string> normalize(std::string_view text, std::string_view pattern,
                                     const Clock& clock = systemClockInstance());

// "<label> must fall from 1900 to 2199." when the text reads as a day outside the window;
// nothing for a day inside it or text that is no day at all (the field's own sentence says so).
std::optional<std::string> windowRefusal(std::string_view label, std::string_view text, std::string_view pattern,
                                         const Clock& clock = systemClockInstance());

// Throws StateError with that sentence (code "date_outside_window") when `isoText` begins with a
// day whose year lies outside `window`.
void requireInWindow(std::string_view label, std::string_view isoText,
                     checked_time::YearWindow window = checked_time::kTypedDates);

}  // namespace shelvora::typed_date
