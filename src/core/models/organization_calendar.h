#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// Weekday numbers from any loosely typed value: each element's text form read as an integer,
// kept when 0 (Sunday) to 6 (Saturday), without repeats, ascending. Anything but a list gives
// [0]; an empty list stays empty (no weekly holiday).
std::vector<int> normalizeCalendarWeekdays(const nlohmann::json& value);

// The organization's calendar as the due-date policy and the calendar screen read it. The zone
// and date format come from the organization profile; the rest is per organization.
struct OrganizationCalendarSettings {
    std::string timezone = "UTC";
    std::string dateFormat = "d/m/Y";  // PHP-style pattern
    std::vector<int> weeklyHolidays{0};
    bool extendDueDate = true;

    // Missing keys keep the defaults; "extendDueDate" is off only for false or "0".
    static OrganizationCalendarSettings fromJson(const nlohmann::json& map);
    // {"timezone", "dateFormat", "weeklyHolidays", "extendDueDate"}
    nlohmann::ordered_json toJson() const;

    bool operator==(const OrganizationCalendarSettings&) const = default;
};

// One dated holiday; every field is the stored text or none.
struct OrganizationHoliday {
    std::optional<std::string> id;
    std::optional<std::string> date;  // "YYYY-MM-DD"
    std::optional<std::string> reason;
    std::optional<std::string> createdBy;
    std::optional<std::string> updatedBy;
    std::optional<std::string> createdAt;
    std::optional<std::string> updatedAt;

    static OrganizationHoliday fromJson(const nlohmann::json& map);
    // {"id", "date", "reason", "createdBy", "updatedBy", "createdAt", "updatedAt"}
    nlohmann::ordered_json toJson() const;

    bool operator==(const OrganizationHoliday&) const = default;
};

// The calendar of one month: the settings and that month's holidays by date.
struct OrganizationCalendarMonth {
    OrganizationCalendarSettings settings;
    int year = 0;
    int month = 0;
    std::vector<OrganizationHoliday> holidays;

    static OrganizationCalendarMonth fromJson(const nlohmann::json& map);
    // {"settings", "year", "month", "holidays"}
    nlohmann::ordered_json toJson() const;

    bool operator==(const OrganizationCalendarMonth&) const = default;
};

// The answer of a settings save: the confirmation and the settings as read after it.
struct CalendarSettingsSaveResult {
    std::string message;
    OrganizationCalendarSettings settings;

    static CalendarSettingsSaveResult fromJson(const nlohmann::json& map);
    // {"message", "settings"}
    nlohmann::ordered_json toJson() const;

    bool operator==(const CalendarSettingsSaveResult&) const = default;
};

// The answer of a holiday save: "Holiday added." or "Holiday updated." with the holiday's id,
// date and reason as given (trimmed; "" when blank, none when absent).
struct HolidaySaveResult {
    std::string message;
    std::string id;
    std::string date;
    std::optional<std::string> reason;

    static HolidaySaveResult fromJson(const nlohmann::json& map);
    // {"message", "holiday": {"id", "date", "reason"}}
    nlohmann::ordered_json toJson() const;

    bool operator==(const HolidaySaveResult&) const = default;
};

}  // namespace shelvora
