#include "core/database/sqlite/modules/organization_calendar_module.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/services/security_service.h"
#include "core/utils/date_pattern.h"
#include "core/utils/json_text.h"
#include "core/utils/text.h"
#include "core/utils/zone_time.h"
#include "core/utils/text_shape.h"

namespace shelvora {
namespace {

using CalendarJson = nlohmann::json;
using date_pattern::Moment;

constexpr const char* kInvalidDate = "A valid calendar date is required.";

std::optional<std::string> calendarColumnText(const sqlite::Row& row, const char* column) {
    const auto it = row.find(column);
    if (it == row.end() || it->is_null()) return std::nullopt;
    return jsonText(*it);
}

// The stored weekday list: NULL means none, unreadable text Sunday.
std::vector<int> decodeWeekdays(const std::optional<std::string>& stored) {
    const CalendarJson decoded = CalendarJson::parse(stored.value_or("[]"), nullptr, false);
    if (decoded.is_discarded()) return {0};
    return normalizeCalendarWeekdays(decoded);
}

std::string isoDate(const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

// The checked "YYYY-MM-DD" text of a holiday payload's date.
std::string validDate(const CalendarJson& payload) {
    const std::string text = trim(payload.is_object() ? jsonText(payload, "date").value_or("") : "");
    if (!text_shape::isIsoDateShape(text)) throw std::invalid_argument(kInvalidDate);
    using namespace std::chrono;
    const year_month_day date{year(std::stoi(text.substr(0, 4))),
                              month(static_cast<unsigned>(std::stoi(text.substr(5, 2)))),
                              day(static_cast<unsigned>(std::stoi(text.substr(8, 2))))};
    if (!date.ok()) throw std::invalid_argument(kInvalidDate);
    return text;
}

// The organization's zone: blank or unknown names work in UTC.
std::unique_ptr<icu::TimeZone> zoneNamed(std::string_view name) {
    const std::string id = trim(name);
    if (!id.empty()) {
        if (auto zone = zone_time::createZone(id)) return zone;
    }
    return zone_time::createZone("UTC");
}

CalendarDate localDateOf(const icu::TimeZone& zone, Moment instant) {
    const auto fields = date_pattern::fieldsOfWallClock(
        instant + std::chrono::milliseconds(zone_time::offsetMilliseconds(zone, instant)));
    return CalendarDate{fields.year, fields.month, fields.day};
}

}  // namespace

OrganizationCalendarModule::OrganizationCalendarModule(SqliteDatabase& database, std::shared_ptr<const Clock> clock)
    : _database(database), _clock(clock ? std::move(clock) : std::make_shared<SystemClock>()) {}

void OrganizationCalendarModule::requireUpdatePermission() const {
    if (_database.currentActorHasFullAccess()) return;
    const auto keys = _database.currentActorPermissions();
    if (keys && std::find(keys->begin(), keys->end(), kUpdatePermission) != keys->end()) return;
    throw refusalError(RefusalCode::calendar_update_forbidden);
}

std::string OrganizationCalendarModule::now() const { return formatUtcIsoTime(_clock->now()); }

// --- Settings ----------------------------------------------------------------------------------

OrganizationCalendarSettings OrganizationCalendarModule::calendarSettings(sqlite::Connection& db,
                                                                          std::string_view tenantId) {
    OrganizationCalendarSettings settings;
    const auto stored = db.queryOne(
        "SELECT weekly_holidays_json, extend_due_date FROM organization_calendar_settings WHERE tenant_id = ? LIMIT 1",
        {std::string(tenantId)});
    if (stored) {
        settings.weeklyHolidays = decodeWeekdays(calendarColumnText(*stored, "weekly_holidays_json"));
        settings.extendDueDate = calendarColumnText(*stored, "extend_due_date") != "0";
    }
    if (const auto profile = db.queryOne("SELECT * FROM library_info LIMIT 1")) {
        if (auto zone = calendarColumnText(*profile, "timezone"); zone && !isBlank(*zone)) settings.timezone = *zone;
        if (auto format = calendarColumnText(*profile, "date_format")) settings.dateFormat = *format;
    }
    return settings;
}

OrganizationCalendarMonth OrganizationCalendarModule::getOrganizationCalendarData(std::string_view tenantId, int year,
                                                                                  int month) {
    return _database.withConnection([&](sqlite::Connection& db) {
        OrganizationCalendarMonth result;
        result.settings = calendarSettings(db, tenantId);
        result.year = year;
        result.month = month;
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "%04d-%02d-", year, month);
        for (const auto& row : db.query(
                 "SELECT id, holiday_date, reason, created_by, updated_by, created_at, updated_at "
                 "FROM organization_holidays WHERE tenant_id = ? AND holiday_date LIKE ? ESCAPE '\\' "
                 "ORDER BY holiday_date ASC",
                 {std::string(tenantId), sqlite::escapeLike(prefix) + "%"})) {
            OrganizationHoliday holiday;
            holiday.id = calendarColumnText(row, "id");
            holiday.date = calendarColumnText(row, "holiday_date");
            holiday.reason = calendarColumnText(row, "reason");
            holiday.createdBy = calendarColumnText(row, "created_by");
            holiday.updatedBy = calendarColumnText(row, "updated_by");
            holiday.createdAt = calendarColumnText(row, "created_at");
            holiday.updatedAt = calendarColumnText(row, "updated_at");
            result.holidays.push_back(std::move(holiday));
        }
        return result;
    });
}

CalendarSettingsSaveResult OrganizationCalendarModule::saveOrganizationCalendarSettingsData(
    std::string_view tenantId, const nlohmann::json& payload) {
    requireUpdatePermission();
    const bool isObject = payload.is_object();
    const std::vector<int> weekdays = normalizeCalendarWeekdays(
        isObject && payload.contains("weeklyHolidays") ? payload.at("weeklyHolidays") : CalendarJson());
    const bool switchedOff = isObject && payload.contains("extendDueDate") && payload.at("extendDueDate").is_boolean() &&
                             !payload.at("extendDueDate").get<bool>();
    const auto actor = _database.currentActorId();

    CalendarSettingsSaveResult result;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const std::string time = now();
        const std::string tenant(tenantId);
        const std::string weekdayJson = CalendarJson(weekdays).dump();
        const int extend = switchedOff ? 0 : 1;
        if (db.queryValue("SELECT 1 FROM organization_calendar_settings WHERE tenant_id = ? LIMIT 1", {tenant})) {
            db.execute(
                "UPDATE organization_calendar_settings SET weekly_holidays_json = ?, extend_due_date = ?, "
                "updated_by = ?, updated_at = ? WHERE tenant_id = ?",
                {weekdayJson, extend, actor, time, tenant});
        } else {
            db.execute(
                "INSERT INTO organization_calendar_settings (tenant_id, weekly_holidays_json, extend_due_date, "
                "created_by, updated_by, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {tenant, weekdayJson, extend, actor, actor, time, time});
        }
        result.settings = calendarSettings(db, tenantId);
    });
    _database.markAsDirty();
    result.message = "Calendar settings saved.";
    return result;
}

