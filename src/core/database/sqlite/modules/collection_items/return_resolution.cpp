// Return resolution: an open loan closed at the desk with the condition the item came back in and
// one settling action (ledger entry, fines, copy status, replacement copy, events, hand-on), and
// the check the desk runs before it.
#include <set>

#include "core/database/sqlite/modules/accounts/account_postings.h"
#include "core/database/sqlite/modules/accounts_module.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/collection_items/circulation_events.h"
#include "core/database/sqlite/modules/collection_items/circulation_hand_on.h"
#include "core/database/sqlite/modules/collection_items/circulation_ledger.h"
#include "core/database/sqlite/modules/collection_items/circulation_policy.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/collection_items/copy_events.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/database/sqlite/modules/collection_items/copy_state.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/collection_items/replacement_copy.h"
#include "core/database/sqlite/modules/collection_items/return_resolution_request.h"
#include "core/database/sqlite/modules/visitors/visitor_circulation_link.h"
#include "core/database/sqlite/modules/notification_loan_reminders.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

constexpr const char* kResolutionLoanGone = "The active loan is no longer available.";
constexpr const char* kResolutionOnlyLoans = "Only an active loan can be returned.";

struct ResolutionOutcome {
    Json loan;
    Json account;
    Json historyEvent;
    Json replacementCopy;
    double depositBalance = 0;
};

// The organization's own currency (no other organization's profile), else the loan's snapshot.
std::string resolutionCurrency(sqlite::Connection& tx, const std::string& tenant, const Json& loanMetadata) {
    std::string currency = "USD";
    try {
        if (const auto row =
                tx.queryOne("SELECT currency_code FROM library_info WHERE organization_id = ? LIMIT 1", {tenant})) {
            if (const auto code = nullableText(*row, "currency_code")) currency = toUpperAscii(*code);
        }
    } catch (const sqlite::TransactionAbortedError&) {
        throw;
    } catch (const sqlite::SqliteError&) {
    }
    const Json& snapshotted = member(loanMetadata, "fine_policy_snapshotted");
    if (snapshotted.is_boolean() && snapshotted.get<bool>()) {
        if (const auto fineCurrency = nullableText(loanMetadata, "fine_currency")) currency = toUpperAscii(*fineCurrency);
    }
    return currency;
}

// The fine the "ok" return must settle, in minor units, over the member's open fines on the copy.
long long resolutionEffectiveFine(sqlite::Connection& tx, const Clock& clock, const std::string& tenant, const Json& loan,
                                  const Json& loanMetadata, const std::string& currency,
                                  const std::vector<sqlite::Row>& openFines) {
    long long recordedMinor = 0;
    std::set<std::string> currencies;
    for (const auto& fine : openFines) {
        const Json metadata = mapFromJson(member(fine, "metadata_json"));
        recordedMinor += circulationMinorUnits(metadata.contains("amount_due") ? metadata["amount_due"]
                                                                              : member(metadata, "amount"));
        for (const char* key : {"currency_code", "currencyCode", "currency"}) {
            if (const auto code = nullableText(metadata, key)) {
                currencies.insert(toUpperAscii(*code));
                break;
            }
        }
    }
    if (currencies.size() > 1) throw refusalError(RefusalCode::fine_currencies_differ);
    if (currencies.size() == 1 && *currencies.begin() != currency) {
        throw refusalError(RefusalCode::fine_currency_differs);
    }
    const Json& snapshotted = member(loanMetadata, "fine_policy_snapshotted");
    if (snapshotted.is_boolean() && snapshotted.get<bool>()) return effectiveReturnFineMinor(tx, clock, loan, recordedMinor);
    // Without a snapshot the member's current plan sets the rate.
    const Json memberRow = circulationMemberForPolicy(tx, tenant, memberText(loan, "member_id"));
    const Json planRule = membershipPlanRuleForMember(tx, tenant, memberRow);
    const Json& fine = member(planRule, "fine");
    const bool enabled = member(fine, "enabled").is_boolean() && member(fine, "enabled").get<bool>();
    Json metadata = loanMetadata;
    metadata["fine_rate"] = enabled ? circulationMajorUnits(circulationMinorUnits(member(fine, "rate"))) : Json(0);
    metadata["fine_maximum"] = enabled ? circulationMajorUnits(circulationMinorUnits(member(fine, "maximum"))) : Json(0);
    metadata["fine_currency"] = currency;
    Json priced = loan;
    priced["metadata_json"] = metadata.dump();
    return effectiveReturnFineMinor(tx, clock, priced, recordedMinor);
}

