// Rooms, tables, seats and closed dates of a library's reading room (ReadingRoomModule).
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "core/database/sqlite/modules/reading_room/reading_room_audit.h"
#include "core/database/sqlite/modules/reading_room/reading_room_hours.h"
#include "core/database/sqlite/modules/reading_room/reading_room_records.h"
#include "core/database/sqlite/modules/reading_room/reading_room_values.h"
#include "core/database/sqlite/modules/reading_room_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/services/security_service.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/utils/checked_time.h"
#include "core/utils/clock.h"
#include "core/utils/field_bounds.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = ReadingRoomModule::Json;
namespace rr = reading_room;

constexpr const char* kClosureDateInvalid = "Choose a valid closure date.";
constexpr const char* kDisplayOrderInvalid = "Display order must be a whole number.";
constexpr const char* kSeatCountInvalid = "The number of seats must be a whole number of zero or more.";

using field_bounds::TextKind;

// A seat held by a reservation that is still to come or going on is never switched off.
constexpr const char* kHoldingStatuses = "('pending', 'confirmed', 'checked_in')";

Json roomText(const Json& values, const char* key) {
    auto text = rr::givenText(values, key);
    return text ? Json(*text) : Json(nullptr);
}

int flagColumn(const Json& values, const char* key, bool fallback) {
    const auto it = values.find(key);
    return rr::readFlag(it == values.end() ? Json(nullptr) : *it, fallback) ? 1 : 0;
}

// A rate: none, or an amount of at most two decimals kept exactly in the REAL column.
Json rateColumn(const Json& values) {
    const auto it = values.find("hourly_rate");
    if (it == values.end() || it->is_null() || (it->is_string() && trim(it->get<std::string>()).empty())) {
        return nullptr;
    }
    const auto minor = rr::readMinorAmount(*it);
    if (!minor) throw std::invalid_argument(rr::kRateRefused);
    return rr::minorToAmount(*minor);
}

long long wholeNumber(const Json& value, const char* refusal) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float() && std::isfinite(value.get<double>()) && std::fabs(value.get<double>()) < 1e12) {
        return static_cast<long long>(std::trunc(value.get<double>()));
    }
    if (value.is_string()) {
        const std::string text = trim(value.get<std::string>());
        const bool digits = !text.empty() && text.size() <= 12 &&
                            text.find_first_not_of("0123456789", text[0] == '-' ? 1 : 0) == std::string::npos &&
                            text != "-";
        if (digits) return std::stoll(text);
    }
    throw std::invalid_argument(refusal);
}

long long displayOrderColumn(const Json& values) {
    const auto it = values.find("display_order");
    if (it == values.end() || it->is_null()) return 0;
    const long long order = wholeNumber(*it, kDisplayOrderInvalid);
    field_bounds::requireCount(field_bounds::CountKind::DisplayOrder, order);
    return order;
}

// The record of that id wherever it is: one of another organization or library is refused as
// not found, so a save never reaches it.
std::optional<Json> existingRecord(sqlite::Connection& db, std::string_view table, const std::string& id,
                                   const std::string& tenantId, const std::string& libraryId, RefusalCode notFound) {
    auto stored = db.queryOne("SELECT * FROM " + sqlite::quoteIdentifier(table) + " WHERE id = ? LIMIT 1", {id});
    if (!stored) return std::nullopt;
    if ((*stored)["tenant_id"] != tenantId || (*stored)["library_id"] != libraryId) throw refusalError(notFound);
    return stored;
}

struct Authorship {
    Json createdBy;
    Json createdAt;
};

Authorship authorship(const std::optional<Json>& existing, const std::string& actor, const std::string& now) {
    if (existing) return {(*existing)["created_by"], (*existing)["created_at"]};
    return {Json(actor), Json(now)};
}

Json storedRecord(sqlite::Connection& db, std::string_view table, const std::string& id) {
    return *db.queryOne("SELECT * FROM " + sqlite::quoteIdentifier(table) + " WHERE id = ?", {id});
}

