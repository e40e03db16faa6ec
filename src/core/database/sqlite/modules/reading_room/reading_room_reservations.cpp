// Reservations of reading-room positions (ReadingRoomModule): booking with its policy checks and
// invoice, cancellation, the page of a library's reservations and the no-show expiry.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "core/database/sqlite/modules/accounts/account_access.h"
#include "core/database/sqlite/modules/accounts/account_records.h"
#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/modules/reading_room/reading_room_audit.h"
#include "core/database/sqlite/modules/reading_room/reading_room_hours.h"
#include "core/database/sqlite/modules/reading_room/reading_room_members.h"
#include "core/database/sqlite/modules/reading_room/reading_room_records.h"
#include "core/database/sqlite/modules/reading_room/reading_room_reservation_rows.h"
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

constexpr const char* kReservationTimeInvalid = "Choose a valid reservation time.";
constexpr const char* kNoShowReason = "Reading Room reservation expired after the check-in grace period.";
constexpr const char* kHolding = "('pending', 'confirmed', 'checked_in')";

std::string organizationCurrency(sqlite::Connection& db, const std::string& tenantId, const Json& values) {
    if (auto given = rr::givenText(values, "currency"); given && !trim(*given).empty()) {
        return toUpperAscii(trim(*given));
    }
    if (db.tableExists("library_info") && db.columnInLoadedSchema("library_info", "currency_code")) {
        const auto row = db.queryOne("SELECT currency_code FROM library_info WHERE organization_id = ? LIMIT 1",
                                     {tenantId});
        if (row && !trim(visitors::textOf(*row, "currency_code")).empty()) return toUpperAscii(trim(visitors::textOf(*row, "currency_code")));
    }
    return "INR";
}

}  // namespace

