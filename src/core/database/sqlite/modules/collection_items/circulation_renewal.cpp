// Renewal: the open loan row is closed and a successor "renewal" row carries the loan on, after
// any overdue fine it has run up is settled or left as a receivable.
#include <algorithm>

#include "core/database/sqlite/modules/accounts/account_postings.h"
#include "core/database/sqlite/modules/accounts_module.h"
#include "core/database/sqlite/modules/collection_items/circulation_events.h"
#include "core/database/sqlite/modules/collection_items/circulation_hand_on.h"
#include "core/database/sqlite/modules/collection_items/circulation_issue_checks.h"
#include "core/database/sqlite/modules/collection_items/circulation_ledger.h"
#include "core/database/sqlite/modules/collection_items/circulation_policy.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_renewal_terms.h"
#include "core/database/sqlite/modules/collection_items/circulation_row_writes.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/notification_loan_reminders.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

constexpr const char* kRenewalFineActions[] = {"collect_fine", "waive", "adjust_deposit", "settled_externally",
                                               "collect_at_return"};

struct RenewalFineContext {
    std::string tenant;
    std::string transactionRef;
    Json loan;
    std::string actor;
    std::string now;
    std::string newDueAt;
    std::string currency;
    long long fineMinor = 0;
    std::vector<sqlite::Row> openFineRows;
};

// Settles the fine as the resolution says and answers the fine information of both rows.
Json settleRenewalFine(SqliteDatabase& database, sqlite::Connection& tx, const RenewalFineContext& context,
                       const std::optional<Json>& resolution) {
    if (!resolution || !resolution->is_object()) {
        throw refusalError(RefusalCode::renewal_fine_unresolved);
    }
    const std::string action = toLowerAscii(nullableText(*resolution, "action").value_or(""));
    if (std::find(std::begin(kRenewalFineActions), std::end(kRenewalFineActions), action) ==
        std::end(kRenewalFineActions)) {
        throw refusalError(RefusalCode::renewal_fine_resolution_invalid);
    }
    const auto paymentMethod = nullableText(*resolution, "paymentMethod");
    const auto reference = nullableText(*resolution, "reference");
    const auto reason = nullableText(*resolution, "reason");
    if (action == "collect_fine" && !paymentMethod) throw refusalError(RefusalCode::renewal_fine_payment_method_required);
    if ((action == "waive" || action == "settled_externally") && !reason) {
        throw refusalError(RefusalCode::renewal_fine_reason_required);
    }
    if (action == "settled_externally" && !reference) throw refusalError(RefusalCode::renewal_fine_reference_required);

    const std::string memberId = memberText(context.loan, "member_id");
    const std::string libraryId = memberText(context.loan, "library_id");
    const auto party = tx.queryOne("SELECT full_name, email FROM members WHERE tenant_id = ? AND id = ? LIMIT 1",
                                   {context.tenant, memberId});
    const std::string partyName = party ? memberText(*party, "full_name") : std::string("Library member");
    const auto partyContact = party ? nullableText(*party, "email") : std::nullopt;
    if (action == "adjust_deposit" &&
        securityDepositBalanceMinor(tx, context.tenant, libraryId, memberId, context.currency) < context.fineMinor) {
        throw refusalError(RefusalCode::security_deposit_insufficient);
    }

    std::string accountId;
    std::string fineStatus;
    if (action == "collect_fine") {
        Json payload{{"library_id", libraryId},
                     {"actor_id", context.actor},
                     {"member_id", memberId},
                     {"party_name", partyName},
                     {"party_contact", partyContact ? Json(*partyContact) : Json()},
                     {"transaction_date", organizationDateOf(tx, context.now)},
                     {"amount_minor", context.fineMinor},
                     {"currency_code", context.currency},
                     {"category_name", "Overdue fine"},
                     {"description", "Overdue fine collected before item renewal"},
                     {"source_type", "circulation_renewal_collect_fine"},
                     {"source_id", context.transactionRef},
                     {"reference", reference.value_or(context.transactionRef)},
                     {"method", *paymentMethod}};
        const Json posted = database.accounts().postings().recordAccountSourceCollectionInTransaction(
            tx, context.tenant, payload);
        accountId = nullableText(posted, "transaction_id").value_or(memberText(posted, "id"));
        fineStatus = "paid";
    } else if (action == "collect_at_return") {
        CirculationReceivable receivable;
        receivable.tenantId = context.tenant;
        receivable.libraryId = libraryId;
        receivable.memberId = memberId;
        receivable.partyName = partyName;
        receivable.partyContact = partyContact;
        receivable.dueDate = organizationDateOf(tx, context.newDueAt);
        receivable.currencyCode = context.currency;
        receivable.amountMinor = context.fineMinor;
        receivable.sourceType = "circulation_renewal_receivable";
        receivable.sourceId = context.transactionRef;
        receivable.description = "Overdue fine due when the renewed item is returned";
        receivable.lineDescription = "Overdue fine due at item return";
        receivable.reference = reference.value_or(context.transactionRef);
        receivable.idempotencyKey = "renewal-fine:" + context.transactionRef + ":collect_at_return";
        receivable.actorId = context.actor;
        receivable.now = context.now;
        accountId = insertCirculationReceivableInvoice(database, tx, receivable);
        fineStatus = "receivable";
    } else {
        CirculationAdjustment adjustment;
        adjustment.action = action;
        adjustment.responsibleBy = context.actor.empty() ? std::string("system") : context.actor;
        adjustment.amountMinor = context.fineMinor;
        adjustment.currencyCode = context.currency;
        adjustment.description = "Overdue fine resolved before item renewal";
        adjustment.libraryId = libraryId;
        adjustment.memberId = memberId;
        adjustment.occurredAt = context.now;
        adjustment.recordedAt = context.now;
        adjustment.reference = reference;
        adjustment.sourceId = context.transactionRef;
        adjustment.tenantId = context.tenant;
        accountId = memberText(recordReturnAdjustmentAccountTransaction(tx, adjustment), "transaction_id");
        fineStatus = action == "waive" ? "waived" : action == "adjust_deposit" ? "adjusted_deposit" : "settled_externally";
    }

    Json settlement{{"renewal_fine_resolution", action},
                    {"renewal_fine_account_id", accountId},
                    {"renewal_fine_reference", reference ? Json(*reference) : Json()},
                    {"renewal_fine_reason", reason ? Json(*reason) : Json()}};
    for (const auto& fineRow : context.openFineRows) {
        const Json metadata = mergeCirculationMetadata(fineRow, settlement);
        tx.execute(
            "UPDATE circulation_transactions SET status = ?, closed_at = ?, metadata_json = ?, updated_by = ?, "
            "updated_at = ? WHERE id = ?",
            {fineStatus, context.now, metadata.dump(), context.actor, context.now, memberText(fineRow, "id")});
    }
    Json info{{"renewal_fine_resolution", action},
              {"renewal_fine_amount", circulationMajorUnits(context.fineMinor)},
              {"renewal_fine_currency", context.currency},
              {"renewal_fine_account_id", accountId}};
    if (reference) info["renewal_fine_reference"] = *reference;
    if (reason) info["renewal_fine_reason"] = *reason;
    return info;
}

}  // namespace

