#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/utils/calendar_date.h"
#include "core/utils/clock.h"

namespace shelvora {

// The rules of the organization calendar page and its dialogs, apart from the widgets.
namespace organization_calendar {

using Map = nlohmann::ordered_json;

struct Month {
    int year = 1970;
    int month = 1;  // 1-12
    friend bool operator==(const Month&, const Month&) = default;
};
// The month `delta` months away, the year carried.
Month movedMonth(Month month, int delta);
int daysInMonth(Month month);
// 0 = Sunday ... 6 = Saturday.
int weekdayNumber(const CalendarDate& date);
// "yyyy-MM-dd".
std::string dayKey(const CalendarDate& date);

// The organization's today in its zone; a zone the database does not know gives the machine's
// local date.
CalendarDate organizationToday(std::string_view zone, const Clock& clock);
// The zone of a calendar answer ("settings" "timezone"), "UTC" when missing.
std::string zoneOf(const Map& calendar);
// The weekly holidays of a settings map, {0} (Sunday) when the list is missing.
std::set<int> weeklyHolidaysOf(const Map& settings);
// The last holiday of the answer's list on that day key, or none.
std::optional<Map> holidayOn(const Map& calendar, std::string_view key);
// A listed holiday's reason, trimmed; "" when none.
std::string reasonOf(const Map& holiday);

// One cell of the month grid: empty before the first and after the last day.
struct GridCell {
    std::optional<CalendarDate> date;
    std::optional<Map> holiday;
    bool weekly = false;
    bool today = false;
    bool closed() const { return holiday.has_value() || weekly; }
};
// Weeks from Sunday: the leading blanks, the days, and blanks up to a whole week.
std::vector<GridCell> monthGrid(Month month, const Map& calendar, const CalendarDate& today);

// The holiday dialog's change rule. With the box unticked and no listed holiday there is
// nothing to save, whatever the reason field holds.
struct HolidayDialogState {
    bool hasHoliday = false;
    std::string storedReason;  // trimmed
    bool marked = false;
    std::string reason;
    bool canRemove = false;
    bool removing() const { return !marked && canRemove; }
    bool dirty() const;
};

// The settings dialog: what it opens with and what a save sends.
struct CalendarSettingsChoice {
    std::set<int> weekly;
    bool extendDueDate = true;
    static CalendarSettingsChoice fromSettings(const Map& settings);
    // "weeklyHolidays" ascending, "extendDueDate".
    Map toSettings() const;
    friend bool operator==(const CalendarSettingsChoice&, const CalendarSettingsChoice&) = default;
};

// The answer's "message", or the fallback.
std::string answerMessage(const Map& answer, std::string_view fallback);

// The import format notice: the text around the last occurrence of the format.
struct FormatNotice {
    bool found = false;
    std::string before;  // trimmed at its end
    std::string format;
    std::string after;  // trimmed at its start
};
FormatNotice splitFormatNotice(std::string_view sentence, std::string_view format);

// CSV of text rows: cells through the project's CSV cell writer (formula starts guarded, quoted
// only when needed), CR LF between lines, no break after the last, no byte-order mark.
std::string holidayCsv(const std::vector<std::vector<std::string>>& rows);
// The error report's lines after the header: row, date, reason, errors joined by " | ", for
// every row result whose "valid" is not true.
std::vector<std::vector<std::string>> holidayImportErrorRows(const Map& preview);
// What a finished import says: the answer's "message", else `countSentence` with "%1" replaced
// by "imported" or, without it, the number of rows sent.
std::string holidayImportMessage(const Map& answer, std::size_t rowsSent, std::string_view countSentence);
// The number a preview counts under `key` (0 when missing).
long long previewCount(const Map& preview, std::string_view key);

}  // namespace organization_calendar
}  // namespace shelvora