std::string resolutionFineStatus(const std::string& action) {
    if (action == "collect_fine") return "paid";
    if (action == "waive") return "waived";
    if (action == "adjust_deposit") return "adjusted_deposit";
    return "settled_externally";
}

Json resolutionRelationState(const Json& relation) {
    const auto text = [&](const char* key) {
        const auto value = nullableText(relation, key);
        return value ? Json(*value) : Json();
    };
    return Json{{"copy_relation_id", text("id")},
                {"copy_relation_uuid", text("copy_relation_uuid")},
                {"parent_copy_id", text("parent_copy_id")},
                {"parent_copy_uuid", text("parent_copy_uuid")},
                {"child_copy_id", text("child_copy_id")},
                {"child_copy_uuid", text("child_copy_uuid")},
                {"relation_type", text("relation_type")},
                {"active_lookup_key", text("active_lookup_key")},
                {"is_active", circulationIntegerOr(member(relation, "is_active"), 0) == 1},
                {"effective_from", text("effective_from")},
                {"ended_at", text("ended_at")},
                {"metadata", mapFromJson(member(relation, "metadata_json"))}};
}

// The active "replacement_for" relation from the lent copy (parent) to its replacement (child),
// with a "relation_created" copy event on each.
void linkReplacementCopy(sqlite::Connection& tx, const std::string& tenant, const std::string& libraryId,
                         const Json& lent, const Json& replacement, const std::string& loanId,
                         const std::string& condition, const std::string& actor, const std::string& when) {
    const std::string parentId = memberText(lent, "id");
    const std::string childId = memberText(replacement, "id");
    const std::string key = tenant + ":" + libraryId + ":replacement_for:" + parentId + ":" + childId;
    if (tx.queryOne("SELECT 1 FROM copy_relations WHERE active_lookup_key = ? AND is_active = 1 LIMIT 1", {key})) {
        throw refusalError(RefusalCode::copy_relation_exists);
    }
    const std::string id = newId();
    const Json relation{{"id", id},
                        {"copy_relation_uuid", id},
                        {"tenant_id", tenant},
                        {"library_id", libraryId},
                        {"parent_copy_id", parentId},
                        {"parent_copy_uuid", nullableText(lent, "copy_uuid").value_or(parentId)},
                        {"child_copy_id", childId},
                        {"child_copy_uuid", nullableText(replacement, "copy_uuid").value_or(childId)},
                        {"relation_type", "replacement_for"},
                        {"active_lookup_key", key},
                        {"is_active", 1},
                        {"effective_from", when},
                        {"metadata_json", Json{{"reason", condition}, {"circulationTransactionId", loanId}}.dump()},
                        {"created_by", actor},
                        {"updated_by", actor},
                        {"created_at", when},
                        {"updated_at", when}};
    std::string columns;
    std::string marks;
    sqlite::Params params;
    for (const auto& [column, value] : relation.items()) {
        columns += (columns.empty() ? "" : ", ") + column;
        marks += marks.empty() ? "?" : ", ?";
        params.emplace_back(value.is_number() ? sqlite::Value(value.get<long long>()) : sqlite::Value(value.get<std::string>()));
    }
    tx.execute("INSERT INTO copy_relations (" + columns + ") VALUES (" + marks + ")", params);
    const Json state = resolutionRelationState(relation);
    CopyEventOptions options;
    options.actorId = actor;
    options.copyRelationId = id;
    options.copyRelationUuid = id;
    for (const auto& [copy, other] : {std::pair{&lent, &replacement}, std::pair{&replacement, &lent}}) {
        Json metadata{{"relation_type", "replacement_for"}, {"related_copy_id", member(*other, "id")},
                      {"source", "return_resolution"}};
        recordCopyEvent(tx, "relation_created", *copy, metadata, state, options);
    }
}

