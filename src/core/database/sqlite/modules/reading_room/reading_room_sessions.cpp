// Seat sessions (ReadingRoomModule): check-in from a reservation, walk-in check-in, check-out and
// the open sessions of a library.
#include <chrono>

#include "core/database/sqlite/modules/reading_room/reading_room_audit.h"
#include "core/database/sqlite/modules/reading_room/reading_room_hours.h"
#include "core/database/sqlite/modules/reading_room/reading_room_members.h"
#include "core/database/sqlite/modules/reading_room/reading_room_records.h"
#include "core/database/sqlite/modules/reading_room/reading_room_settings.h"
#include "core/database/sqlite/modules/reading_room/reading_room_values.h"
#include "core/database/sqlite/modules/reading_room_module.h"
#include "core/database/sqlite/modules/visitors/visitor_rows.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/utils/clock.h"
#include "core/services/security_service.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = ReadingRoomModule::Json;
namespace rr = reading_room;

std::string sessionKey(const std::string& tenantId, const std::string& libraryId, const std::string& id) {
    return tenantId + ":" + libraryId + ":" + id;
}

bool keyTaken(sqlite::Connection& db, const std::string& positionKey, const std::string& memberKey) {
    return db.queryValue("SELECT 1 FROM reading_room_sessions WHERE (open_position_key = ? OR open_member_key = ?) "
                         "AND ended_at IS NULL LIMIT 1",
                         {positionKey, memberKey})
        .has_value();
}

// The visit a session joins: the member's open one, else (when asked) a new one through the
// register's own opener, so it gets its "entry" row.
Json visitForSession(sqlite::Connection& db, const SqliteDatabase& database, const std::string& tenantId,
                     const std::string& libraryId, const std::string& memberId, const Json& settings, bool ensure,
                     const std::string& now) {
    if (!ensure && !rr::readFlag(settings["associate_visitor_visit"], true)) return nullptr;
    const auto open = db.queryOne("SELECT id FROM visitor_visits WHERE open_member_key = ? AND deleted_at IS NULL",
                                  {visitors::openMemberKey(tenantId, libraryId, memberId)});
    if (open) return (*open)["id"];
    if (!ensure && !rr::readFlag(settings["create_visitor_visit"], false)) return nullptr;
    const Json visit = visitors::createMemberVisitor(db, tenantId, libraryId, memberId, "reading_room", "system", now,
                                                     visitors::visitorActor(database));
    return visit["id"];
}

Json sessionRow(sqlite::Connection& db, const std::string& id) {
    return *db.queryOne("SELECT * FROM reading_room_sessions WHERE id = ?", {id});
}

}  // namespace

Json ReadingRoomModule::checkInReadingRoomData(const std::string& tenantId, const std::string& libraryId,
                                               const std::string& reservationId, bool ensureVisit) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    const std::string now = formatUtcIsoTimeMillis(_database.clock().now());
    Json answer;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto reservation = rr::scopedRecord(db, "reading_room_reservations", reservationId, tenantId, libraryId);
        const std::string status = reservation ? visitors::textOf(*reservation, "status") : "";
        if (status != "pending" && status != "confirmed") {
            throw refusalError(RefusalCode::reading_room_reservation_not_checkable);
        }
        // The payment follows the invoice: a fully paid invoice settles it.
        const bool settled = db.queryValue("SELECT 1 FROM account_invoices WHERE id = ? AND status <> 'cancelled' "
                                           "AND COALESCE(balance_minor, 1) <= 0",
                                           {visitors::textOf(*reservation, "invoice_id")})
                                 .has_value();
        const Json total = (*reservation)["total_amount"];
        if (status == "pending" && visitors::textOf(*reservation, "payment_status") == "pending" && !settled &&
            total.is_number() && total.get<double>() > 0) {
            throw refusalError(RefusalCode::reading_room_payment_before_check_in);
        }
        const std::string memberId = visitors::textOf(*reservation, "member_id");
        const std::string seatId = visitors::textOf(*reservation, "seat_id");
        const std::string positionKey =
            sessionKey(tenantId, libraryId, seatId.empty() ? visitors::textOf(*reservation, "table_id") : seatId);
        const std::string memberKey = sessionKey(tenantId, libraryId, memberId);
        if (keyTaken(db, positionKey, memberKey)) throw refusalError(RefusalCode::reading_room_already_checked_in);
        const Json settings = rr::settingsRow(db, tenantId, libraryId);
        const Json visitId = visitForSession(db, _database, tenantId, libraryId, memberId, settings, ensureVisit, now);
        const std::string actor = _database.currentActorId().value_or("");
        const std::string id = SecurityService::generateUuidV7();
        rr::writeRecord(db, "reading_room_sessions",
                        Json{{"id", id},
                             {"tenant_id", tenantId},
                             {"library_id", libraryId},
                             {"room_id", (*reservation)["room_id"]},
                             {"table_id", (*reservation)["table_id"]},
                             {"seat_id", seatId.empty() ? Json(nullptr) : Json(seatId)},
                             {"member_id", memberId},
                             {"reservation_id", reservationId},
                             {"visitor_visit_id", visitId},
                             {"started_at", now},
                             {"status", "checked_in"},
                             {"hourly_rate", (*reservation)["hourly_rate"]},
                             {"total_amount", (*reservation)["total_amount"]},
                             {"payment_status", settled ? Json("paid") : (*reservation)["payment_status"]},
                             {"created_by", actor},
                             {"open_position_key", positionKey},
                             {"open_member_key", memberKey},
                             {"created_at", now},
                             {"updated_at", now}},
                        false);
        db.execute("UPDATE reading_room_reservations SET status = 'checked_in', checked_in_at = ?, updated_by = ?, "
                   "updated_at = ? WHERE id = ?",
                   {now, actor, now, reservationId});
        answer = Json{{"reservation", *db.queryOne("SELECT * FROM reading_room_reservations WHERE id = ?",
                                                   {reservationId})},
                      {"session", sessionRow(db, id)}};
        // Audited like a walk-in: the session it opens, in the same transaction.
        rr::auditReadingRoomChange(_database, db, id, "reading_room_session", "CHECK_IN", tenantId, std::nullopt,
                                   answer["session"]);
    });
    _database.markAsDirty();
    return answer;
}