Json ReadingRoomModule::createReadingRoomReservationData(const std::string& tenantId, const std::string& libraryId,
                                                         const Json& values) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    const std::string memberId = rr::givenText(values, "member_id").value_or("");
    const std::string roomId = rr::givenText(values, "room_id").value_or("");
    const std::string tableId = rr::givenText(values, "table_id").value_or("");
    const std::string seatId = trim(rr::givenText(values, "seat_id").value_or(""));
    Json saved;
    // Checks, row and invoice commit together under the store's lock: two desks cannot book one seat.
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto member = db.queryOne("SELECT * FROM members WHERE id = ? AND tenant_id = ? LIMIT 1",
                                        {memberId, tenantId});
        if (!member || visitors::textOf(*member, "status") != "active") {
            throw refusalError(RefusalCode::reading_room_active_member_required);
        }
        const rr::RoomClock clock = rr::RoomClock::ofOrganization(db);
        const auto now = _database.clock().now();
        const std::string today = rr::isoDate(clock.dateOf(now));
        rr::assertMemberMayUseReadingRoom(db, *member, today);

        const auto room = rr::scopedRecord(db, "reading_rooms", roomId, tenantId, libraryId);
        const auto table = rr::scopedRecord(db, "reading_room_tables", tableId, tenantId, libraryId);
        if (!room || !table || visitors::textOf(*table, "room_id") != roomId || !rr::readFlag((*room)["is_active"], false) ||
            !rr::readFlag((*table)["is_active"], false) || rr::readFlag((*table)["maintenance"], false)) {
            throw refusalError(RefusalCode::reading_room_position_unavailable);
        }
        const auto start = visitors::readVisitorInstant(trim(rr::givenText(values, "starts_at").value_or("")));
        const auto end = visitors::readVisitorInstant(trim(rr::givenText(values, "ends_at").value_or("")));
        if (!start || !end) throw std::invalid_argument(kReservationTimeInvalid);
        const long long minutes = std::chrono::duration_cast<std::chrono::minutes>(*end - *start).count();
        const Json settings = rr::settingsRow(db, tenantId, libraryId);
        if (minutes < rr::settingNumber(settings, "minimum_minutes", 60) ||
            minutes > rr::settingNumber(settings, "maximum_minutes", 240)) {
            throw refusalError(RefusalCode::reading_room_duration_outside_policy);
        }
        const long long slot = std::max(rr::settingNumber(settings, "slot_minutes", 60), 1LL);
        if (minutes % slot != 0) throw refusalError(RefusalCode::reading_room_duration_off_slots);
        if (!rr::readFlag(settings["reservations_enabled"], true) || !rr::readFlag((*room)["reservations_enabled"], true)) {
            throw refusalError(RefusalCode::reading_room_reservations_unavailable);
        }
        const auto dayOf = [&](std::chrono::system_clock::time_point instant) {
            const CalendarDate date = clock.dateOf(instant);
            return std::chrono::sys_days{std::chrono::year_month_day{
                std::chrono::year{date.year}, std::chrono::month{static_cast<unsigned>(date.month)},
                std::chrono::day{static_cast<unsigned>(date.day)}}};
        };
        const long long dayDistance = (dayOf(*start) - dayOf(now)).count();
        if (*start < now) throw refusalError(RefusalCode::reading_room_start_in_past);
        if (!rr::readFlag(settings["same_day_booking"], true) && dayDistance == 0) {
            throw refusalError(RefusalCode::reading_room_same_day_not_allowed);
        }
        if (dayDistance < 0 || dayDistance > rr::settingNumber(settings, "advance_booking_days", 7)) {
            throw refusalError(RefusalCode::reading_room_outside_advance_period);
        }
        rr::assertRoomOpen(db, tenantId, *room, *start, *end, clock);

        const std::string startsAt = formatUtcIsoTimeMillis(*start);
        const std::string endsAt = formatUtcIsoTimeMillis(*end);
        const std::string nowText = formatUtcIsoTimeMillis(now);
        const auto count = [&](const std::string& sql, const sqlite::Params& params) {
            return db.queryValue(sql, params)->toJson().get<long long>();
        };
        if (count(std::string("SELECT COUNT(*) FROM reading_room_reservations WHERE member_id = ? AND status IN ") +
                      kHolding + " AND tenant_id = ? AND ends_at > ?",
                  {memberId, tenantId, nowText}) >= rr::settingNumber(settings, "maximum_active_reservations", 3)) {
            throw refusalError(RefusalCode::reading_room_member_reservation_limit);
        }
        if (count(std::string("SELECT COUNT(*) FROM reading_room_reservations WHERE member_id = ? AND status IN ") +
                      kHolding + " AND tenant_id = ? AND starts_at < ? AND ends_at > ?",
                  {memberId, tenantId, endsAt, startsAt}) > 0) {
            throw refusalError(RefusalCode::reading_room_member_reservation_overlap);
        }
        std::string mode = visitors::textOf(*table, "reservation_mode");
        if (mode == "inherit") mode = visitors::textOf(*room, "reservation_mode");
        std::optional<Json> seat;
        if (mode == "seat") {
            if (!seatId.empty()) seat = rr::scopedRecord(db, "reading_room_seats", seatId, tenantId, libraryId);
            if (!seat || visitors::textOf(*seat, "table_id") != tableId || !rr::readFlag((*seat)["is_active"], false) ||
                rr::readFlag((*seat)["maintenance"], false)) {
                throw refusalError(RefusalCode::reading_room_seat_required);
            }
            if (count(std::string("SELECT COUNT(*) FROM reading_room_reservations WHERE table_id = ? AND seat_id = ? "
                                  "AND status IN ") +
                          kHolding + " AND starts_at < ? AND ends_at > ?",
                      {tableId, seatId, endsAt, startsAt}) > 0) {
                throw refusalError(RefusalCode::reading_room_position_just_taken);
            }
        } else if (count(std::string("SELECT COUNT(*) FROM reading_room_reservations WHERE table_id = ? AND status IN ") +
                             kHolding + " AND starts_at < ? AND ends_at > ?",
                         {tableId, endsAt, startsAt}) > 0) {
            throw refusalError(RefusalCode::reading_room_position_just_taken);
        }

        // The price: the rate the desk was shown (the payload's), else the position's, in minor units.
        long long rateMinor = 0;
        if (rr::readFlag(settings["paid_usage_enabled"], false)) {
            const auto given = values.find("hourly_rate");
            if (given != values.end() && !given->is_null()) {
                const auto minor = rr::readMinorAmount(*given);
                if (!minor) throw std::invalid_argument(rr::kRateRefused);
                rateMinor = *minor;
            } else {
                rateMinor = rr::readStoredRateMinor(seat ? (*seat)["hourly_rate"] : Json())
                                .value_or(rr::readStoredRateMinor((*table)["hourly_rate"])
                                              .value_or(rr::readStoredRateMinor((*room)["hourly_rate"])
                                                            .value_or(rr::readStoredRateMinor(
                                                                          settings["default_hourly_rate"])
                                                                          .value_or(0))));
            }
        }
        const long long totalMinor = rr::stayAmountMinor(minutes, rateMinor);
        const std::string actor = _database.currentActorId().value_or("");
        const std::string id = SecurityService::generateUuidV7();
        const std::string currency = organizationCurrency(db, tenantId, values);
        const bool priced = totalMinor > 0;
        rr::writeRecord(
            db, "reading_room_reservations",
            Json{{"id", id},
                 {"tenant_id", tenantId},
                 {"library_id", libraryId},
                 {"room_id", roomId},
                 {"table_id", tableId},
                 {"seat_id", mode == "seat" ? Json(seatId) : Json(nullptr)},
                 {"member_id", memberId},
                 {"starts_at", startsAt},
                 {"ends_at", endsAt},
                 {"status",
                  priced && rr::readFlag(settings["payment_required_before_confirmation"], false) ? "pending"
                                                                                                  : "confirmed"},
                 {"payment_status", priced ? "pending" : "not_required"},
                 {"hourly_rate", rr::minorToAmount(rateMinor)},
                 {"total_amount", rr::minorToAmount(totalMinor)},
                 {"currency", currency},
                 {"source", "staff"},
                 {"created_by", actor},
                 {"updated_by", actor},
                 {"created_at", nowText},
                 {"updated_at", nowText}},
            false);
        if (priced) {
            // Invoiced on the organization's day of the booking: a New York evening is not tomorrow.
            const std::string bookedDay = collection::organizationDateText(db, *start);
            accounts::LedgerScope scope = accounts::openScope(_database, db, _database.clock(), tenantId);
            const std::string contact =
                visitors::textOf(*member, "email").empty() ? visitors::textOf(*member, "phone") : visitors::textOf(*member, "email");
            const Json invoice{
                {"library_id", libraryId},
                {"actor_id", actor.empty() ? memberId : actor},
                {"currency_code", currency},
                {"member_id", memberId},
                {"party_name", visitors::textOf(*member, "full_name")},
                {"party_contact", contact},
                {"invoice_date", bookedDay},
                {"due_date", bookedDay},
                {"description", "Reading Room reservation"},
                {"source_type", "reading_room_reservation"},
                {"source_id", id},
                {"reference", id},
                {"idempotency_key", "reading-room:" + id + ":invoice"},
                {"items", Json::array({Json{{"description", "Reading Room usage: " + visitors::textOf(*room, "name")},
                                            {"quantity", 1},
                                            {"unit_amount_minor", totalMinor}}})}};
            auto [record, written] = accounts::createAccountRecord(scope, "invoice", invoice);
            const std::string invoiceId = visitors::textOf(record.contains("item") ? record["item"] : record, "id");
            if (written) {
                AuditRecord audit;
                audit.auditableId = invoiceId;
                audit.auditableType = "account_invoice";
                audit.event = "CREATE";
                audit.tenantId = scope.tenant;
                audit.userId = scope.actor;
                audit.newValues = record["item"];
                _database.audit().recordAudit(db, audit);
            }
            db.execute("UPDATE reading_room_reservations SET invoice_id = ? WHERE id = ?", {invoiceId, id});
        }
        saved = rr::reservationRow(db, id);
        rr::auditReadingRoomChange(_database, db, id, "reading_room_reservation", "CREATE", tenantId, std::nullopt, saved);
    });
    _database.markAsDirty();
    return saved;
}

