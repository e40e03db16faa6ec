#include "core/database/sqlite/modules/collection_items/circulation_hand_on.h"

#include <algorithm>

#include "core/database/sqlite/modules/collection_items/circulation_events.h"
#include "core/database/sqlite/modules/collection_items/circulation_policy.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_row_writes.h"
#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/modules/organization_calendar_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/domain/circulation/circulation_overdue_policy.h"

namespace shelvora::collection {

Json expiredPickupNotice(const Json& reservation, const std::string& now) {
    Json told = reservation;
    told["status"] = "expired";
    told["closed_at"] = now;
    told["id"] = "reservation_expired:" + memberText(reservation, "id");
    return told;
}

namespace {

}  // namespace

std::vector<Json> expirePassedPickupsOfTitle(sqlite::Connection& transaction, const Json& freedRow,
                                             const std::string& now, const std::string& actorId) {
    std::vector<Json> expired;
    const auto nowTime = parseCirculationTime(transaction, now);
    // Read through the title's open rows: "+due_at" keeps the engine from walking the library's whole
    // loan history by due date instead.
    const auto ready = transaction.query(
        "SELECT " + circulationTransactionSelectColumns() +
            " FROM circulation_transactions WHERE tenant_id = ? AND library_id = ? AND library_catalog_id = ? "
            "AND closed_at IS NULL AND lower(transaction_type) = 'reservation' AND lower(status) = 'ready_for_pickup' "
            "AND +due_at IS NOT NULL",
        {memberText(freedRow, "tenant_id"), memberText(freedRow, "library_id"), memberText(freedRow, "library_catalog_id")});
    for (const auto& row : ready) {
        // Compared as instants: older rows may store their deadline in another text form.
        const auto due = parseCirculationTime(transaction, memberText(row, "due_at"));
        if (!due || !nowTime || *due > *nowTime) continue;
        closeCirculationTransaction(transaction, row, {"expired", "expire", now, actorId, std::nullopt});
        expired.push_back(row);
    }
    return expired;
}

namespace {

// Closes a queued reservation that can never be served because its member is gone.
void cancelOrphanedReservation(sqlite::Connection& transaction, const Json& reservation, const std::string& now,
                               const std::string& actorId) {
    closeCirculationTransaction(
        transaction, reservation,
        {"cancelled", "cancel", now, actorId,
         Json{{"cancellation_reason", kMemberNotAvailableMessage}, {"cancellation_source", "hand_on"}}});
}

}  // namespace

long long reservationPickupDays(const Json& policy) {
    const auto& reservation = member(policy, "reservation");
    const long long days = circulationIntegerOr(member(reservation, "pickupExpiryDays"), 3);
    return days < 1 ? 1 : days;
}

std::string reservationPickupDeadline(SqliteDatabase& database, sqlite::Connection& transaction,
                                      const std::string& tenantId, std::chrono::system_clock::time_point from,
                                      const Json& policy) {
    const auto due = circulationDaysAfter(from, reservationPickupDays(policy));
    return circulationTimeText(database.organizationCalendar().applyLocalCalendarDueDatePolicy(transaction, tenantId, due));
}

void cancelReservationsOfRemovedMembers(SqliteDatabase& database, sqlite::Connection& transaction,
                                        const std::vector<std::string>& memberIds) {
    // Without the event history the circulation store has never run here: nobody reserved anything.
    if (memberIds.empty() || !transaction.tableExists("circulation_events")) return;
    const std::string now = circulationNow(database);
    const std::string actor = localActor(transaction);
    std::vector<Json> held;
    for (std::size_t start = 0; start < memberIds.size(); start += 500) {
        const std::size_t count = std::min<std::size_t>(500, memberIds.size() - start);
        sqlite::Params ids(memberIds.begin() + static_cast<std::ptrdiff_t>(start),
                           memberIds.begin() + static_cast<std::ptrdiff_t>(start + count));
        std::string marks;
        for (std::size_t i = 0; i < count; ++i) marks += i ? ", ?" : "?";
        for (const auto& row : transaction.query(
                 "SELECT " + circulationTransactionSelectColumns() +
                     " FROM circulation_transactions WHERE member_id IN (" + marks +
                     ") AND closed_at IS NULL AND lower(transaction_type) = 'reservation'",
                 ids)) {
            const Json closed = closeCirculationTransaction(
                transaction, row,
                {"cancelled", "cancel", now, actor,
                 Json{{"cancellation_reason", kMemberNotAvailableMessage}, {"cancellation_source", "member_deleted"}}});
            const std::string status = circulationWord(member(row, "status"));
            if (status == "ready_for_pickup" || status == "reserved") held.push_back(closed);
        }
    }
    // Only once every reservation of the members is closed: none of them can be served a copy.
    for (const auto& row : held) activateNextReservationForReturnedCopy(database, transaction, row, now, actor);
}

std::optional<Json> activateNextReservationForReturnedCopy(SqliteDatabase& database,
                                                           sqlite::Connection& transaction, const Json& freedRow,
                                                           const std::string& now, const std::string& actorId) {
    expirePassedPickupsOfTitle(transaction, freedRow, now, actorId);
    const std::string tenantId = memberText(freedRow, "tenant_id");
    while (true) {
        const auto queued = transaction.queryOne(
            "SELECT " + circulationTransactionSelectColumns() +
                " FROM circulation_transactions WHERE tenant_id = ? AND library_id = ? AND library_catalog_id = ? "
                "AND closed_at IS NULL AND lower(transaction_type) = 'reservation' AND lower(status) = 'queued' "
                "ORDER BY opened_at ASC, created_at ASC LIMIT 1",
            {tenantId, memberText(freedRow, "library_id"), memberText(freedRow, "library_catalog_id")});
        if (!queued) return std::nullopt;
        Json memberRow;
        try {
            memberRow = circulationMemberForPolicy(transaction, tenantId, memberText(*queued, "member_id"));
        } catch (const StateError&) {
            cancelOrphanedReservation(transaction, *queued, now, actorId);
            continue;
        }
        const Json copy = copyForCirculation(database, transaction, tenantId, memberText(freedRow, "copy_id"),
                                             memberText(freedRow, "library_id"));
        const auto policy = effectiveCirculationPolicy(transaction, tenantId, copy, memberRow).policy;
        const auto nowTime = parseCirculationTime(transaction, now).value_or(circulationClockNow(database));
        const std::string pickupExpiry = reservationPickupDeadline(database, transaction, tenantId, nowTime, policy);
        const std::string copyId = memberText(freedRow, "copy_id");
        const auto copyUuid = nullableText(freedRow, "copy_uuid");
        const Json metadata = mergeCirculationMetadata(*queued, Json{{"catalog_level", true},
                                                                     {"activated_copy_id", copyId},
                                                                     {"activated_at", now},
                                                                     {"pickup_expires_at", pickupExpiry},
                                                                     {"notification_status", "pending"},
                                                                     {"notification_event", "reservation_ready_for_pickup"}});
        transaction.execute(
            "UPDATE circulation_transactions SET copy_id = ?, copy_uuid = ?, status = 'ready_for_pickup', due_at = ?, "
            "metadata_json = ?, updated_by = ?, updated_at = ? WHERE id = ?",
            {copyId, copyUuid.value_or(copyId), pickupExpiry, metadata.dump(), actorId, now, memberText(*queued, "id")});
        Json ready = *queued;
        ready["copy_id"] = copyId;
        ready["copy_uuid"] = copyUuid.value_or(copyId);
        ready["status"] = "ready_for_pickup";
        ready["due_at"] = pickupExpiry;
        ready["metadata_json"] = metadata.dump();
        ready["updated_at"] = now;
        CirculationEventTimes times;
        times.dueBefore = nullableText(*queued, "due_at");
        times.dueAfter = pickupExpiry;
        times.occurredAt = now;
        recordCirculationEvent(transaction, "reservation_ready", ready, actorId, metadata,
                               circulationRootTransactionId(*queued), times);
        return ready;
    }
}

long long effectiveReturnFineMinor(sqlite::Connection& executor, const Clock& clock, const Json& row,
                                   long long recordedMinor) {
    Json metadata = Json::object();
    for (const char* key : {"loan_metadata_json", "active_loan_metadata_json", "metadata_json"}) {
        if (!member(row, key).is_null()) {
            metadata = mapFromJson(member(row, key));
            break;
        }
    }
    const long long rate = circulationMinorUnits(member(metadata, "fine_rate"));
    const long long maximum = circulationMinorUnits(member(metadata, "fine_maximum"));
    std::string dueText = memberText(row, "due_at");
    if (dueText.empty()) dueText = memberText(row, "active_loan_due_at");
    const auto due = parseCirculationTime(executor, dueText);
    if (rate <= 0 || !due) return recordedMinor;
    const CirculationOverduePolicy overdue(organizationTimeZoneId(executor), &clock);
    return std::max(recordedMinor, overdue.fine(due, maximum, rate));
}

}  // namespace shelvora::collection