Json ReadingRoomModule::checkInReadingRoomMemberData(const std::string& tenantId, const std::string& libraryId,
                                                     const Json& values) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    const std::string memberId = rr::givenText(values, "member_id").value_or("");
    const std::string roomId = rr::givenText(values, "room_id").value_or("");
    const std::string tableId = rr::givenText(values, "table_id").value_or("");
    const std::string seatId = trim(rr::givenText(values, "seat_id").value_or(""));
    const bool ensure = rr::readFlag(values.value("ensure_visitor_visit", Json()), false);
    Json saved;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto member = db.queryOne(
            "SELECT m.* FROM members m JOIN member_libraries ml ON ml.member_id = m.id AND ml.tenant_id = m.tenant_id "
            "AND ml.library_id = ? WHERE m.id = ? AND m.tenant_id = ? LIMIT 1",
            {libraryId, memberId, tenantId});
        if (!member || visitors::textOf(*member, "status") != "active") {
            throw refusalError(RefusalCode::reading_room_library_member_required);
        }
        const rr::RoomClock clock = rr::RoomClock::ofOrganization(db);
        const auto instant = _database.clock().now();
        rr::assertMemberMayUseReadingRoom(db, *member, rr::isoDate(clock.dateOf(instant)));
        const Json settings = rr::settingsRow(db, tenantId, libraryId);
        if (rr::readFlag(settings["paid_usage_enabled"], false)) {
            throw refusalError(RefusalCode::reading_room_reserve_before_paid_check_in);
        }
        const auto room = rr::scopedRecord(db, "reading_rooms", roomId, tenantId, libraryId);
        const auto table = rr::scopedRecord(db, "reading_room_tables", tableId, tenantId, libraryId);
        if (!room || !table || visitors::textOf(*table, "room_id") != roomId || !rr::readFlag((*room)["is_active"], false) ||
            !rr::readFlag((*table)["is_active"], false) || rr::readFlag((*table)["maintenance"], false)) {
            throw refusalError(RefusalCode::reading_room_position_unavailable);
        }
        std::string mode = visitors::textOf(*table, "reservation_mode");
        if (mode == "inherit") mode = visitors::textOf(*room, "reservation_mode");
        const bool bySeat = mode == "seat";
        if (bySeat) {
            const auto seat = seatId.empty() ? std::nullopt
                                             : rr::scopedRecord(db, "reading_room_seats", seatId, tenantId, libraryId);
            if (!seat || visitors::textOf(*seat, "table_id") != tableId || visitors::textOf(*seat, "room_id") != roomId ||
                !rr::readFlag((*seat)["is_active"], false) || rr::readFlag((*seat)["maintenance"], false)) {
                throw refusalError(RefusalCode::reading_room_seat_required);
            }
        }
        rr::assertRoomOpen(db, tenantId, *room, instant, instant + std::chrono::seconds(1), clock);
        const std::string now = formatUtcIsoTimeMillis(instant);
        if (db.queryValue("SELECT 1 FROM reading_room_reservations WHERE member_id = ? AND tenant_id = ? AND "
                          "library_id = ? AND status IN ('pending', 'confirmed') AND starts_at <= ? AND ends_at > ? "
                          "LIMIT 1",
                          {memberId, tenantId, libraryId, now, now})) {
            throw refusalError(RefusalCode::reading_room_use_current_reservation);
        }
        const bool reserved =
            bySeat ? db.queryValue("SELECT 1 FROM reading_room_reservations WHERE table_id = ? AND seat_id = ? AND "
                                   "status IN ('pending', 'confirmed', 'checked_in') AND starts_at <= ? AND ends_at > ? "
                                   "LIMIT 1",
                                   {tableId, seatId, now, now})
                         .has_value()
                   : db.queryValue("SELECT 1 FROM reading_room_reservations WHERE table_id = ? AND "
                                   "status IN ('pending', 'confirmed', 'checked_in') AND starts_at <= ? AND ends_at > ? "
                                   "LIMIT 1",
                                   {tableId, now, now})
                         .has_value();
        const std::string positionKey = sessionKey(tenantId, libraryId, bySeat ? seatId : tableId);
        const std::string memberKey = sessionKey(tenantId, libraryId, memberId);
        if (reserved || keyTaken(db, positionKey, memberKey)) {
            throw refusalError(RefusalCode::reading_room_seated_or_reserved);
        }
        const Json visitId = visitForSession(db, _database, tenantId, libraryId, memberId, settings, ensure, now);
        const std::string id = SecurityService::generateUuidV7();
        rr::writeRecord(db, "reading_room_sessions",
                        Json{{"id", id},
                             {"tenant_id", tenantId},
                             {"library_id", libraryId},
                             {"room_id", roomId},
                             {"table_id", tableId},
                             {"seat_id", bySeat ? Json(seatId) : Json(nullptr)},
                             {"member_id", memberId},
                             {"reservation_id", nullptr},
                             {"visitor_visit_id", visitId},
                             {"started_at", now},
                             {"status", "checked_in"},
                             {"hourly_rate", 0},
                             {"total_amount", 0},
                             {"payment_status", "not_required"},
                             {"created_by", _database.currentActorId().value_or("")},
                             {"open_position_key", positionKey},
                             {"open_member_key", memberKey},
                             {"created_at", now},
                             {"updated_at", now}},
                        false);
        saved = sessionRow(db, id);
        rr::auditReadingRoomChange(_database, db, id, "reading_room_session", "CHECK_IN", tenantId, std::nullopt, saved);
    });
    _database.markAsDirty();
    return saved;
}

