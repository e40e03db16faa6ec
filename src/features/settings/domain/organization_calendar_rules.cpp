#include "features/settings/domain/organization_calendar_rules.h"

#include <chrono>
#include <cstdio>

#include "core/utils/spreadsheet_writers.h"
#include "core/utils/text.h"
#include "core/utils/zone_time.h"

namespace shelvora::organization_calendar {
namespace {

std::chrono::year_month_day toYmd(const CalendarDate& date) {
    return std::chrono::year_month_day{std::chrono::year{date.year}, std::chrono::month{static_cast<unsigned>(date.month)},
                                       std::chrono::day{static_cast<unsigned>(date.day)}};
}

std::string textOf(const Map& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

}  // namespace

Month movedMonth(Month month, int delta) {
    const int index = month.year * 12 + (month.month - 1) + delta;
    return {index / 12, index % 12 + 1};
}

int daysInMonth(Month month) {
    const std::chrono::year_month_day_last last{std::chrono::year{month.year} / std::chrono::month{static_cast<unsigned>(month.month)} /
                                                std::chrono::last};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

int weekdayNumber(const CalendarDate& date) {
    return static_cast<int>(std::chrono::weekday{std::chrono::sys_days{toYmd(date)}}.c_encoding());
}

std::string dayKey(const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

CalendarDate organizationToday(std::string_view zone, const Clock& clock) {
    std::unique_ptr<icu::TimeZone> timeZone = zone_time::createZone(zone);
    if (!timeZone) timeZone = zone_time::createLocalZone();
    const auto instant = std::chrono::time_point_cast<std::chrono::microseconds>(clock.now());
    const auto fields = zone_time::fieldsAt(*timeZone, instant);
    return {fields.year, fields.month, fields.day};
}

std::string zoneOf(const Map& calendar) {
    if (calendar.is_object() && calendar.contains("settings") && calendar["settings"].is_object()) {
        const Map& zone = calendar["settings"].value("timezone", Map());
        if (zone.is_string() && !zone.get<std::string>().empty()) return zone.get<std::string>();
    }
    return "UTC";
}

std::set<int> weeklyHolidaysOf(const Map& settings) {
    if (!settings.is_object() || !settings.contains("weeklyHolidays") || !settings["weeklyHolidays"].is_array()) {
        return {0};
    }
    std::set<int> days;
    for (const Map& day : settings["weeklyHolidays"]) {
        if (day.is_number_integer() && day.get<int>() >= 0 && day.get<int>() <= 6) days.insert(day.get<int>());
    }
    return days;
}

std::optional<Map> holidayOn(const Map& calendar, std::string_view key) {
    if (!calendar.is_object() || !calendar.contains("holidays") || !calendar["holidays"].is_array()) return std::nullopt;
    std::optional<Map> found;
    for (const Map& holiday : calendar["holidays"]) {
        if (holiday.is_object() && holiday.value("date", Map()).is_string() && holiday["date"].get<std::string>() == key) {
            found = holiday;  // the later one counts
        }
    }
    return found;
}

std::string reasonOf(const Map& holiday) {
    if (!holiday.is_object() || !holiday.contains("reason")) return {};
    return trim(textOf(holiday["reason"]));
}

std::vector<GridCell> monthGrid(Month month, const Map& calendar, const CalendarDate& today) {
    const Map settings = calendar.is_object() ? calendar.value("settings", Map::object()) : Map::object();
    const std::set<int> weekly = weeklyHolidaysOf(settings);
    const int leading = weekdayNumber({month.year, month.month, 1});
    const int days = daysInMonth(month);
    const int count = (leading + days + 6) / 7 * 7;
    std::vector<GridCell> cells(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int day = i + 1 - leading;
        if (day < 1 || day > days) continue;
        GridCell& cell = cells[static_cast<std::size_t>(i)];
        cell.date = CalendarDate{month.year, month.month, day};
        cell.holiday = holidayOn(calendar, dayKey(*cell.date));
        cell.weekly = weekly.contains(weekdayNumber(*cell.date));
        cell.today = *cell.date == today;
    }
    return cells;
}

bool HolidayDialogState::dirty() const {
    if (marked != hasHoliday) return true;
    if (!marked && !hasHoliday) return false;
    return trim(reason) != storedReason;
}

CalendarSettingsChoice CalendarSettingsChoice::fromSettings(const Map& settings) {
    CalendarSettingsChoice choice;
    choice.weekly = weeklyHolidaysOf(settings);
    const Map extend = settings.is_object() ? settings.value("extendDueDate", Map()) : Map();
    choice.extendDueDate = !(extend.is_boolean() && !extend.get<bool>());
    return choice;
}

Map CalendarSettingsChoice::toSettings() const {
    Map days = Map::array();
    for (int day : weekly) days.push_back(day);
    return Map{{"weeklyHolidays", days}, {"extendDueDate", extendDueDate}};
}

std::string answerMessage(const Map& answer, std::string_view fallback) {
    if (answer.is_object() && answer.contains("message") && !answer["message"].is_null()) {
        return textOf(answer["message"]);
    }
    return std::string(fallback);
}

FormatNotice splitFormatNotice(std::string_view sentence, std::string_view format) {
    FormatNotice notice;
    const std::size_t at = format.empty() ? std::string_view::npos : sentence.rfind(format);
    if (at == std::string_view::npos) {
        notice.before = std::string(sentence);
        return notice;
    }
    notice.found = true;
    std::string_view before = sentence.substr(0, at);
    while (!before.empty() && (before.back() == ' ' || before.back() == '\t')) before.remove_suffix(1);
    std::string_view after = sentence.substr(at + format.size());
    while (!after.empty() && (after.front() == ' ' || after.front() == '\t')) after.remove_prefix(1);
    notice.before = std::string(before);
    notice.format = std::string(format);
    notice.after = std::string(after);
    return notice;
}

std::string holidayCsv(const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) text += "\r\n";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (c > 0) text += ',';
            text += spreadsheetCsvCell(rows[r][c]);
        }
    }
    return text;
}

std::vector<std::vector<std::string>> holidayImportErrorRows(const Map& preview) {
    std::vector<std::vector<std::string>> rows;
    if (!preview.is_object() || !preview.contains("rows") || !preview["rows"].is_array()) return rows;
    for (const Map& row : preview["rows"]) {
        if (!row.is_object()) continue;
        const Map valid = row.value("valid", Map());
        if (valid.is_boolean() && valid.get<bool>()) continue;
        std::string errors;
        if (row.contains("errors") && row["errors"].is_array()) {
            for (const Map& error : row["errors"]) {
                if (!errors.empty()) errors += " | ";
                errors += textOf(error);
            }
        }
        rows.push_back({textOf(row.value("row", Map())), textOf(row.value("date", Map())),
                        textOf(row.value("reason", Map())), errors});
    }
    return rows;
}

std::string holidayImportMessage(const Map& answer, std::size_t rowsSent, std::string_view countSentence) {
    if (answer.is_object() && answer.contains("message") && !answer["message"].is_null()) {
        return textOf(answer["message"]);
    }
    long long imported = static_cast<long long>(rowsSent);
    if (answer.is_object() && answer.contains("imported") && answer["imported"].is_number_integer()) {
        imported = answer["imported"].get<long long>();
    }
    std::string sentence(countSentence);
    if (const auto at = sentence.find("%1"); at != std::string::npos) sentence.replace(at, 2, std::to_string(imported));
    return sentence;
}

long long previewCount(const Map& preview, std::string_view key) {
    if (!preview.is_object()) return 0;
    const auto found = preview.find(std::string(key));
    if (found == preview.end() || !found->is_number_integer()) return 0;
    return found->get<long long>();
}

}  // namespace shelvora::organization_calendar