Json CirculationStore::renewCollectionCopy(const std::string& tenantId, const std::string& transactionId,
                                           const std::optional<std::string>& dueAt, const Json& metadata,
                                           const std::optional<Json>& fineResolution) {
    return runCirculationWrite(tenantId, true, [&](sqlite::Connection& tx, const std::string& tenant) {
        const Json loan = activeCirculationTransactionForMutation(tx, tenant, transactionId);
        assertCirculationTransactionType(loan, {"issue", "renewal"}, "Only issued copies can be renewed.");
        const Json memberRow = circulationMemberForPolicy(tx, tenant, memberText(loan, "member_id"));
        const Json copy =
            copyForCirculation(_database, tx, tenant, memberText(loan, "copy_id"), memberText(loan, "library_id"));
        const Json policy = effectiveCirculationPolicy(tx, tenant, copy, memberRow).policy;
        assertMembershipPlanCirculationAccess(tx, tenant, memberRow, copy, policy, "renew", circulationClockNow(_database));
        assertRenewalLeavesNoReservationWaiting(tx, loan);

        const auto terms = renewalTerms(_database, tx, tenant, loan, policy, dueAt);
        const std::string now = circulationNow(_database);
        const std::string actor = circulationActor(tx);
        const std::string root = circulationRootTransactionId(loan);
        const auto& fine = member(policy, "fine");
        const bool fineEnabled = member(fine, "enabled").is_boolean() && member(fine, "enabled").get<bool>();
        const long long rateMinor = fineEnabled ? circulationMinorUnits(member(fine, "rate")) : 0;
        const long long maximumMinor = fineEnabled ? circulationMinorUnits(member(fine, "maximum")) : 0;

        RenewalFineContext fineContext;
        fineContext.tenant = tenant;
        fineContext.transactionRef = transactionId;
        fineContext.loan = loan;
        fineContext.actor = actor;
        fineContext.now = now;
        fineContext.newDueAt = terms.dueAt;
        fineContext.currency = circulationCurrencyCode(tx, tenant);
        fineContext.openFineRows = tx.query(
            "SELECT id, metadata_json FROM circulation_transactions WHERE tenant_id = ? AND copy_id = ? "
            "AND member_id = ? AND closed_at IS NULL AND lower(transaction_type) = 'fine'",
            {tenant, memberText(loan, "copy_id"), memberText(loan, "member_id")});
        long long recordedMinor = 0;
        for (const auto& fineRow : fineContext.openFineRows) {
            const Json fineMetadata = mapFromJson(member(fineRow, "metadata_json"));
            const auto& amount = fineMetadata.contains("amount_due") ? fineMetadata["amount_due"]
                                                                     : member(fineMetadata, "amount");
            recordedMinor += circulationMinorUnits(amount);
        }
        fineContext.fineMinor = effectiveReturnFineMinor(tx, _database.clock(), loan, recordedMinor);
        const Json fineInfo = fineContext.fineMinor > 0
                                  ? settleRenewalFine(_database, tx, fineContext, fineResolution)
                                  : Json{{"renewal_fine_resolution", "not_required"}, {"renewal_fine_amount", 0}};

        Json closing{{"renewed_to_due_at", terms.dueAt}};
        for (const auto& [key, value] : fineInfo.items()) closing[key] = value;
        const Json callerMetadata = circulationMetadata(metadata);
        for (const auto& [key, value] : callerMetadata.items()) closing[key] = value;
        const Json closedMetadata = mergeCirculationMetadata(loan, closing);
        tx.execute(
            "UPDATE circulation_transactions SET status = 'renewed', active_copy_lookup_key = NULL, closed_at = ?, "
            "metadata_json = ?, updated_by = ?, updated_at = ? WHERE id = ?",
            {now, circulationJsonText(closedMetadata), actor, now, memberText(loan, "id")});

        Json renewalMetadata = circulationMetadata(metadata);
        for (const auto& [key, value] : fineInfo.items()) renewalMetadata[key] = value;
        renewalMetadata["root_transaction_id"] = root;
        renewalMetadata["renewed_from_transaction_id"] = memberText(loan, "id");
        setPolicyPlanMetadata(renewalMetadata, policy);
        renewalMetadata["fine_policy_snapshotted"] = true;
        renewalMetadata["fine_rate"] = circulationMajorUnits(rateMinor);
        renewalMetadata["fine_maximum"] = circulationMajorUnits(maximumMinor);
        renewalMetadata["fine_currency"] = fineContext.currency;

        const std::string id = newId();
        const std::string copyId = memberText(loan, "copy_id");
        const auto copyUuid = nullableText(loan, "copy_uuid");
        Json row{{"id", id},
                 {"circulation_transaction_uuid", id},
                 {"tenant_id", tenant},
                 {"library_id", memberText(loan, "library_id")},
                 {"copy_id", copyId},
                 {"copy_uuid", copyUuid.value_or(copyId)},
                 {"library_catalog_id", member(loan, "library_catalog_id")},
                 {"member_id", member(loan, "member_id")},
                 {"transaction_type", "renewal"},
                 {"status", "renewed"},
                 {"active_copy_lookup_key", activeCirculationLookupKey(copy)},
                 {"opened_at", now},
                 {"due_at", terms.dueAt},
                 {"closed_at", nullptr},
                 {"metadata_json", renewalMetadata.dump()},
                 {"created_by", actor},
                 {"updated_by", actor},
                 {"created_at", now},
                 {"updated_at", now}};
        insertCirculationTransaction(tx, row);
        CirculationEventTimes times;
        times.dueBefore = nullableText(loan, "due_at");
        times.dueAfter = terms.dueAt;
        times.occurredAt = now;
        recordCirculationEvent(tx, "renew", row, actor, circulationMetadata(metadata), root, times);
        // The old row's reminders speak of a due date that no longer holds.
        cancelQueuedLoanReminders(tx, tenant, memberText(loan, "id"));
        refreshLibraryCatalogDerivedData(tx, memberText(loan, "library_catalog_id"));
        return WriteOutcome{row, {{"item_renewed", row}}};
    });
}

}  // namespace shelvora::collection