// The weekly hours a room save stores: the stored text form when given, else the object form,
// each checked and normalised; without either, none.
Json operatingHoursColumn(const Json& values) {
    if (const auto text = values.find("operating_hours_json"); text != values.end() && !text->is_null()) {
        if (text->is_string() && trim(text->get<std::string>()).empty()) return nullptr;
        const Json hours = text->is_string() ? Json::parse(text->get<std::string>(), nullptr, false) : *text;
        if (hours.is_discarded()) throw refusalError(RefusalCode::reading_room_weekly_hours_invalid);
        return rr::normalizeOperatingHours(hours).dump();
    }
    if (const auto hours = values.find("operating_hours"); hours != values.end() && !hours->is_null()) {
        return rr::normalizeOperatingHours(*hours).dump();
    }
    return nullptr;
}

// The seats of a table brought to `count`: missing places get seats "A", "B", … by position,
// skipping to the next free name where the table already has one (a seat named by hand), and the
// places beyond the count are switched off unless a reservation still holds them. Seats are never
// deleted or switched back on here.
void resizeSeats(sqlite::Connection& db, const Json& table, long long count, const std::string& actor,
                 const std::string& now) {
    const std::string tableId = table["id"].get<std::string>();
    const auto seats = db.query(
        "SELECT id, identifier, is_active FROM reading_room_seats WHERE table_id = ? ORDER BY display_order, identifier",
        {tableId});
    const long long existing = static_cast<long long>(seats.size());
    std::set<std::string> taken;
    for (const Json& seat : seats) taken.insert(seat["identifier"].is_string() ? seat["identifier"].get<std::string>() : "");
    long long name = existing;
    for (long long place = existing; place < count; ++place) {
        while (taken.count(rr::seatIdentifier(name))) ++name;
        const std::string identifier = rr::seatIdentifier(name++);
        taken.insert(identifier);
        rr::writeRecord(db, "reading_room_seats",
                    Json{{"id", SecurityService::generateUuidV7()},
                         {"tenant_id", table["tenant_id"]},
                         {"library_id", table["library_id"]},
                         {"room_id", table["room_id"]},
                         {"table_id", tableId},
                         {"identifier", identifier},
                         {"is_active", 1},
                         {"maintenance", 0},
                         {"display_order", place},
                         {"created_by", actor},
                         {"updated_by", actor},
                         {"created_at", now},
                         {"updated_at", now}},
                    false);
    }
    for (long long place = count; place < existing; ++place) {
        const Json& seat = seats[static_cast<std::size_t>(place)];
        if (seat["is_active"] == 0) continue;
        const auto held = db.queryValue(std::string("SELECT 1 FROM reading_room_reservations WHERE table_id = ? AND "
                                                    "seat_id = ? AND status IN ") +
                                            kHoldingStatuses + " LIMIT 1",
                                        {tableId, seat["id"].get<std::string>()});
        if (held) continue;
        db.execute("UPDATE reading_room_seats SET is_active = 0, updated_by = ?, updated_at = ? WHERE id = ?",
                   {actor, now, seat["id"].get<std::string>()});
    }
}

long long seatCount(const Json& value) {
    if (value.is_null() || (value.is_string() && trim(value.get<std::string>()).empty())) return 0;
    const long long count = wholeNumber(value, kSeatCountInvalid);
    if (count < 0) throw std::invalid_argument(kSeatCountInvalid);
    field_bounds::requireCount(field_bounds::CountKind::SeatsPerTable, count);
    return count;
}

// A closure is planned from a year back (a late entry) to ten years ahead of the organization's
// today; 0001-01-01 or 9999-12-31 is a typing slip.
bool closureDateInReach(sqlite::Connection& db, const std::string& date, std::chrono::system_clock::time_point now) {
    const auto day = checked_time::parseIsoDay(date);
    const auto today = checked_time::parseIsoDay(collection::organizationDateText(db, now));
    if (!day || !today) return false;
    // 29 February a year back or ten years ahead is the 28th when that year has none.
    const auto yearsFrom = [&](int years) {
        CalendarDate shifted{today->year + years, today->month, today->day};
        if (!checked_time::isRealDay(shifted)) shifted.day = 28;
        return checked_time::checkedDay(shifted);
    };
    const auto closed = checked_time::checkedDay(*day);
    const auto from = yearsFrom(-1);
    const auto until = yearsFrom(10);
    return closed && from && until && *closed >= *from && *closed <= *until;
}

}  // namespace

