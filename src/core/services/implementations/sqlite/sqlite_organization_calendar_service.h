#pragma once

#include "core/services/interfaces/organization_calendar_service.h"

namespace shelvora {

class SqliteDatabase;

// The organization calendar of local mode over the local calendar store. Changes need
// "calendar.update" of the signed-in staff member and are refused before anything is logged or
// written; reading needs no permission. Each operation leaves an action line in the support log.
class SqliteOrganizationCalendarService final : public OrganizationCalendarService {
public:
    static constexpr const char* kNoPermission = "You do not have permission to update the calendar.";
    static constexpr const char* kNoViewPermission = "You do not have permission to view the calendar.";

    explicit SqliteOrganizationCalendarService(SqliteDatabase& database);

    Map getCalendar(const std::string& organizationId, int month, int year) override;
    Map saveSettings(const std::string& organizationId, const Map& settings) override;
    Map saveHoliday(const std::string& organizationId, const Map& holiday) override;
    Map deleteHoliday(const std::string& organizationId, const std::string& holidayId) override;
    Map previewHolidayImport(const std::string& organizationId, const std::vector<Map>& rows) override;
    Map applyHolidayImport(const std::string& organizationId, const std::vector<Map>& rows) override;

private:
    // The permission check, then the action line.
    void beginChange(const char* action) const;

    SqliteDatabase& _database;
};

}  // namespace shelvora