Json ReadingRoomModule::cancelReadingRoomReservationData(const std::string& tenantId, const std::string& libraryId,
                                                         const std::string& reservationId, const std::string& reason) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    Json saved;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto before = rr::scopedRecord(db, "reading_room_reservations", reservationId, tenantId, libraryId);
        const std::string status = before ? visitors::textOf(*before, "status") : "";
        if (status != "pending" && status != "confirmed") {
            throw refusalError(RefusalCode::reading_room_reservation_not_cancellable);
        }
        const std::string actor = _database.currentActorId().value_or("");
        const std::string now = formatUtcIsoTimeMillis(_database.clock().now());
        db.execute(
            "UPDATE reading_room_reservations SET status = 'cancelled', payment_status = CASE WHEN payment_status = "
            "'pending' THEN 'cancelled' ELSE payment_status END, cancellation_reason = ?, cancelled_by = ?, "
            "updated_by = ?, cancelled_at = ?, updated_at = ? WHERE id = ? AND status IN ('pending', 'confirmed')",
            {trim(reason), actor, actor, now, now, reservationId});
        if (db.changes() != 1) throw refusalError(RefusalCode::reading_room_reservation_not_cancellable);
        saved = rr::reservationRow(db, reservationId);
        rr::auditReadingRoomChange(_database, db, reservationId, "reading_room_reservation", "CANCEL", tenantId, before, saved);
    });
    _database.markAsDirty();
    return saved;
}