std::vector<Json> ReadingRoomModule::getReadingRoomRows(const std::string& tenantId, const std::string& libraryId) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    return _database.withConnection(
        [&](sqlite::Connection& db) { return rr::libraryRoomRows(db, tenantId, libraryId); });
}

Json ReadingRoomModule::saveReadingRoomData(const std::string& tenantId, const std::string& libraryId,
                                            const Json& values) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    field_bounds::requireFields(values, {{"name", "Room name", TextKind::Name},
                                         {"description", "Description", TextKind::Notes},
                                         {"reservation_mode", "Reservation mode", TextKind::Name}});
    const std::string opensAt = rr::givenText(values, "opens_at").value_or("08:00");
    const std::string closesAt = rr::givenText(values, "closes_at").value_or("20:00");
    if (!rr::isClockTime(opensAt) || !rr::isClockTime(closesAt) || !(opensAt < closesAt)) {
        throw refusalError(RefusalCode::reading_room_closing_before_opening);
    }
    const Json hours = operatingHoursColumn(values);
    const std::string name = trim(rr::givenText(values, "name").value_or(""));
    const Json rate = rateColumn(values);
    if (name.empty()) throw refusalError(RefusalCode::reading_room_name_required);

    Json saved;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const std::string id = rr::givenId(values).value_or(SecurityService::generateUuidV7());
        const auto existing = existingRecord(db, "reading_rooms", id, tenantId, libraryId,
                                             RefusalCode::reading_room_not_found);
        const std::string actor = _database.currentActorId().value_or("");
        const std::string now = formatUtcIsoTimeMillis(_database.clock().now());
        const auto author = authorship(existing, actor, now);
        const Json row{{"id", id},
                       {"tenant_id", tenantId},
                       {"library_id", libraryId},
                       {"name", name},
                       {"description", roomText(values, "description")},
                       {"is_active", flagColumn(values, "is_active", true)},
                       {"reservations_enabled", flagColumn(values, "reservations_enabled", true)},
                       {"opens_at", opensAt},
                       {"closes_at", closesAt},
                       {"reservation_mode", rr::givenText(values, "reservation_mode").value_or("seat")},
                       {"hourly_rate", rate},
                       {"operating_hours_json", hours},
                       {"created_by", author.createdBy},
                       {"updated_by", actor},
                       {"created_at", author.createdAt},
                       {"updated_at", now}};
        rr::writeRecord(db, "reading_rooms", row, existing.has_value());
        saved = storedRecord(db, "reading_rooms", id);
        rr::auditReadingRoomChange(_database, db, id, "reading_room", existing ? "UPDATE" : "CREATE",
                                   tenantId, existing, saved);
    });
    _database.markAsDirty();
    return saved;
}

