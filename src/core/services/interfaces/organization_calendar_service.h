#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// The organization's holidays and due-date policy: the calendar of a month, the weekly holidays
// and the extend-due-date switch, single holidays and the import of holidays from a spreadsheet.
// Every operation answers the store's map unchanged; failures are thrown.
class OrganizationCalendarService {
public:
    using Map = nlohmann::ordered_json;

    virtual ~OrganizationCalendarService() = default;

    // `month` 1 to 12. The answer: "settings", "year", "month", "holidays".
    virtual Map getCalendar(const std::string& organizationId, int month, int year) = 0;
    // `settings`: "weeklyHolidays" (weekday numbers, 0 = Sunday) and "extendDueDate".
    virtual Map saveSettings(const std::string& organizationId, const Map& settings) = 0;
    // `holiday`: "date" ("YYYY-MM-DD") and "reason".
    virtual Map saveHoliday(const std::string& organizationId, const Map& holiday) = 0;
    virtual Map deleteHoliday(const std::string& organizationId, const std::string& holidayId) = 0;
    // `rows`: maps "row" (the sheet row, the header being row 1), "date" and "reason".
    virtual Map previewHolidayImport(const std::string& organizationId, const std::vector<Map>& rows) = 0;
    virtual Map applyHolidayImport(const std::string& organizationId, const std::vector<Map>& rows) = 0;
};

}  // namespace shelvora
