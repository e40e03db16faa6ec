#include "core/services/implementations/sqlite/sqlite_organization_calendar_service.h"

#include "core/database/sqlite/modules/organization_calendar_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/models/holiday_import_preview.h"
#include "core/models/organization_calendar.h"
#include "core/utils/holiday_spreadsheet_parser.h"
#include "core/utils/support_logger.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kCalendarLogSource = "OrganizationCalendar";

std::vector<HolidayRow> calendarHolidayRows(const std::vector<Json>& rows) {
    std::vector<HolidayRow> holidays;
    holidays.reserve(rows.size());
    for (const auto& row : rows) {
        HolidayRow holiday;
        if (const auto line = row.find("row"); line != row.end() && line->is_number_integer()) {
            holiday.row = line->get<int>();
        }
        if (const auto date = row.find("date"); date != row.end() && date->is_string()) holiday.date = *date;
        if (const auto reason = row.find("reason"); reason != row.end() && reason->is_string()) {
            holiday.reason = *reason;
        }
        holidays.push_back(std::move(holiday));
    }
    return holidays;
}

}  // namespace

SqliteOrganizationCalendarService::SqliteOrganizationCalendarService(SqliteDatabase& database)
    : _database(database) {}

void SqliteOrganizationCalendarService::beginChange(const char* action) const {
    if (!_database.currentActorHolds(OrganizationCalendarModule::kUpdatePermission)) throw refusalError(RefusalCode::calendar_update_forbidden);
    SupportLogger::action(kCalendarLogSource, action);
}

Json SqliteOrganizationCalendarService::getCalendar(const std::string& organizationId, int month, int year) {
    if (!_database.currentActorHolds("calendar.view") &&
        !_database.currentActorHolds(OrganizationCalendarModule::kUpdatePermission)) {
        throw refusalError(RefusalCode::calendar_view_forbidden);
    }
    SupportLogger::action(kCalendarLogSource, "load");
    return _database.organizationCalendar().getOrganizationCalendarData(organizationId, year, month).toJson();
}

Json SqliteOrganizationCalendarService::saveSettings(const std::string& organizationId, const Json& settings) {
    beginChange("save settings");
    return _database.organizationCalendar().saveOrganizationCalendarSettingsData(organizationId, settings).toJson();
}

Json SqliteOrganizationCalendarService::saveHoliday(const std::string& organizationId, const Json& holiday) {
    beginChange("save holiday");
    return _database.organizationCalendar().saveOrganizationHolidayData(organizationId, holiday).toJson();
}

Json SqliteOrganizationCalendarService::deleteHoliday(const std::string& organizationId, const std::string& holidayId) {
    beginChange("remove holiday");
    return Json{{"message", _database.organizationCalendar().deleteOrganizationHolidayData(organizationId, holidayId)}};
}

Json SqliteOrganizationCalendarService::previewHolidayImport(const std::string& organizationId,
                                                             const std::vector<Json>& rows) {
    beginChange("preview holiday import");
    return _database.organizationCalendar()
        .previewOrganizationHolidayImportData(organizationId, calendarHolidayRows(rows))
        .toJson();
}

Json SqliteOrganizationCalendarService::applyHolidayImport(const std::string& organizationId,
                                                           const std::vector<Json>& rows) {
    beginChange("apply holiday import");
    return _database.organizationCalendar()
        .applyOrganizationHolidayImportData(organizationId, calendarHolidayRows(rows))
        .toJson();
}

}  // namespace shelvora
