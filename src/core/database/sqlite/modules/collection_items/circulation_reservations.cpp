// Placing and cancelling reservations on a title.
#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/collection_items/circulation_events.h"
#include "core/database/sqlite/modules/collection_items/circulation_hand_on.h"
#include "core/database/sqlite/modules/collection_items/circulation_issue_checks.h"
#include "core/database/sqlite/modules/collection_items/circulation_policy.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_row_writes.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

Json CirculationStore::reserveCollectionCopy(const std::string& tenantId, const std::string& copyRef,
                                             const std::string& libraryId, const std::string& memberId,
                                             const Json& metadata) {
    return runCirculationWrite(tenantId, true, [&](sqlite::Connection& tx, const std::string& tenant) {
        const Json copy = copyForCirculation(_database, tx, tenant, copyRef, libraryId);
        const std::string copyLibrary = memberText(copy, "library_id");
        const std::string validMember = validatedCirculationMemberId(tx, tenant, copyLibrary, memberId);
        const Json memberRow = circulationMemberForPolicy(tx, tenant, validMember);
        const Json policy = effectiveCirculationPolicy(tx, tenant, copy, memberRow).policy;
        assertMembershipPlanCirculationAccess(tx, tenant, memberRow, copy, policy, "reserve", circulationClockNow(_database));
        if (tx.queryOne("SELECT 1 FROM circulation_transactions t JOIN library_catalogs lc ON lc.id = t.library_catalog_id "
                        "WHERE t.tenant_id = ? AND t.member_id = ? AND t.closed_at IS NULL "
                        "AND lower(t.transaction_type) IN ('issue', 'renewal') AND " + loanStatusOpen("t") +
                            " AND lc.catalog_id = ? LIMIT 1",
                        {tenant, validMember, memberText(copy, "catalog_id")})) {
            throw refusalError(RefusalCode::item_already_issued_to_member);
        }
        const std::string libraryCatalogId = memberText(copy, "library_catalog_id");
        if (tx.queryOne("SELECT 1 FROM circulation_transactions WHERE tenant_id = ? AND member_id = ? "
                        "AND library_id = ? AND library_catalog_id = ? AND closed_at IS NULL "
                        "AND lower(transaction_type) = 'reservation' "
                        "AND lower(status) IN ('queued', 'ready_for_pickup', 'reserved') LIMIT 1",
                        {tenant, validMember, copyLibrary, libraryCatalogId})) {
            throw refusalError(RefusalCode::reservation_already_active);
        }
        const auto nowTime = circulationClockNow(_database);
        const std::string now = circulationTimeText(nowTime);
        const std::string actor = circulationActor(tx);
        const auto freeCopy = freeCopyOfTitle(tx, copy);
        const auto queueLength = tx.queryValue(
            "SELECT COUNT(*) FROM circulation_transactions WHERE tenant_id = ? AND library_id = ? "
            "AND library_catalog_id = ? AND closed_at IS NULL AND lower(transaction_type) = 'reservation' "
            "AND lower(status) = 'queued'",
            {tenant, copyLibrary, libraryCatalogId})->toJson().get<long long>();
        const bool ready = freeCopy && queueLength == 0;
        const std::optional<std::string> pickupExpiry =
            ready ? std::optional<std::string>(reservationPickupDeadline(_database, tx, tenant, nowTime, policy))
                  : std::nullopt;

        Json reservationMetadata = metadata.is_object() ? metadata : Json::object();
        setPolicyPlanMetadata(reservationMetadata, policy);
        reservationMetadata["catalog_level"] = true;
        if (ready) {
            reservationMetadata["pickup_expires_at"] = *pickupExpiry;
            reservationMetadata["notification_status"] = "pending";
            reservationMetadata["notification_event"] = "reservation_ready_for_pickup";
        } else {
            reservationMetadata["queue_position"] = queueLength + 1;
            reservationMetadata["notification_status"] = "waiting_for_copy";
        }
        reservationMetadata = circulationMetadata(reservationMetadata);

        const std::string id = newId();
        const std::string heldCopyId = ready ? memberText(*freeCopy, "id") : memberText(copy, "id");
        const auto heldUuid = ready ? nullableText(*freeCopy, "copy_uuid") : nullableText(copy, "copy_uuid");
        Json row{{"id", id},
                 {"circulation_transaction_uuid", id},
                 {"tenant_id", tenant},
                 {"library_id", copyLibrary},
                 {"copy_id", heldCopyId},
                 {"copy_uuid", heldUuid.value_or(heldCopyId)},
                 {"library_catalog_id", libraryCatalogId},
                 {"member_id", validMember},
                 {"transaction_type", "reservation"},
                 {"status", ready ? "ready_for_pickup" : "queued"},
                 {"opened_at", now},
                 {"due_at", pickupExpiry ? Json(*pickupExpiry) : Json()},
                 {"closed_at", nullptr},
                 {"metadata_json", reservationMetadata.dump()},
                 {"created_by", actor},
                 {"updated_by", actor},
                 {"created_at", now},
                 {"updated_at", now}};
        insertCirculationTransaction(tx, row);
        CirculationEventTimes times;
        times.occurredAt = now;
        recordCirculationEvent(tx, "reserve", row, actor, circulationMetadata(metadata), id, times);
        if (ready) {
            times.dueAfter = pickupExpiry;
            recordCirculationEvent(tx, "reservation_ready", row, actor, reservationMetadata, id, times);
        }
        refreshLibraryCatalogDerivedData(tx, libraryCatalogId);
        return WriteOutcome{row, {{ready ? "reservation_available" : "item_reserved", row}}};
    });
}

Json CirculationStore::cancelCollectionCirculationTransaction(const std::string& tenantId,
                                                              const std::string& transactionId, const Json& metadata) {
    return runCirculationWrite(tenantId, false, [&](sqlite::Connection& tx, const std::string& tenant) {
        const Json open = activeCirculationTransactionForMutation(tx, tenant, transactionId);
        // Closing a loan here would free the copy with no return and no fine.
        assertCirculationTransactionType(open, {"reservation"}, "Only reservations can be cancelled.");
        const std::string now = circulationNow(_database);
        const std::string actor = circulationActor(tx);
        const Json cancelled = closeCirculationTransaction(tx, open, {"cancelled", "cancel", now, actor, metadata});
        refreshLibraryCatalogDerivedData(tx, memberText(open, "library_catalog_id"));
        return WriteOutcome{cancelled, {{"reservation_cancelled", cancelled}}};
    });
}

}  // namespace shelvora::collection