Json ReadingRoomModule::saveReadingRoomTableData(const std::string& tenantId, const std::string& libraryId,
                                                 const Json& values) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    field_bounds::requireFields(values, {{"room_id", "Room", TextKind::Name},
                                         {"identifier", "Table identifier", TextKind::Name},
                                         {"name", "Table name", TextKind::Name},
                                         {"reservation_mode", "Reservation mode", TextKind::Name}});
    const std::string identifier = trim(rr::givenText(values, "identifier").value_or(""));
    const Json rate = rateColumn(values);
    const long long order = displayOrderColumn(values);
    const auto countValue = values.find("seat_count");
    const std::optional<long long> seats =
        countValue == values.end() ? std::nullopt : std::optional<long long>(seatCount(*countValue));

    Json saved;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const std::string roomId = rr::givenText(values, "room_id").value_or("");
        if (!rr::scopedRecord(db, "reading_rooms", roomId, tenantId, libraryId)) {
            throw refusalError(RefusalCode::reading_room_not_found);
        }
        const std::string id = rr::givenId(values).value_or(SecurityService::generateUuidV7());
        const auto existing = existingRecord(db, "reading_room_tables", id, tenantId, libraryId,
                                             RefusalCode::reading_room_table_not_found);
        if (identifier.empty()) throw refusalError(RefusalCode::reading_room_table_identifier_required);
        if (db.queryValue("SELECT 1 FROM reading_room_tables WHERE room_id = ? AND identifier = ? AND id <> ? LIMIT 1",
                          {roomId, identifier, id})) {
            throw refusalError(RefusalCode::reading_room_identifier_taken);
        }
        const std::string actor = _database.currentActorId().value_or("");
        const std::string now = formatUtcIsoTimeMillis(_database.clock().now());
        const auto author = authorship(existing, actor, now);
        const Json row{{"id", id},
                       {"tenant_id", tenantId},
                       {"library_id", libraryId},
                       {"room_id", roomId},
                       {"identifier", identifier},
                       {"name", roomText(values, "name")},
                       {"reservation_mode", rr::givenText(values, "reservation_mode").value_or("inherit")},
                       {"is_active", flagColumn(values, "is_active", true)},
                       {"maintenance", flagColumn(values, "maintenance", false)},
                       {"hourly_rate", rate},
                       {"display_order", order},
                       {"created_by", author.createdBy},
                       {"updated_by", actor},
                       {"created_at", author.createdAt},
                       {"updated_at", now}};
        rr::writeRecord(db, "reading_room_tables", row, existing.has_value());
        // Seats follow their table into another room.
        if (existing && (*existing)["room_id"] != roomId) {
            db.execute("UPDATE reading_room_seats SET room_id = ? WHERE table_id = ?", {roomId, id});
        }
        if (seats) resizeSeats(db, row, *seats, actor, now);
        saved = storedRecord(db, "reading_room_tables", id);
        rr::auditReadingRoomChange(_database, db, id, "reading_room_table", existing ? "UPDATE" : "CREATE",
                                   tenantId, existing, saved);
    });
    _database.markAsDirty();
    return saved;
}

Json ReadingRoomModule::saveReadingRoomSeatData(const std::string& tenantId, const std::string& libraryId,
                                                const Json& values) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    field_bounds::requireFields(values, {{"table_id", "Table", TextKind::Name},
                                         {"identifier", "Seat identifier", TextKind::Name}});
    const std::string identifier = trim(rr::givenText(values, "identifier").value_or(""));
    const Json rate = rateColumn(values);
    const long long order = displayOrderColumn(values);

    Json saved;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const std::string tableId = rr::givenText(values, "table_id").value_or("");
        const auto table = rr::scopedRecord(db, "reading_room_tables", tableId, tenantId, libraryId);
        if (!table) throw refusalError(RefusalCode::reading_room_table_not_found);
        const std::string id = rr::givenId(values).value_or(SecurityService::generateUuidV7());
        const auto existing = existingRecord(db, "reading_room_seats", id, tenantId, libraryId,
                                             RefusalCode::reading_room_seat_not_found);
        if (identifier.empty()) throw refusalError(RefusalCode::reading_room_seat_identifier_required);
        if (db.queryValue("SELECT 1 FROM reading_room_seats WHERE table_id = ? AND identifier = ? AND id <> ? LIMIT 1",
                          {tableId, identifier, id})) {
            throw refusalError(RefusalCode::reading_room_identifier_taken);
        }
        const std::string actor = _database.currentActorId().value_or("");
        const std::string now = formatUtcIsoTimeMillis(_database.clock().now());
        const auto author = authorship(existing, actor, now);
        const Json row{{"id", id},
                       {"tenant_id", tenantId},
                       {"library_id", libraryId},
                       {"room_id", (*table)["room_id"]},
                       {"table_id", tableId},
                       {"identifier", identifier},
                       {"is_active", flagColumn(values, "is_active", true)},
                       {"maintenance", flagColumn(values, "maintenance", false)},
                       {"hourly_rate", rate},
                       {"display_order", order},
                       {"created_by", author.createdBy},
                       {"updated_by", actor},
                       {"created_at", author.createdAt},
                       {"updated_at", now}};
        rr::writeRecord(db, "reading_room_seats", row, existing.has_value());
        saved = storedRecord(db, "reading_room_seats", id);
        rr::auditReadingRoomChange(_database, db, id, "reading_room_seat", existing ? "UPDATE" : "CREATE",
                                   tenantId, existing, saved);
    });
    _database.markAsDirty();
    return saved;
}