// One vocabulary for every return path: the copy back in order is a "return", as the plain return
// writes it (the action stays in the metadata); a damaged or lost copy is settled as such.
std::string returnEventType(const std::string& condition) {
    if (condition == "damaged") return "return_damaged_resolved";
    if (condition == "lost") return "return_lost_resolved";
    return "return";
}

Json resolutionResponse(const Json& loan, const ReturnResolutionRequest& request, const ResolutionOutcome& outcome) {
    Json history = outcome.historyEvent;
    if (!history.is_object()) {
        history = Json{{"id", nullptr},
                       {"eventType", returnEventType(request.condition)},
                       {"status", member(loan, "status")},
                       {"occurredAt", member(loan, "closed_at")}};
    }
    return Json{{"item", serializeCirculationTransaction(loan.is_object() ? loan : Json::object())},
                {"resolution",
                 {{"condition", request.condition},
                  {"action", request.action},
                  {"amount", request.amount ? Json(*request.amount) : Json()},
                  {"damageOutcome", request.damageOutcome ? Json(*request.damageOutcome) : Json()}}},
                {"account", outcome.account},
                {"historyEvent", history},
                {"replacementCopy", outcome.replacementCopy},
                {"securityDepositBalance", outcome.depositBalance}};
}

}  // namespace

void CirculationStore::validateCollectionReturnResolution(const std::string& tenantId, const Json& request) {
    const std::string tenant = trim(tenantId);
    if (tenant.empty() || !returnResolutionText(request, "transactionId")) {
        throw refusalError(RefusalCode::organization_and_transaction_required);
    }
    const auto key = returnResolutionKey(request);
    if (!key || key->size() > kReturnResolutionKeyLimit) throw refusalError(RefusalCode::retry_key_invalid);
    const std::string action = toLowerAscii(returnResolutionText(request, "action").value_or(""));
    requireReturnResolutionPermissions(_database, action);
    if (action != "accept_replacement") return;
    if (!member(request, "replacementCopy").is_object()) throw refusalError(RefusalCode::replacement_copy_required);
    _schema.ensureTables();
    _database.withConnection([&](sqlite::Connection& db) {
        const auto loan = db.queryOne(
            "SELECT * FROM circulation_transactions WHERE tenant_id = ? AND id = ? AND closed_at IS NULL AND " +
                loanStatusOpen() + " LIMIT 1",
            {tenant, *returnResolutionText(request, "transactionId")});
        if (!loan) throw refusalError(RefusalCode::active_loan_unavailable);
        assertCirculationTransactionType(*loan, {"issue", "renewal"}, kResolutionOnlyLoans);
        const Json copy =
            copyForCirculation(_database, db, tenant, memberText(*loan, "copy_id"), memberText(*loan, "library_id"));
        const Json templateRow = replacementCopyTemplate(copy);
        const Json candidate = replacementCopyCandidate(templateRow, request["replacementCopy"]);
        const std::string material = nullableText(copy, "material_type_key").value_or("book");
        validateReplacementCopyForReturn(db, material, templateRow, tenant, candidate);
        validateSingleCopyIdentifierUniqueness(db, tenant, memberText(*loan, "library_id"), candidate);
    });
}