// --- Holidays ----------------------------------------------------------------------------------

HolidaySaveResult OrganizationCalendarModule::saveOrganizationHolidayData(std::string_view tenantId,
                                                                          const nlohmann::json& payload) {
    requireUpdatePermission();
    const std::string date = validDate(payload);
    std::optional<std::string> reason;
    if (payload.contains("reason")) {
        if (auto text = jsonText(payload.at("reason"))) reason = trim(*text);
    }
    if (reason && text_shape::longerThan(*reason, text_shape::kMaxNameLength)) {
        throw refusalError(RefusalCode::calendar_reason_too_long);
    }
    const auto actor = _database.currentActorId();

    HolidaySaveResult result;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const std::string tenant(tenantId);
        const std::string time = now();
        const auto found = db.queryOne(
            "SELECT id, created_by, created_at FROM organization_holidays WHERE tenant_id = ? AND holiday_date = ? "
            "LIMIT 1",
            {tenant, date});
        result.id = found ? calendarColumnText(*found, "id").value_or("") : SecurityService::generateUuidV7();
        const sqlite::Value createdBy =
            found ? sqlite::Value(calendarColumnText(*found, "created_by")) : sqlite::Value(actor);
        const std::string createdAt = found ? calendarColumnText(*found, "created_at").value_or(time) : time;
        const bool blank = !reason || reason->empty();
        // The unique date index turns this into a replacement of that date's row.
        db.execute(
            "INSERT OR REPLACE INTO organization_holidays (id, tenant_id, holiday_date, reason, created_by, updated_by, "
            "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {result.id, tenant, date, blank ? sqlite::Value() : sqlite::Value(*reason), createdBy, actor, createdAt,
             time});
        result.message = found ? "Holiday updated." : "Holiday added.";
    });
    _database.markAsDirty();
    result.date = date;
    result.reason = reason;
    return result;
}