Json ReadingRoomModule::checkOutReadingRoomData(const std::string& tenantId, const std::string& libraryId,
                                                const std::string& sessionId) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    Json saved;
    _database.executeTransaction([&](sqlite::Connection& db) {
        // Read inside the transaction, so of two check-outs only one writes.
        const auto before = rr::scopedRecord(db, "reading_room_sessions", sessionId, tenantId, libraryId);
        if (!before || !(*before)["ended_at"].is_null()) {
            throw refusalError(RefusalCode::reading_room_session_not_active);
        }
        if (const auto loan = db.queryOne("SELECT accession_number FROM reading_room_in_house_loans WHERE session_id = ? "
                                          "AND returned_at IS NULL ORDER BY assigned_at, id LIMIT 1",
                                          {sessionId})) {
            throw refusalError(RefusalCode::reading_room_item_still_attached,
                               {{"accession", visitors::textOf(*loan, "accession_number")}});
        }
        const std::string now = formatUtcIsoTimeMillis(_database.clock().now());
        const std::string actor = _database.currentActorId().value_or("");
        db.execute("UPDATE reading_room_sessions SET ended_at = ?, ended_by = ?, status = 'completed', "
                   "open_position_key = NULL, open_member_key = NULL, updated_at = ? WHERE id = ? AND ended_at IS NULL",
                   {now, actor, now, sessionId});
        if (db.changes() != 1) throw refusalError(RefusalCode::reading_room_session_not_active);
        if (const std::string reservation = visitors::textOf(*before, "reservation_id"); !reservation.empty()) {
            db.execute("UPDATE reading_room_reservations SET status = 'completed', checked_out_at = ?, updated_at = ?, "
                       "updated_by = ? WHERE id = ?",
                       {now, now, actor, reservation});
        }
        saved = sessionRow(db, sessionId);
        rr::auditReadingRoomChange(_database, db, sessionId, "reading_room_session", "CHECK_OUT", tenantId, before, saved);
    });
    _database.markAsDirty();
    return saved;
}

std::vector<Json> ReadingRoomModule::getActiveReadingRoomSessionRows(const std::string& tenantId,
                                                                     const std::string& libraryId) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    expireNoShows(tenantId, libraryId);
    return _database.withConnection([&](sqlite::Connection& db) {
        return db.query(
            "SELECT ss.*, r.name AS room_name, t.identifier AS table_identifier, "
            "COALESCE(st.identifier, '') AS seat_identifier, m.full_name AS member_name, "
            "m.library_card_number AS member_visible_id, "
            "COALESCE(NULLIF(u.profile_image, ''), m.profile_image) AS member_image "
            "FROM reading_room_sessions ss JOIN reading_rooms r ON r.id = ss.room_id "
            "JOIN reading_room_tables t ON t.id = ss.table_id LEFT JOIN reading_room_seats st ON st.id = ss.seat_id "
            "JOIN members m ON m.id = ss.member_id LEFT JOIN users u ON u.id = m.user_id "
            "WHERE ss.tenant_id = ? AND ss.library_id = ? AND ss.ended_at IS NULL ORDER BY ss.started_at, ss.id",
            {tenantId, libraryId});
    });
}

}  // namespace shelvora
