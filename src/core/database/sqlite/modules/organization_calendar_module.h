#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <unicode/timezone.h>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/models/holiday_import_preview.h"
#include "core/models/organization_calendar.h"
#include "core/utils/calendar_date.h"
#include "core/utils/clock.h"
#include "core/utils/holiday_spreadsheet_parser.h"
#include "core/utils/iso_time.h"

namespace shelvora {

class SqliteDatabase;

// The organization calendar: per organization the weekly holidays and the extend-due-date
// switch (organization_calendar_settings), the dated holidays (organization_holidays), the
// due-date policy that moves a loan's due time off holidays, and the holiday import.
//
// The zone and date format are the organization profile's (library_info). Nothing is cached:
// every call reads the tables afresh (a DueDatePolicy keeps what its caller had it read once).
// Changes need "calendar.update" in the store's actor context (full access holds every key) and
// are made in the name of the current actor; refusal:
// StateError "You do not have permission to update the calendar.". Malformed input throws
// std::invalid_argument, a request the stored data refuses StateError, each with a sentence the
// screens show; engine errors pass unchanged.
class OrganizationCalendarModule {
public:
    static constexpr std::string_view kUpdatePermission = "calendar.update";
    // The due day and the 369 days after it.
    static constexpr int kDueDateCandidateDays = 370;
    static constexpr std::size_t kMaxImportRows = 5000;

    OrganizationCalendarModule(SqliteDatabase& database, std::shared_ptr<const Clock> clock);

    // The settings and the holidays of one month, by date. Year and month are not range-checked.
    OrganizationCalendarMonth getOrganizationCalendarData(std::string_view tenantId, int year, int month);

    // payload: "weeklyHolidays" (a list; absent: [0]) and "extendDueDate" (only the boolean false
    // switches it off). Answers "Calendar settings saved." and the settings read again.
    CalendarSettingsSaveResult saveOrganizationCalendarSettingsData(std::string_view tenantId,
                                                                     const nlohmann::json& payload);

    // payload: "date" ("YYYY-MM-DD", blanks around allowed) and "reason". One holiday per date: a
    // date that has one is updated, keeping its id and creation fields. Throws
    // std::invalid_argument "A valid calendar date is required.".
    HolidaySaveResult saveOrganizationHolidayData(std::string_view tenantId, const nlohmann::json& payload);

    // Answers "Holiday removed."; StateError "Holiday not found." when the organization has no
    // holiday with that id.
    std::string deleteOrganizationHolidayData(std::string_view tenantId, std::string_view holidayId);

    // The due instant moved forward a day at a time, keeping its time of day on the
    // organization's clock, until it falls on a day that is neither a weekly nor a dated holiday;
    // unchanged when the switch is off or the day is a working day. Runs through the executor
    // (the caller's open transaction at issue and renewal). Throws StateError "No working day was
    // found within the supported calendar range." after 370 holiday days in a row.
    SystemTime applyLocalCalendarDueDatePolicy(sqlite::Connection& executor, std::string_view tenantId,
                                               SystemTime due);
    // The same on the store's connection (policy previews).
    SystemTime applyLocalCalendarDueDatePolicy(std::string_view tenantId, SystemTime due);

    // The due-date policy with the organization's settings and zone read once, for the issues of
    // one transaction (a batch issue): nothing changes them while that transaction holds the store.
    // The dated holidays are still read for each due date.
    class DueDatePolicy {
    public:
        // As applyLocalCalendarDueDatePolicy, through the same transaction's executor.
        SystemTime apply(sqlite::Connection& executor, SystemTime due) const;

    private:
        friend class OrganizationCalendarModule;
        OrganizationCalendarModule* _module = nullptr;
        std::string _tenantId;
        OrganizationCalendarSettings _settings;
        std::shared_ptr<const icu::TimeZone> _zone;
    };
    DueDatePolicy dueDatePolicy(sqlite::Connection& executor, std::string_view tenantId);

    // What importing the rows would do (see HolidayImportPreview); writes nothing. Throws
    // std::invalid_argument "Import must contain between 1 and 5000 rows.".
    HolidayImportPreview previewOrganizationHolidayImportData(std::string_view tenantId,
                                                              const std::vector<HolidayRow>& rows);
    // Previews again and, when no row is invalid, writes every date in one transaction. Throws
    // StateError "Correct invalid rows before importing." (nothing written).
    HolidayImportResult applyOrganizationHolidayImportData(std::string_view tenantId,
                                                           const std::vector<HolidayRow>& rows);

private:
    void requireUpdatePermission() const;
    std::string now() const;

    OrganizationCalendarSettings calendarSettings(sqlite::Connection& executor, std::string_view tenantId);
    bool isHoliday(sqlite::Connection& executor, std::string_view tenantId, const CalendarDate& day,
                   const OrganizationCalendarSettings& settings);
    // The due instant moved off holidays in `zone` (null: the zone could not be made).
    SystemTime moveDueOffHolidays(sqlite::Connection& executor, std::string_view tenantId, SystemTime due,
                                  const OrganizationCalendarSettings& settings, const icu::TimeZone* zone);
    HolidayImportPreview preview(sqlite::Connection& executor, std::string_view tenantId,
                                 const std::vector<HolidayRow>& rows);

    SqliteDatabase& _database;
    std::shared_ptr<const Clock> _clock;
};

}  // namespace shelvora