std::string OrganizationCalendarModule::deleteOrganizationHolidayData(std::string_view tenantId,
                                                                      std::string_view holidayId) {
    requireUpdatePermission();
    int removed = 0;
    _database.executeTransaction([&](sqlite::Connection& db) {
        db.execute("DELETE FROM organization_holidays WHERE tenant_id = ? AND id = ?",
                   {std::string(tenantId), std::string(holidayId)});
        removed = db.changes();
    });
    if (removed == 0) throw refusalError(RefusalCode::holiday_not_found);
    _database.markAsDirty();
    return "Holiday removed.";
}

// --- Due-date policy ---------------------------------------------------------------------------

bool OrganizationCalendarModule::isHoliday(sqlite::Connection& db, std::string_view tenantId, const CalendarDate& day,
                                           const OrganizationCalendarSettings& settings) {
    const int weekday = date_pattern::weekdayOf(day);
    if (std::find(settings.weeklyHolidays.begin(), settings.weeklyHolidays.end(), weekday) !=
        settings.weeklyHolidays.end()) {
        return true;
    }
    return db
        .queryValue("SELECT id FROM organization_holidays WHERE tenant_id = ? AND holiday_date = ? LIMIT 1",
                    {std::string(tenantId), isoDate(day)})
        .has_value();
}

SystemTime OrganizationCalendarModule::applyLocalCalendarDueDatePolicy(sqlite::Connection& db,
                                                                       std::string_view tenantId, SystemTime due) {
    const OrganizationCalendarSettings settings = calendarSettings(db, tenantId);
    if (!settings.extendDueDate) return due;
    const auto zone = zoneNamed(settings.timezone);
    return moveDueOffHolidays(db, tenantId, due, settings, zone.get());
}

OrganizationCalendarModule::DueDatePolicy OrganizationCalendarModule::dueDatePolicy(sqlite::Connection& db,
                                                                                    std::string_view tenantId) {
    DueDatePolicy policy;
    policy._module = this;
    policy._tenantId = std::string(tenantId);
    policy._settings = calendarSettings(db, tenantId);
    if (policy._settings.extendDueDate) policy._zone = zoneNamed(policy._settings.timezone);
    return policy;
}

SystemTime OrganizationCalendarModule::DueDatePolicy::apply(sqlite::Connection& db, SystemTime due) const {
    if (!_settings.extendDueDate) return due;
    return _module->moveDueOffHolidays(db, _tenantId, due, _settings, _zone.get());
}

SystemTime OrganizationCalendarModule::moveDueOffHolidays(sqlite::Connection& db, std::string_view tenantId,
                                                          SystemTime due, const OrganizationCalendarSettings& settings,
                                                          const icu::TimeZone* zone) {
    using namespace std::chrono;
    if (zone == nullptr) throw std::runtime_error("The UTC time zone is not available.");
    const Moment dueMoment = floor<microseconds>(due);
    const auto belowMicroseconds = due - time_point_cast<SystemTime::duration>(dueMoment);
    // The due time on the organization's clock, written as if it were UTC; each later candidate
    // is the same clock time one day on, so daylight-saving changes keep the local time of day.
    Moment wallClock = dueMoment + milliseconds(zone_time::offsetMilliseconds(*zone, dueMoment));
    for (int step = 0; step < kDueDateCandidateDays; ++step) {
        const Moment candidate = step == 0 ? dueMoment : zone_time::instantOfWallClock(*zone, wallClock);
        if (!isHoliday(db, tenantId, localDateOf(*zone, candidate), settings)) {
            if (step == 0) return due;
            return time_point_cast<SystemTime::duration>(candidate) + belowMicroseconds;
        }
        wallClock += days(1);
    }
    throw refusalError(RefusalCode::calendar_no_working_day);
}

SystemTime OrganizationCalendarModule::applyLocalCalendarDueDatePolicy(std::string_view tenantId, SystemTime due) {
    return _database.withConnection(
        [&](sqlite::Connection& db) { return applyLocalCalendarDueDatePolicy(db, tenantId, due); });
}

}  // namespace shelvora