std::vector<Json> ReadingRoomModule::getReadingRoomClosureRows(const std::string& tenantId,
                                                               const std::string& libraryId) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    return _database.withConnection([&](sqlite::Connection& db) {
        return db.query(
            "SELECT * FROM reading_room_closures WHERE tenant_id = ? AND library_id = ? ORDER BY closed_date, room_id",
            {tenantId, libraryId});
    });
}

Json ReadingRoomModule::saveReadingRoomClosureData(const std::string& tenantId, const std::string& libraryId,
                                                   const Json& values) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    field_bounds::requireFields(values, {{"room_id", "Room", TextKind::Name},
                                         {"closed_date", "Closure date", TextKind::Name},
                                         {"reason", "Closure reason", TextKind::Notes}});
    const std::string roomId = rr::givenText(values, "room_id").value_or("");
    const std::string date = rr::givenText(values, "closed_date").value_or("");
    Json saved;
    _database.executeTransaction([&](sqlite::Connection& db) {
        if (!rr::scopedRecord(db, "reading_rooms", roomId, tenantId, libraryId)) {
            throw refusalError(RefusalCode::reading_room_not_found);
        }
        if (!rr::readIsoDate(date)) throw std::invalid_argument(kClosureDateInvalid);
        if (!closureDateInReach(db, date, _database.clock().now())) {
            throw refusalError(RefusalCode::reading_room_closure_date_out_of_reach);
        }
        const auto existing = db.queryOne(
            "SELECT * FROM reading_room_closures WHERE tenant_id = ? AND library_id = ? AND room_id = ? "
            "AND closed_date = ? LIMIT 1",
            {tenantId, libraryId, roomId, date});
        const std::string actor = _database.currentActorId().value_or("");
        const std::string now = formatUtcIsoTimeMillis(_database.clock().now());
        const auto author = authorship(existing, actor, now);
        const std::string id = existing ? (*existing)["id"].get<std::string>() : SecurityService::generateUuidV7();
        const Json row{{"id", id},
                       {"tenant_id", tenantId},
                       {"library_id", libraryId},
                       {"room_id", roomId},
                       {"closed_date", date},
                       {"reason", roomText(values, "reason")},
                       {"created_by", author.createdBy},
                       {"created_at", author.createdAt},
                       {"updated_at", now}};
        rr::writeRecord(db, "reading_room_closures", row, existing.has_value());
        saved = storedRecord(db, "reading_room_closures", id);
        rr::auditReadingRoomChange(_database, db, id, "reading_room_closure", existing ? "UPDATE" : "CREATE",
                                   tenantId, existing, saved);
    });
    _database.markAsDirty();
    return saved;
}

void ReadingRoomModule::deleteReadingRoomClosureData(const std::string& tenantId, const std::string& libraryId,
                                                     const std::string& closureId) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    bool deleted = false;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto closure = rr::scopedRecord(db, "reading_room_closures", closureId, tenantId, libraryId);
        if (!closure) return;
        db.execute("DELETE FROM reading_room_closures WHERE id = ?", {closureId});
        rr::auditReadingRoomChange(_database, db, closureId, "reading_room_closure", "DELETE", tenantId, closure,
                                   std::nullopt);
        deleted = true;
    });
    if (deleted) _database.markAsDirty();
}

}  // namespace shelvora
