#include "core/services/implementations/sqlite/sqlite_visitor_service.h"

#include <chrono>
#include <stdexcept>

#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/modules/visitor_module.h"
#include "core/database/sqlite/modules/visitors/visitor_rows.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/date_formatter.h"
#include "core/utils/support_logger.h"
#include "core/utils/zone_time.h"

namespace shelvora {
namespace {

constexpr const char* kVisitorRoleRefused = "The current staff role cannot perform this action.";
constexpr int kVisitorMemberLookupLimit = 20;

void logVisitorAction(const char* operation) { SupportLogger::action(SqliteVisitorService::kLogSource, operation); }

std::chrono::system_clock::time_point visitorWallClockMidnight(const CalendarDate& date) {
    return std::chrono::sys_days{std::chrono::year_month_day{std::chrono::year{date.year},
                                                             std::chrono::month{static_cast<unsigned>(date.month)},
                                                             std::chrono::day{static_cast<unsigned>(date.day)}}};
}

}  // namespace

SqliteVisitorService::SqliteVisitorService(SqliteDatabase& database, ZoneProvider zone)
    : _database(database), _zone(std::move(zone)) {}

void SqliteVisitorService::require(const char* key) const {
    if (!_database.currentActorHolds(key)) throw StateError(kVisitorRoleRefused);
}

std::string SqliteVisitorService::zoneId() const {
    if (_zone) return _zone();
    return _database.withConnection([](sqlite::Connection& db) { return collection::organizationTimeZoneId(db); });
}

std::string SqliteVisitorService::dayBoundary(const std::string& text, bool end) const {
    const auto reading = DateFormatter::readIsoWallClock(text);
    if (!reading) throw std::invalid_argument("\"" + text + "\" is not a date.");
    auto zone = zone_time::createZone(zoneId());
    if (!zone) zone = zone_time::createZone("UTC");
    // A day is [its local midnight, the next local midnight): 23 or 25 hours on a change of clocks.
    const auto midnight = visitorWallClockMidnight(reading->date) + (end ? std::chrono::days(1) : std::chrono::days(0));
    const auto instant = zone_time::instantOfWallClock(
        *zone, date_pattern::Moment{std::chrono::floor<std::chrono::microseconds>(midnight).time_since_epoch()});
    auto boundary = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(instant.time_since_epoch()));
    if (end) boundary -= std::chrono::milliseconds(1);
    return visitors::visitorTimeText(boundary);
}

VisitorService::Json SqliteVisitorService::getSummary(const std::string& tenantId, const std::string& libraryId) {
    require("visitors.view");
    logVisitorAction("getSummary");
    auto zone = zone_time::createZone(zoneId());
    if (!zone) zone = zone_time::createZone("UTC");
    const auto now = std::chrono::floor<std::chrono::microseconds>(_database.clock().now());
    const auto fields = zone_time::fieldsAt(*zone, date_pattern::Moment{now.time_since_epoch()});
    char today[16];
    std::snprintf(today, sizeof today, "%04d-%02d-%02d", fields.year, fields.month, fields.day);
    return _database.visitors().getVisitorSummaryRows(tenantId, libraryId, dayBoundary(today, false),
                                                      dayBoundary(today, true));
}

VisitorService::Json SqliteVisitorService::getVisits(const std::string& tenantId, const std::string& libraryId,
                                                     const VisitListQuery& query) {
    require("visitors.view");
    VisitorRowsQuery rows;
    rows.search = query.search.value_or("");
    rows.visitorType = query.visitorType;
    rows.purpose = query.purpose;
    rows.status = query.status.value_or("");
    if (query.from) rows.from = dayBoundary(*query.from, false);
    if (query.to) rows.to = dayBoundary(*query.to, true);
    rows.limit = query.limit;
    rows.offset = query.offset;
    Json page = _database.visitors().getVisitorRows(tenantId, libraryId, rows);
    page["pagination"] = {{"total", page["total"]}, {"limit", page["limit"]}, {"offset", page["offset"]}};
    return page;
}

VisitorService::Json SqliteVisitorService::getDetails(const std::string& tenantId, const std::string& libraryId,
                                                      const std::string& visitId) {
    require("visitors.view");
    return _database.visitors().getVisitorDetailsRow(tenantId, libraryId, visitId);
}

std::vector<VisitorService::Json> SqliteVisitorService::lookupMembers(const std::string& tenantId,
                                                                      const std::string& libraryId,
                                                                      const std::string& query, int /*limit*/) {
    require("visitors.view");
    return _database.visitors().lookupVisitorMemberRows(tenantId, libraryId, query, kVisitorMemberLookupLimit);
}

VisitorService::Json SqliteVisitorService::toggleMember(const std::string& tenantId, const std::string& libraryId,
                                                        const std::string& memberId, const std::string& method) {
    logVisitorAction("toggleMember");
    // A member who is inside leaves with this scan: that needs the exit permission.
    const bool inside = _database.visitors().memberIsInside(tenantId, libraryId, memberId);
    require(inside ? "visitors.exit.record" : "visitors.entry.record");
    return _database.visitors().toggleVisitorMemberRow(tenantId, libraryId, memberId, method, "other");
}

VisitorService::Json SqliteVisitorService::createGuest(const std::string& tenantId, const std::string& libraryId,
                                                       const std::string& name, const std::string& purpose,
                                                       const std::optional<std::string>& phone,
                                                       const std::optional<std::string>& notes) {
    require("visitors.entry.record");
    logVisitorAction("createGuest");
    return {{"visit", _database.visitors().createGuestVisitorRow(tenantId, libraryId, name, phone, purpose, notes)}};
}

VisitorService::Json SqliteVisitorService::exit(const std::string&, const std::string&, const std::string& visitId) {
    require("visitors.exit.record");
    logVisitorAction("exit");
    return {{"visit", _database.visitors().exitVisitorRow(visitId)}};
}

VisitorService::Json SqliteVisitorService::exitAll(const std::string& tenantId, const std::string& libraryId,
                                                   const std::string& /*confirmationToken: the desk asks*/) {
    require("visitors.exit.record");
    logVisitorAction("exitAll");
    return _database.visitors().exitAllVisitorRows(tenantId, libraryId);
}

VisitorService::Json SqliteVisitorService::correct(const std::string&, const std::string&,
                                                   const VisitCorrection& correction) {
    require("visitors.records.correct");
    logVisitorAction("correct");
    VisitorCorrectionRequest request;
    request.visitId = correction.visitId;
    request.reason = correction.reason;
    request.enteredAt = correction.enteredAt;
    request.exitedAt = correction.exitedAt;
    request.clearExit = correction.clearExit;
    request.purpose = correction.purpose;
    request.notes = correction.notes;
    request.guestName = correction.guestName;
    request.guestPhone = correction.guestPhone;
    return {{"visit", _database.visitors().correctVisitorRow(request)}};
}

void SqliteVisitorService::deleteVisit(const std::string&, const std::string&, const std::string& visitId,
                                       const std::string& reason) {
    require("visitors.records.delete");
    logVisitorAction("delete");
    _database.visitors().deleteVisitorRow(visitId, reason);
}

}  // namespace shelvora
