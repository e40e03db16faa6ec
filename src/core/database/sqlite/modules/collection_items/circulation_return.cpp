// The plain return of a loan, with the hand-on of the freed copy.
#include "core/database/sqlite/modules/collection_items/circulation_hand_on.h"
#include "core/database/sqlite/modules/collection_items/circulation_policy.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_row_writes.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/visitors/visitor_circulation_link.h"
#include "core/database/sqlite/modules/notification_loan_reminders.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::collection {

Json CirculationStore::returnCollectionCopy(const std::string& tenantId, const std::string& transactionId,
                                            const Json& metadata) {
    return runCirculationWrite(tenantId, false, [&](sqlite::Connection& tx, const std::string& tenant) {
        const Json loan = activeCirculationTransactionForMutation(tx, tenant, transactionId);
        assertCirculationTransactionType(loan, {"issue", "renewal"}, "Only issued copies can be returned.");
        const Json memberRow = circulationMemberForPolicy(tx, tenant, memberText(loan, "member_id"));
        const Json planRule = membershipPlanRuleForMember(tx, tenant, memberRow);
        const std::string now = circulationNow(_database);
        const std::string actor = circulationActor(tx);

        Json returnMetadata = metadata.is_object() ? metadata : Json::object();
        setPolicyPlanMetadata(returnMetadata, planRule);
        const auto& fine = member(planRule, "fine");
        returnMetadata["fine_rate"] = circulationMajorUnits(circulationMinorUnits(member(fine, "rate")));
        returnMetadata["fine_maximum"] = circulationMajorUnits(circulationMinorUnits(member(fine, "maximum")));
        const Json returned = closeCirculationTransaction(tx, loan, {"returned", "return", now, actor, returnMetadata});
        activateNextReservationForReturnedCopy(_database, tx, returned, now, actor);
        cancelQueuedLoanReminders(tx, tenant, memberText(loan, "id"));
        refreshLibraryCatalogDerivedData(tx, memberText(loan, "library_catalog_id"));
        visitors::associateVisitorCirculationInTransaction(tx, "item_returned", memberText(loan, "library_id"),
                                                           memberText(loan, "member_id"), memberText(loan, "id"),
                                                           tenant, actor, now);

        WriteOutcome outcome{returned, {{"item_returned", returned}}};
        // The title's reservation made ready last (by this hand-on or an earlier one) is told again;
        // the notification store keeps one delivery per event and row.
        const auto ready = tx.queryOne(
            "SELECT * FROM circulation_transactions WHERE tenant_id = ? AND library_catalog_id = ? "
            "AND closed_at IS NULL AND lower(transaction_type) = 'reservation' AND lower(status) = 'ready_for_pickup' "
            "ORDER BY updated_at DESC LIMIT 1",
            {tenant, memberText(loan, "library_catalog_id")});
        if (ready) outcome.notifications.emplace_back("reservation_available", *ready);
        return outcome;
    });
}

}  // namespace shelvora::collection