Json CirculationStore::resolveCollectionReturn(const std::string& tenantId, const Json& request) {
    _schema.ensureTables();
    ReturnResolutionRequest read;
    ResolutionOutcome outcome;
    bool replayed = false;
    _database.executeTransaction([&](sqlite::Connection& tx) {
        const SessionActorScope actorScope(tx, _database.currentActorId());
        read = readReturnResolutionRequest(_database, tx, tenantId, request);
        const std::string& tenant = read.tenantId;
        const auto stored = tx.queryOne("SELECT * FROM circulation_transactions WHERE tenant_id = ? AND id = ? LIMIT 1",
                                        {tenant, read.transactionId});
        if (!stored) throw refusalError(RefusalCode::active_loan_unavailable);
        const Json loan = *stored;
        const Json loanMetadata = mapFromJson(member(loan, "metadata_json"));
        const bool closed = !member(loan, "closed_at").is_null();
        if (closed && nullableText(loanMetadata, "return_resolution_idempotency_key") == read.idempotencyKey) {
            if (nullableText(loanMetadata, "return_resolution_request_fingerprint") != read.fingerprint) {
                throw refusalError(RefusalCode::return_retry_details_differ);
            }
            const Json& answer = member(loanMetadata, "return_resolution_response");
            outcome.loan = loan;
            for (auto [key, target] : {std::pair{"account", &outcome.account},
                                       std::pair{"historyEvent", &outcome.historyEvent},
                                       std::pair{"replacementCopy", &outcome.replacementCopy}}) {
                if (member(answer, key).is_object()) *target = answer[key];
            }
            outcome.depositBalance = static_cast<double>(circulationMinorUnits(member(answer, "securityDepositBalance"))) / 100;
            replayed = true;
            return;
        }
        assertCirculationTransactionType(loan, {"issue", "renewal"}, kResolutionOnlyLoans);
        if (closed) throw refusalError(RefusalCode::loan_already_completed);
        const std::string libraryId = memberText(loan, "library_id");
        const std::string loanId = memberText(loan, "id");
        const Json copy = copyForCirculation(_database, tx, tenant, memberText(loan, "copy_id"), libraryId);
        const std::string currency = resolutionCurrency(tx, tenant, loanMetadata);

        std::vector<sqlite::Row> openFines;
        if (read.condition == "ok") {
            openFines = tx.query(
                "SELECT * FROM circulation_transactions WHERE tenant_id = ? AND member_id = ? AND copy_id = ? "
                "AND closed_at IS NULL AND lower(transaction_type) = 'fine'",
                {tenant, memberText(loan, "member_id"), memberText(copy, "id")});
            const long long fineMinor = resolutionEffectiveFine(tx, _database.clock(), tenant, loan, loanMetadata, currency, openFines);
            if (read.action == "return" && fineMinor > 0) {
                throw refusalError(RefusalCode::return_fine_unresolved);
            }
            if (read.action != "return" && (fineMinor <= 0 || fineMinor != read.amountMinor)) {
                throw refusalError(RefusalCode::return_fine_amount_mismatch);
            }
        }

        const std::string when = circulationTimeText(read.returnedAt);
        const std::string actor = circulationActor(tx);
        const std::string memberId = memberText(loan, "member_id");
        long long depositMinor = securityDepositBalanceMinor(tx, tenant, libraryId, memberId, currency);
        const bool depositAction = read.action == "adjust_deposit" || read.action == "adjust_repair_cost_deposit";
        if (depositAction && depositMinor < read.amountMinor) {
            throw refusalError(RefusalCode::security_deposit_insufficient);
        }
        const auto party = tx.queryOne("SELECT full_name, email FROM members WHERE tenant_id = ? AND id = ? LIMIT 1",
                                       {tenant, memberId});

        Json ledger;
        const std::string category = returnResolutionCategory(read.action);
        if (read.action == "collect_fine" || read.action == "collect_item_cost" || read.action == "collect_repair_cost") {
            const Json payload{{"library_id", libraryId},
                               {"actor_id", actor},
                               {"member_id", memberId},
                               {"party_name", party ? memberText(*party, "full_name") : std::string("Library member")},
                               {"party_contact", party ? member(*party, "email") : Json()},
                               {"transaction_date", organizationDateOf(tx, when)},
                               {"amount_minor", read.amountMinor},
                               {"currency_code", currency},
                               {"category_name", category},
                               {"description", read.reason.value_or(category)},
                               {"source_type", "circulation_return_" + read.action},
                               {"source_id", loanId},
                               {"reference", read.reference.value_or(loanId)},
                               {"method", toLowerAscii(read.paymentMethod.value_or(""))}};
            ledger = _database.accounts().postings().recordAccountSourceCollectionInTransaction(tx, tenant, payload);
        } else if (read.action == "waive" || depositAction) {
            CirculationAdjustment adjustment;
            adjustment.action = read.action;
            adjustment.responsibleBy = actor.empty() ? std::string("system") : actor;
            adjustment.amountMinor = read.amountMinor;
            adjustment.currencyCode = currency;
            adjustment.description = read.reason.value_or(category);
            adjustment.libraryId = libraryId;
            adjustment.memberId = memberId;
            adjustment.occurredAt = when;
            adjustment.recordedAt = circulationNow(_database);
            adjustment.reference = read.reference;
            adjustment.sourceId = loanId;
            adjustment.tenantId = tenant;
            ledger = recordReturnAdjustmentAccountTransaction(tx, adjustment);
            if (depositAction) depositMinor -= read.amountMinor;
        }
        if (ledger.is_object()) outcome.account = member(ledger, "transaction").is_object() ? ledger["transaction"] : ledger;

        if (read.action == "accept_replacement") {
            Json lent = copy;
            lent["copy_id"] = member(copy, "id");
            lent["copy_status"] = member(copy, "status");
            const Json templateRow = replacementCopyTemplate(lent);
            Json candidate = replacementCopyCandidate(templateRow, read.replacementCopy);
            validateReplacementCopyForReturn(tx, nullableText(copy, "material_type_key").value_or("book"), templateRow,
                                             tenant, candidate);
            candidate["status"] = nullableText(candidate, "status").value_or("available");
            candidate["replacementForCopyId"] = member(copy, "id");
            candidate["replacementForCopyUuid"] = member(copy, "copy_uuid");
            candidate["replacementReason"] = read.condition;
            validateSingleCopyIdentifierUniqueness(tx, tenant, libraryId, candidate);
            outcome.replacementCopy = writeCopyRow(tx, tenant, libraryId, memberText(loan, "library_catalog_id"),
                                                   candidate, std::nullopt, newId(), "return_replacement", actor);
            linkReplacementCopy(tx, tenant, libraryId, copy, outcome.replacementCopy, loanId, read.condition, actor,
                                when);
        }

        const std::string loanStatus = read.condition == "ok"     ? "returned"
                                       : read.condition == "lost" ? "lost_resolved"
                                                                  : "damaged_resolved";
        const std::string copyStatus = read.condition == "ok"     ? "available"
                                       : read.condition == "lost" ? "lost"
                                                                  : read.damageOutcome.value_or("under_repair");
        const std::string eventId = newId();
        const std::string eventType = returnEventType(read.condition);
        outcome.historyEvent = Json{{"id", eventId}, {"eventType", eventType}, {"status", loanStatus}, {"occurredAt", when}};
        outcome.depositBalance = static_cast<double>(depositMinor) / 100;

        const auto optionalText = [](const std::optional<std::string>& text) { return text ? Json(*text) : Json(); };
        Json resolution = read.metadata;
        resolution["return_resolution_condition"] = read.condition;
        resolution["return_resolution_action"] = read.action;
        resolution["return_resolution_amount"] = read.amount ? Json(*read.amount) : Json();
        resolution["return_resolution_reference"] = optionalText(read.reference);
        resolution["return_resolution_reason"] = optionalText(read.reason);
        resolution["return_resolution_payment_method"] = optionalText(read.paymentMethod);
        resolution["return_resolution_damage_outcome"] = optionalText(read.damageOutcome);
        resolution["return_resolution_replacement_copy_id"] = member(outcome.replacementCopy, "id");
        resolution["return_resolution_idempotency_key"] = *read.idempotencyKey;
        resolution["return_resolution_request_fingerprint"] = read.fingerprint;
        resolution["return_resolution_currency_code"] = currency;
        resolution["return_resolution_resolved_at"] = when;
        resolution["return_resolution_resolved_by"] = actor;
        resolution["return_resolution_security_deposit_balance_after"] = circulationMajorUnits(depositMinor);
        if (ledger.is_object()) {
            resolution["return_resolution_account_transaction_id"] =
                nullableText(ledger, "transaction_id").value_or(memberText(member(ledger, "transaction"), "id"));
        }
        resolution["return_resolution_history_event_id"] = eventId;
        resolution["return_resolution_response"] = Json{{"account", outcome.account},
                                                        {"historyEvent", outcome.historyEvent},
                                                        {"replacementCopy", outcome.replacementCopy},
                                                        {"securityDepositBalance", circulationMajorUnits(depositMinor)},
                                                        {"currencyCode", currency}};
        const Json merged = mergeCirculationMetadata(loan, resolution);
        tx.execute(
            "UPDATE circulation_transactions SET status = ?, active_copy_lookup_key = NULL, closed_at = ?, "
            "metadata_json = ?, updated_by = ?, updated_at = ? WHERE id = ?",
            {loanStatus, when, merged.dump(), actor, when, loanId});
        outcome.loan = *tx.queryOne("SELECT * FROM circulation_transactions WHERE id = ?", {loanId});
        const std::string root = circulationRootTransactionId(loan);

        if (read.condition == "ok" && read.action != "return") {
            const std::string fineStatus = resolutionFineStatus(read.action);
            for (const auto& fine : openFines) {
                const Json fineMetadata = mergeCirculationMetadata(fine, resolution);
                tx.execute(
                    "UPDATE circulation_transactions SET status = ?, active_copy_lookup_key = NULL, closed_at = ?, "
                    "metadata_json = ?, updated_by = ?, updated_at = ? WHERE id = ?",
                    {fineStatus, when, fineMetadata.dump(), actor, when, memberText(fine, "id")});
                Json updated = fine;
                updated["status"] = fineStatus;
                CirculationEventTimes times;
                times.dueBefore = nullableText(fine, "due_at");
                times.occurredAt = when;
                recordCirculationEvent(tx, "fine_" + read.action, updated, actor, fineMetadata, root, times);
            }
        }

        const Json stateBefore = copyStateFromRow(copy);
        tx.execute("UPDATE copies SET status = ?, updated_by = ?, updated_at = ? WHERE id = ?",
                   {copyStatus, actor, when, memberText(copy, "id")});
        const Json updatedCopy = *tx.queryOne("SELECT * FROM copies WHERE id = ?", {memberText(copy, "id")});
        CopyEventOptions copyOptions;
        copyOptions.actorId = actor;
        copyOptions.circulationTransactionId = loanId;
        copyOptions.circulationTransactionUuid = nullableText(loan, "circulation_transaction_uuid").value_or(loanId);
        copyOptions.fromValue = stateBefore;
        recordCopyEvent(tx, "return_" + read.condition, updatedCopy, merged, copyStateFromRow(updatedCopy), copyOptions);

        CirculationEventTimes times;
        times.dueBefore = nullableText(loan, "due_at");
        times.occurredAt = when;
        times.eventId = eventId;
        recordCirculationEvent(tx, eventType, outcome.loan, actor, merged, root, times);
        cancelQueuedLoanReminders(tx, tenant, loanId);
        if (copyStatus == "available") activateNextReservationForReturnedCopy(_database, tx, outcome.loan, when, actor);
        refreshLibraryCatalogDerivedData(tx, memberText(loan, "library_catalog_id"));
        visitors::associateVisitorCirculationInTransaction(tx, "item_returned", libraryId, memberId, loanId, tenant,
                                                           actor, when);
    });
    if (!replayed) _database.markAsDirty();
    return resolutionResponse(outcome.loan, read, outcome);
}

}  // namespace shelvora::collection
