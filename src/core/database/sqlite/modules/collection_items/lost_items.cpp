// Lost and damaged copies: the desk marks a lent copy lost (the member stays responsible), the
// lost loan is settled or the copy recovered, and the library reports its own losses and damage.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/database/sqlite/modules/accounts/account_postings.h"
#include "core/database/sqlite/modules/accounts_module.h"
#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/collection_items/circulation_events.h"
#include "core/database/sqlite/modules/collection_items/circulation_hand_on.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/collection_items/copy_events.h"
#include "core/database/sqlite/modules/collection_items/copy_state.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/collection_items/lost_resolution_suggestions.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

constexpr double kLostAmountLimit = 999999999.99;

std::size_t lostUtf16Length(const std::string& text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80) continue;
        units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

std::string lostTwoDecimals(double amount) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", amount);
    return buffer;
}

std::optional<std::string> lostText(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string trimmed = trim(*text);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

Json lostOptional(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

// The loan by tenant and id (closed or not), with the actor's access to its library.
Json lostLoan(const SqliteDatabase& database, sqlite::Connection& tx, const std::string& tenant,
              const std::string& loanId) {
    const auto loan =
        tx.queryOne("SELECT * FROM circulation_transactions WHERE tenant_id = ? AND id = ? LIMIT 1", {tenant, loanId});
    if (!loan) throw refusalError(RefusalCode::lost_record_unavailable);
    database.requireCurrentActorLibraryAccess({memberText(*loan, "library_id")});
    return *loan;
}

std::optional<Json> lostCopyRow(sqlite::Connection& tx, const std::string& tenant, const std::string& copyId) {
    return tx.queryOne("SELECT * FROM copies WHERE tenant_id = ? AND id = ? AND deleted_at IS NULL LIMIT 1",
                       {tenant, copyId});
}

bool lostIsLoanType(const Json& loan) {
    const std::string type = toLowerAscii(trim(memberText(loan, "transaction_type")));
    return type == "issue" || type == "renewal";
}

Json lostCopyEventMetadataMap(const Json& metadata) { return metadata.is_object() ? metadata : Json::object(); }

// The copy's state after a status change, and its copy event.
Json lostChangeCopyStatus(sqlite::Connection& tx, const Json& copy, const std::string& status,
                          const std::string& eventType, const Json& metadata, const std::string& actor,
                          const std::string& now, const std::optional<std::string>& loanId,
                          const std::optional<std::string>& loanUuid) {
    tx.execute("UPDATE copies SET status = ?, updated_by = ?, updated_at = ? WHERE id = ?",
               {status, actor, now, memberText(copy, "id")});
    Json updated = copy;
    updated["status"] = status;
    updated["updated_by"] = actor;
    updated["updated_at"] = now;
    CopyEventOptions options;
    options.actorId = actor;
    options.circulationTransactionId = loanId;
    options.circulationTransactionUuid = loanUuid;
    options.fromValue = copyStateFromRow(copy);
    recordCopyEvent(tx, eventType, updated, lostCopyEventMetadataMap(metadata), copyStateFromRow(updated), options);
    return updated;
}

}  // namespace

Json CirculationStore::markCollectionLoanLost(const std::string& tenantId, const std::string& transactionId,
                                              const Json& metadata) {
    return runCirculationWrite(tenantId, false, [&](sqlite::Connection& tx, const std::string& tenant) {
        const Json loan = activeCirculationTransactionForMutation(tx, tenant, transactionId);
        assertCirculationTransactionType(loan, {"issue", "renewal"}, "Only an active loan can be marked lost.");
        if (toLowerAscii(trim(memberText(loan, "status"))) == "lost") {
            throw refusalError(RefusalCode::loan_already_lost);
        }
        const Json copy =
            copyForCirculation(_database, tx, tenant, memberText(loan, "copy_id"), memberText(loan, "library_id"));
        const std::string now = circulationNow(_database);
        const std::string actor = circulationActor(tx);
        const std::string loanId = memberText(loan, "id");

        // The loan stays open, so the copy cannot be lent and the member stays responsible; the
        // overdue fine stops growing and is kept as the suggestion for the settlement.
        Json extra = circulationMetadata(metadata);
        extra["lost_marked_at"] = now;
        extra["lost_marked_by"] = actor;
        extra["lost_overdue_fine_suggestion"] = circulationMajorUnits(effectiveReturnFineMinor(tx, _database.clock(), loan, 0));
        const Json merged = mergeCirculationMetadata(loan, extra);
        tx.execute("UPDATE circulation_transactions SET status = 'lost', metadata_json = ?, updated_by = ?, "
                   "updated_at = ? WHERE id = ?",
                   {merged.dump(), actor, now, loanId});
        Json updated = loan;
        updated["status"] = "lost";
        updated["metadata_json"] = merged.dump();
        updated["updated_by"] = actor;
        updated["updated_at"] = now;
        CirculationEventTimes times;
        times.dueBefore = nullableText(loan, "due_at");
        times.occurredAt = now;
        recordCirculationEvent(tx, "mark_lost", updated, actor, merged, circulationRootTransactionId(loan), times);
        lostChangeCopyStatus(tx, copy, "lost", "marked_lost", merged, actor, now, loanId,
                             nullableText(loan, "circulation_transaction_uuid").value_or(loanId));
        refreshLibraryCatalogDerivedData(tx, memberText(loan, "library_catalog_id"));
        return WriteOutcome{updated, {}};
    });
}

Json CirculationStore::resolveLostCollectionCopy(const std::string& tenantId, const LostItemResolution& request) {
    const std::string tenant = trim(tenantId);
    const std::string loanId = trim(request.transactionId);
    if (tenant.empty()) throw refusalError(RefusalCode::organization_required);
    if (loanId.empty()) throw refusalError(RefusalCode::lost_loan_required);
    const std::string kind = toLowerAscii(trim(request.resolution));
    const auto reference = lostText(request.reference);
    const auto reason = lostText(request.reason);
    auto method = lostText(request.paymentMethod);
    if (method) method = toLowerAscii(*method);
    const auto key = lostText(request.idempotencyKey);
    const std::string currency = toUpperAscii(lostText(request.currency).value_or("INR"));
    const double cost = request.replacementCost;
    const double fine = request.overdueFine;
    const double total = cost + fine;

    if (kind != "collected" && kind != "settled_externally" && kind != "waived") {
        throw refusalError(RefusalCode::lost_resolution_invalid);
    }
    if (!std::isfinite(cost) || !std::isfinite(fine)) throw refusalError(RefusalCode::resolution_amount_over_limit);
    if (cost < 0 || fine < 0) throw refusalError(RefusalCode::resolution_amount_negative);
    if (cost > kLostAmountLimit || fine > kLostAmountLimit) {
        throw refusalError(RefusalCode::resolution_amount_over_limit);
    }
    if (reference && lostUtf16Length(*reference) > 160) throw refusalError(RefusalCode::lost_reference_too_long);
    if (reason && lostUtf16Length(*reason) > 1000) throw refusalError(RefusalCode::lost_reason_too_long);
    if (kind != "waived" && total <= 0) throw refusalError(RefusalCode::resolution_amount_required);
    if (kind == "collected" && !method) throw refusalError(RefusalCode::collection_payment_method_required);
    if (kind == "settled_externally" && (!reference || !reason)) {
        throw refusalError(RefusalCode::settlement_reference_and_note_required);
    }
    if (kind == "waived" && !reason) throw refusalError(RefusalCode::waiver_reason_required);
    static const std::vector<std::string> methods{"cash", "card", "bank_transfer", "cheque", "upi", "other"};
    if (method && std::find(methods.begin(), methods.end(), *method) == methods.end()) {
        throw refusalError(RefusalCode::payment_method_invalid);
    }
    if (!method && kind == "settled_externally") method = "other";
    const auto now = circulationClockNow(_database);
    auto resolvedAt = now;
    _schema.ensureTables();

    Json answerLoan;
    Json resolution;
    bool replayed = false;
    _database.executeTransaction([&](sqlite::Connection& tx) {
        const SessionActorScope actorScope(tx, _database.currentActorId());
        if (const auto given = lostText(request.resolvedAt)) {
            const auto parsed = parseCirculationTime(tx, *given);
            if (!parsed) throw refusalError(RefusalCode::resolution_date_invalid);
            if (*parsed > now + std::chrono::seconds(60)) throw refusalError(RefusalCode::resolution_date_in_future);
            resolvedAt = *parsed;
        }
        const std::string fingerprint = kind + "|" + lostTwoDecimals(cost) + "|" + lostTwoDecimals(fine) + "|" +
                                        currency + "|" + method.value_or("") + "|" + reference.value_or("") + "|" +
                                        reason.value_or("");
        const Json loan = lostLoan(_database, tx, tenant, loanId);
        const Json stored = mapFromJson(member(loan, "metadata_json"));
        const std::string status = toLowerAscii(trim(memberText(loan, "status")));
        if (status == "lost_resolved" && key && nullableText(stored, "lost_resolution_idempotency_key") == key) {
            bool same = false;
            if (const auto storedPrint = nullableText(stored, "lost_resolution_request_fingerprint")) {
                same = *storedPrint == fingerprint;
            } else {
                same = memberText(stored, "lost_resolution_action") == kind &&
                       circulationMinorUnits(member(stored, "lost_resolution_replacement_cost")) ==
                           std::llround(cost * 100) &&
                       circulationMinorUnits(member(stored, "lost_resolution_overdue_fine")) == std::llround(fine * 100);
            }
            if (!same) throw refusalError(RefusalCode::lost_retry_details_differ);
            answerLoan = loan;
            resolution = Json::object();
            for (const auto& [name, storedKey] :
                 std::vector<std::pair<const char*, const char*>>{{"status", "lost_resolution_status"},
                                                                  {"action", "lost_resolution_action"},
                                                                  {"replacementCost", "lost_resolution_replacement_cost"},
                                                                  {"overdueFine", "lost_resolution_overdue_fine"},
                                                                  {"total", "lost_resolution_total"},
                                                                  {"currency", "lost_resolution_currency"},
                                                                  {"paymentMethod", "lost_resolution_payment_method"},
                                                                  {"reference", "lost_resolution_reference"},
                                                                  {"reason", "lost_resolution_reason"},
                                                                  {"resolvedAt", "lost_resolution_resolved_at"},
                                                                  {"resolvedBy", "lost_resolution_resolved_by"}}) {
                resolution[name] = member(stored, storedKey);
            }
            replayed = true;
            return;
        }
        if (!lostIsLoanType(loan)) throw refusalError(RefusalCode::lost_resolve_not_lost_loan);
        if (status != "lost") throw refusalError(RefusalCode::lost_record_changed);
        const auto copy = lostCopyRow(tx, tenant, memberText(loan, "copy_id"));
        if (!copy || toLowerAscii(trim(memberText(*copy, "status"))) != "lost") {
            throw refusalError(RefusalCode::lost_copy_no_longer_lost);
        }
        Json suggestionRow = loan;
        suggestionRow["copy_metadata_json"] = member(*copy, "copy_metadata_json");
        if (const auto holding = tx.queryOne(
                "SELECT lc.local_metadata_json, lc.acquisition_defaults_json, c.metadata_json AS catalog_metadata_json "
                "FROM library_catalogs lc LEFT JOIN catalogs c ON c.id = lc.catalog_id "
                "WHERE lc.id = ? AND lc.tenant_id = ? LIMIT 1",
                {memberText(loan, "library_catalog_id"), tenant})) {
            suggestionRow["library_catalog_metadata_json"] = member(*holding, "local_metadata_json");
            suggestionRow["acquisition_defaults_json"] = member(*holding, "acquisition_defaults_json");
            suggestionRow["catalog_metadata_json"] = member(*holding, "catalog_metadata_json");
        }
        const Json suggestions = lostResolutionSuggestions(suggestionRow);

        const std::string when = circulationTimeText(resolvedAt);
        const std::string actor = circulationActor(tx);
        const std::string memberId = memberText(loan, "member_id");
        const std::string libraryId = memberText(loan, "library_id");
        const auto party = tx.queryOne("SELECT full_name, email FROM members WHERE tenant_id = ? AND id = ? LIMIT 1",
                                       {tenant, memberId});
        const std::string partyName = party ? memberText(*party, "full_name") : std::string("Library member");
        const long long totalMinor = std::llround(total * 100);

        Json ledger;
        if (kind == "waived") {
            if (!tx.queryOne("SELECT id FROM account_transactions WHERE tenant_id = ? AND transaction_type = 'fine_waiver' "
                             "AND source_type = 'lost_item_resolution' AND source_id = ? LIMIT 1",
                             {tenant, loanId})) {
                const std::string stamp = circulationNow(_database);
                tx.execute(
                    "INSERT INTO account_transactions (id, tenant_id, library_id, transaction_type, direction, "
                    "amount_minor, currency_code, transaction_date, category_name_snapshot, party_name_snapshot, "
                    "source_type, source_id, description, reference, status, responsible_by, occurred_at, created_at, "
                    "updated_at) VALUES (?, ?, ?, 'fine_waiver', 'adjustment', ?, ?, ?, 'Lost item waiver', ?, "
                    "'lost_item_resolution', ?, ?, ?, 'posted', ?, ?, ?, ?)",
                    {newId(), tenant, libraryId, totalMinor, currency, organizationDateOf(tx, when), partyName, loanId,
                     reason.value_or(""), reference.value_or(loanId), actor, stamp, stamp, stamp});
            }
            const auto row = tx.queryOne(
                "SELECT * FROM account_transactions WHERE tenant_id = ? AND transaction_type = 'fine_waiver' "
                "AND source_type = 'lost_item_resolution' AND source_id = ? LIMIT 1",
                {tenant, loanId});
            ledger = Json{{"transaction", *row}, {"transaction_id", member(*row, "id")}, {"status", member(*row, "status")}};
        } else {
            Json lines = Json::array();
            if (cost > 0) {
                lines.push_back({{"category", "Lost item replacement cost"},
                                 {"description", "Replacement cost for lost item"},
                                 {"amount_minor", std::llround(cost * 100)}});
            }
            if (fine > 0) {
                lines.push_back({{"category", "Overdue fine"},
                                 {"description", "Overdue fine for lost item"},
                                 {"amount_minor", std::llround(fine * 100)}});
            }
            const Json payload{{"library_id", libraryId},
                               {"member_id", memberId},
                               {"actor_id", actor},
                               {"party_name", partyName},
                               {"party_contact", party ? member(*party, "email") : Json()},
                               {"transaction_date", organizationDateOf(tx, when)},
                               {"amount_minor", totalMinor},
                               {"currency_code", currency},
                               {"category_name", "Lost item settlement"},
                               {"description", reason.value_or("Lost item cost collected")},
                               {"source_type", kind == "collected" ? "lost_item_collection" : "lost_item_external_settlement"},
                               {"source_id", loanId},
                               {"reference", reference.value_or(loanId)},
                               {"method", method.value_or("other")},
                               {"line_items", lines}};
            ledger = _database.accounts().postings().recordAccountSourceCollectionInTransaction(tx, tenant, payload);
        }

        Json extra{{"lost_resolution_status", "resolved"},
                   {"lost_resolution_action", kind},
                   {"lost_resolution_replacement_cost", cost},
                   {"lost_resolution_replacement_cost_suggestion", suggestions["replacementCostSuggestion"]},
                   {"lost_resolution_overdue_fine", fine},
                   {"lost_resolution_overdue_fine_suggestion", suggestions["effectiveOverdueFine"]},
                   {"lost_resolution_total", total},
                   {"lost_resolution_currency", currency},
                   {"lost_resolution_payment_method", lostOptional(method)},
                   {"lost_resolution_reference", lostOptional(reference)},
                   {"lost_resolution_reason", lostOptional(reason)},
                   {"lost_resolution_resolved_at", when},
                   {"lost_resolution_resolved_by", actor},
                   {"lost_resolution_idempotency_key", lostOptional(key)},
                   {"lost_resolution_request_fingerprint", fingerprint}};
        if (ledger.is_object() && !ledger.empty()) {
            for (const char* name : {"invoice_id", "payment_id", "transaction_id", "document_ids"}) {
                extra[std::string("lost_resolution_account_") + name] = member(ledger, name);
            }
        }
        const Json merged = mergeCirculationMetadata(loan, extra);
        const std::string closedAt = nullableText(loan, "closed_at").value_or(when);
        tx.execute("UPDATE circulation_transactions SET status = 'lost_resolved', active_copy_lookup_key = NULL, "
                   "closed_at = ?, metadata_json = ?, updated_by = ?, updated_at = ? WHERE id = ?",
                   {closedAt, merged.dump(), actor, when, loanId});
        answerLoan = *tx.queryOne("SELECT * FROM circulation_transactions WHERE id = ?", {loanId});
        CirculationEventTimes times;
        times.dueBefore = nullableText(loan, "due_at");
        times.occurredAt = when;
        recordCirculationEvent(tx, "lost_item_" + kind, answerLoan, actor, merged, circulationRootTransactionId(loan),
                               times);
        CopyEventOptions options;
        options.actorId = actor;
        options.circulationTransactionId = loanId;
        options.circulationTransactionUuid = nullableText(loan, "circulation_transaction_uuid").value_or(loanId);
        options.fromValue = copyStateFromRow(*copy);
        recordCopyEvent(tx, "lost_item_" + kind, *copy, merged, copyStateFromRow(*copy), options);
        resolution = Json{{"status", "resolved"},       {"action", kind},
                          {"replacementCost", cost},    {"overdueFine", fine},
                          {"total", total},             {"currency", currency},
                          {"paymentMethod", lostOptional(method)}, {"reference", lostOptional(reference)},
                          {"reason", lostOptional(reason)},        {"resolvedAt", when},
                          {"resolvedBy", actor}};
    });
    if (!replayed) _database.markAsDirty();
    return Json{{"message", "Lost item resolved."},
                {"item", serializeCirculationTransaction(answerLoan)},
                {"resolution", resolution}};
}

Json CirculationStore::recoverLostCollectionCopy(const std::string& tenantId, const std::string& transactionId) {
    const std::string loanId = trim(transactionId);
    if (!trim(tenantId).empty() && loanId.empty()) throw refusalError(RefusalCode::lost_loan_required);
    return runCirculationWrite(tenantId, false, [&](sqlite::Connection& tx, const std::string& tenant) {
        const Json loan = lostLoan(_database, tx, tenant, loanId);
        if (!lostIsLoanType(loan)) throw refusalError(RefusalCode::lost_check_in_not_lost_loan);
        if (toLowerAscii(trim(memberText(loan, "status"))) != "lost") {
            throw refusalError(RefusalCode::lost_item_no_longer_lost);
        }
        const auto copy = lostCopyRow(tx, tenant, memberText(loan, "copy_id"));
        if (!copy) throw refusalError(RefusalCode::lost_copy_unavailable);
        if (toLowerAscii(trim(memberText(*copy, "status"))) != "lost") {
            throw refusalError(RefusalCode::lost_copy_status_changed);
        }
        if (tx.queryOne("SELECT 1 FROM circulation_transactions WHERE tenant_id = ? AND copy_id = ? AND id <> ? "
                        "AND closed_at IS NULL AND lower(transaction_type) IN ('issue', 'renewal') AND " +
                            loanStatusOpen() + " LIMIT 1",
                        {tenant, memberText(loan, "copy_id"), loanId})) {
            throw refusalError(RefusalCode::lost_copy_on_other_loan);
        }
        const std::string now = circulationNow(_database);
        const std::string actor = circulationActor(tx);
        const Json merged = mergeCirculationMetadata(loan, Json{{"recovery_action", "found_and_checked_in"},
                                                                {"recovered_from", "lost"},
                                                                {"recovered_at", now},
                                                                {"recovered_by", actor}});
        tx.execute("UPDATE circulation_transactions SET status = 'returned', active_copy_lookup_key = NULL, "
                   "closed_at = ?, metadata_json = ?, updated_by = ?, updated_at = ? WHERE id = ?",
                   {now, merged.dump(), actor, now, loanId});
        const Json updated = *tx.queryOne("SELECT * FROM circulation_transactions WHERE id = ?", {loanId});
        lostChangeCopyStatus(tx, *copy, "available", "lost_item_recovered", merged, actor, now, loanId,
                             nullableText(loan, "circulation_transaction_uuid").value_or(loanId));
        CirculationEventTimes times;
        times.dueBefore = nullableText(loan, "due_at");
        times.occurredAt = now;
        recordCirculationEvent(tx, "lost_item_recovered", updated, actor, merged, circulationRootTransactionId(loan),
                               times);
        activateNextReservationForReturnedCopy(_database, tx, updated, now, actor);
        refreshLibraryCatalogDerivedData(tx, memberText(loan, "library_catalog_id"));
        return WriteOutcome{updated, {}};
    });
}

Json CirculationStore::reportLibraryCopyCondition(const std::string& tenantId, const std::string& copyId,
                                                  const std::string& condition) {
    const std::string tenant = trim(tenantId);
    if (tenant.empty()) throw refusalError(RefusalCode::organization_required);
    const std::string reported = toLowerAscii(trim(condition));
    if (reported != "lost" && reported != "damaged") throw refusalError(RefusalCode::lost_condition_invalid);
    _schema.ensureTables();
    Json updated;
    _database.executeTransaction([&](sqlite::Connection& tx) {
        const SessionActorScope actorScope(tx, _database.currentActorId());
        const auto copy = lostCopyRow(tx, tenant, copyId);
        if (!copy) throw refusalError(RefusalCode::selected_copy_unavailable);
        _database.requireCurrentActorLibraryAccess({memberText(*copy, "library_id")});
        if (tx.queryOne("SELECT 1 FROM circulation_transactions WHERE tenant_id = ? AND copy_id = ? "
                        "AND closed_at IS NULL AND transaction_type IN ('issue', 'renewal') AND " + loanStatusOpen() +
                            " LIMIT 1",
                        {tenant, copyId})) {
            throw refusalError(RefusalCode::copy_on_loan_report_from_desk);
        }
        const std::string now = circulationNow(_database);
        const std::string actor = circulationActor(tx);
        const Json metadata{{"condition", reported}, {"responsibility", "library"}, {"reported_by", actor},
                            {"reported_at", now}};
        updated = lostChangeCopyStatus(tx, *copy, reported, "condition_reported", metadata, actor, now, std::nullopt,
                                       std::nullopt);
        refreshLibraryCatalogDerivedData(tx, memberText(*copy, "library_catalog_id"));
    });
    _database.markAsDirty();
    return updated;
}

}  // namespace shelvora::collection