void ReadingRoomModule::expireNoShows(const std::string& tenantId, const std::string& libraryId) {
    const auto due = _database.withConnection([&](sqlite::Connection& db) {
        const Json settings = rr::settingsRow(db, tenantId, libraryId);
        std::vector<std::string> ids;
        if (!rr::readFlag(settings["auto_no_show"], true)) return ids;
        const auto grace = std::chrono::minutes(rr::settingNumber(settings, "check_in_grace_minutes", 15));
        for (const auto& row : db.query("SELECT id FROM reading_room_reservations WHERE tenant_id = ? AND library_id = ? "
                                        "AND status IN ('pending', 'confirmed') AND starts_at < ?",
                                        {tenantId, libraryId, formatUtcIsoTimeMillis(_database.clock().now() - grace)})) {
            ids.push_back(visitors::textOf(row, "id"));
        }
        return ids;
    });
    // A reservation expires whole, with its invoice, or not at all.
    const auto expire = [&](sqlite::Connection& db, const std::string& id) {
        const auto before = db.queryOne(
            "SELECT * FROM reading_room_reservations WHERE id = ? AND status IN ('pending', 'confirmed')", {id});
        if (!before) return;
        const std::string invoiceId = visitors::textOf(*before, "invoice_id");
        if (!invoiceId.empty() && visitors::textOf(*before, "payment_status") == "pending") {
            const auto invoice = db.queryOne("SELECT status, paid_minor FROM account_invoices WHERE id = ?",
                                             {invoiceId});
            if (invoice && visitors::textOf(*invoice, "status") != "cancelled" && (*invoice)["paid_minor"] == 0) {
                accounts::LedgerScope scope = accounts::openScope(_database, db, _database.clock(), tenantId);
                const Json cancelled = accounts::cancelAccountRecord(scope, "invoice", invoiceId, kNoShowReason);
                AuditRecord audit;
                audit.auditableId = invoiceId;
                audit.auditableType = "account_invoice";
                audit.event = "CANCEL";
                audit.tenantId = scope.tenant;
                audit.userId = scope.actor;
                audit.newValues = cancelled;
                _database.audit().recordAudit(db, audit);
            }
        }
        db.execute("UPDATE reading_room_reservations SET status = 'no_show', payment_status = CASE WHEN "
                   "payment_status = 'pending' THEN 'cancelled' ELSE payment_status END, updated_at = ? WHERE id = ?",
                   {formatUtcIsoTimeMillis(_database.clock().now()), id});
        rr::auditReadingRoomChange(_database, db, id, "reading_room_reservation", "NO_SHOW", tenantId, before,
                                   *db.queryOne("SELECT * FROM reading_room_reservations WHERE id = ?", {id}));
    };
    // A backlog commits 200 at a time rather than once per reservation.
    constexpr std::size_t kNoShowBatch = 200;
    for (std::size_t first = 0; first < due.size(); first += kNoShowBatch) {
        _database.executeTransaction([&](sqlite::Connection& db) {
            for (std::size_t at = first; at < std::min(due.size(), first + kNoShowBatch); ++at) expire(db, due[at]);
        });
    }
    if (!due.empty()) _database.markAsDirty();
}

