#pragma once

#include <array>
#include <string>
#include <string_view>

namespace shelvora {

// Month, weekday and day-period names of one language, as ICU gives them.
struct DateNames {
    std::array<std::string, 12> months;
    std::array<std::string, 12> monthAbbreviations;
    std::array<std::string, 7> weekdays;  // Sunday first
    std::array<std::string, 7> weekdayAbbreviations;
    std::array<std::string, 2> dayPeriods;  // before and after noon
};

// The names for a language code ("en", "bn", "ar"); anything else is English. Built once per
// language and kept for the life of the process, so formatting many dates looks nothing up again.
const DateNames& dateNamesFor(std::string_view language);

// The names shown dates and times use: those of the screen's language once it is set, English
// before. The date and time patterns stay the organization's; only the names change.
const DateNames& displayDateNames();
void setDisplayDateLanguage(std::string_view language);

}  // namespace shelvora
