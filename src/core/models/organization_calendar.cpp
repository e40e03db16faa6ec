#include "core/models/organization_calendar.h"

#include <algorithm>
#include <charconv>

#include "core/utils/json_text.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

std::optional<long long> readInteger(const nlohmann::json& value) {
    const auto text = jsonText(value);
    if (!text) return std::nullopt;
    std::string digits = trim(*text);
    if (digits.starts_with('+')) digits.erase(0, 1);
    long long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return number;
}

std::optional<std::string> calendarModelTextOf(const nlohmann::json& map, const char* key) {
    if (!map.is_object()) return std::nullopt;
    return jsonText(map, key);
}

int intOf(const nlohmann::json& map, const char* key, int fallback = 0) {
    if (!map.is_object() || !map.contains(key)) return fallback;
    const auto number = readInteger(map.at(key));
    return number ? static_cast<int>(*number) : fallback;
}

Json textOrNull(const std::optional<std::string>& value) { return value ? Json(*value) : Json(); }

}  // namespace

std::vector<int> normalizeCalendarWeekdays(const nlohmann::json& value) {
    if (!value.is_array()) return {0};
    std::vector<int> days;
    for (const auto& element : value) {
        const auto number = readInteger(element);
        if (!number || *number < 0 || *number > 6) continue;
        days.push_back(static_cast<int>(*number));
    }
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

// --- Settings ----------------------------------------------------------------------------------

OrganizationCalendarSettings OrganizationCalendarSettings::fromJson(const nlohmann::json& map) {
    OrganizationCalendarSettings settings;
    if (!map.is_object()) return settings;
    if (auto zone = calendarModelTextOf(map, "timezone"); zone && !isBlank(*zone)) settings.timezone = *zone;
    if (auto format = calendarModelTextOf(map, "dateFormat")) settings.dateFormat = *format;
    if (map.contains("weeklyHolidays")) settings.weeklyHolidays = normalizeCalendarWeekdays(map.at("weeklyHolidays"));
    if (map.contains("extendDueDate")) {
        const auto& flag = map.at("extendDueDate");
        settings.extendDueDate = !((flag.is_boolean() && !flag.get<bool>()) || jsonText(flag) == "0");
    }
    return settings;
}

nlohmann::ordered_json OrganizationCalendarSettings::toJson() const {
    return Json{{"timezone", timezone},
                {"dateFormat", dateFormat},
                {"weeklyHolidays", weeklyHolidays},
                {"extendDueDate", extendDueDate}};
}

// --- Holiday -----------------------------------------------------------------------------------

OrganizationHoliday OrganizationHoliday::fromJson(const nlohmann::json& map) {
    OrganizationHoliday holiday;
    holiday.id = calendarModelTextOf(map, "id");
    holiday.date = calendarModelTextOf(map, "date");
    holiday.reason = calendarModelTextOf(map, "reason");
    holiday.createdBy = calendarModelTextOf(map, "createdBy");
    holiday.updatedBy = calendarModelTextOf(map, "updatedBy");
    holiday.createdAt = calendarModelTextOf(map, "createdAt");
    holiday.updatedAt = calendarModelTextOf(map, "updatedAt");
    return holiday;
}

nlohmann::ordered_json OrganizationHoliday::toJson() const {
    return Json{{"id", textOrNull(id)},
                {"date", textOrNull(date)},
                {"reason", textOrNull(reason)},
                {"createdBy", textOrNull(createdBy)},
                {"updatedBy", textOrNull(updatedBy)},
                {"createdAt", textOrNull(createdAt)},
                {"updatedAt", textOrNull(updatedAt)}};
}

// --- Month -------------------------------------------------------------------------------------

OrganizationCalendarMonth OrganizationCalendarMonth::fromJson(const nlohmann::json& map) {
    OrganizationCalendarMonth month;
    if (!map.is_object()) return month;
    if (map.contains("settings")) month.settings = OrganizationCalendarSettings::fromJson(map.at("settings"));
    month.year = intOf(map, "year");
    month.month = intOf(map, "month");
    if (map.contains("holidays") && map.at("holidays").is_array()) {
        for (const auto& holiday : map.at("holidays")) {
            if (holiday.is_object()) month.holidays.push_back(OrganizationHoliday::fromJson(holiday));
        }
    }
    return month;
}

nlohmann::ordered_json OrganizationCalendarMonth::toJson() const {
    Json list = Json::array();
    for (const auto& holiday : holidays) list.push_back(holiday.toJson());
    return Json{{"settings", settings.toJson()}, {"year", year}, {"month", month}, {"holidays", list}};
}

// --- Save answers ------------------------------------------------------------------------------

CalendarSettingsSaveResult CalendarSettingsSaveResult::fromJson(const nlohmann::json& map) {
    CalendarSettingsSaveResult result;
    result.message = calendarModelTextOf(map, "message").value_or("");
    if (map.is_object() && map.contains("settings")) {
        result.settings = OrganizationCalendarSettings::fromJson(map.at("settings"));
    }
    return result;
}

nlohmann::ordered_json CalendarSettingsSaveResult::toJson() const {
    return Json{{"message", message}, {"settings", settings.toJson()}};
}

HolidaySaveResult HolidaySaveResult::fromJson(const nlohmann::json& map) {
    HolidaySaveResult result;
    result.message = calendarModelTextOf(map, "message").value_or("");
    if (map.is_object() && map.contains("holiday")) {
        const auto& holiday = map.at("holiday");
        result.id = calendarModelTextOf(holiday, "id").value_or("");
        result.date = calendarModelTextOf(holiday, "date").value_or("");
        result.reason = calendarModelTextOf(holiday, "reason");
    }
    return result;
}

nlohmann::ordered_json HolidaySaveResult::toJson() const {
    return Json{{"message", message}, {"holiday", Json{{"id", id}, {"date", date}, {"reason", textOrNull(reason)}}}};
}

}  // namespace shelvora