Json ReadingRoomModule::getReadingRoomReservationRows(const std::string& tenantId, const std::string& libraryId,
                                                      const ReservationRowsQuery& query) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    expireNoShows(tenantId, libraryId);
    return _database.withConnection([&](sqlite::Connection& db) {
        std::string where = "rr.tenant_id = ? AND rr.library_id = ?";
        sqlite::Params params{tenantId, libraryId};
        if (!trim(query.status).empty()) {
            where += " AND rr.status = ?";
            params.emplace_back(trim(query.status));
        }
        if (!trim(query.roomId).empty()) {
            where += " AND rr.room_id = ?";
            params.emplace_back(trim(query.roomId));
        }
        const auto now = _database.clock().now();
        if (query.period == "today" || query.period == "tomorrow") {
            const rr::RoomClock clock = rr::RoomClock::ofOrganization(db);
            CalendarDate day = clock.dateOf(now);
            if (query.period == "tomorrow") day = clock.dateOf(clock.at(day, 24 * 60));
            const CalendarDate next = clock.dateOf(clock.at(day, 24 * 60));
            where += " AND rr.starts_at >= ? AND rr.starts_at < ?";
            params.emplace_back(formatUtcIsoTimeMillis(clock.at(day, 0)));
            params.emplace_back(formatUtcIsoTimeMillis(clock.at(next, 0)));
        } else if (query.period == "upcoming") {
            where += " AND rr.starts_at >= ?";
            params.emplace_back(formatUtcIsoTimeMillis(now));
        }
        if (const std::string search = trim(query.memberSearch); !search.empty()) {
            where += " AND (m.full_name LIKE ? ESCAPE '\\' OR m.library_card_number LIKE ? ESCAPE '\\')";
            params.emplace_back(accounts::containsPattern(search));
            params.emplace_back(accounts::containsPattern(search));
        }
        const int limit = std::max(query.limit, 1);
        const int offset = std::max(query.offset, 0);
        const long long total =
            db.queryValue("SELECT COUNT(*) FROM reading_room_reservations rr JOIN members m ON m.id = rr.member_id "
                          "WHERE " + where,
                          params)
                ->toJson()
                .get<long long>();
        sqlite::Params pageParams = params;
        pageParams.emplace_back(limit);
        pageParams.emplace_back(offset);
        Json items(rr::reservationRows(db, where, pageParams, "ORDER BY rr.created_at DESC, rr.id DESC LIMIT ? OFFSET ?"));
        return Json{{"items", std::move(items)},
                    {"pagination",
                     {{"page", offset / limit + 1},
                      {"perPage", limit},
                      {"total", total},
                      {"lastPage", (total + limit - 1) / limit}}}};
    });
}

}  // namespace shelvora
