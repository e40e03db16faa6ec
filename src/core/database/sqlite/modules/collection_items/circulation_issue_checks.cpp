#include "core/database/sqlite/modules/collection_items/circulation_issue_checks.h"

#include <algorithm>
#include <functional>
#include <map>

#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/collection_items/circulation_policy.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_row_writes.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

constexpr const char* kLendableCopyStatuses[] = {"available", "in_stock", "ready", "active", "reference",
                                                 "reference_only", "reading_room_only", "not_for_loan"};

// readLimit: a whole number above 0 clamped to 1..999; "unlimited" and anything else: no limit.
std::optional<long long> sameTitleReadLimit(const Json& value) {
    if (value.is_null()) return std::nullopt;
    const std::string text = scalarText(value);
    if (toLowerAscii(trim(text)) == "unlimited") return std::nullopt;
    const auto parsed = value.is_number_integer() ? std::optional<long long>(value.get<long long>())
                                                  : circulationInteger(Json(text));
    if (!parsed || *parsed <= 0) return std::nullopt;
    return *parsed > 999 ? 999 : *parsed;
}

}  // namespace

std::string copyLendingRestriction(const Json& copy) {
    const Json metadata = mapFromJson(member(copy, "copy_metadata_json"));
    Json value = "No Restriction";
    for (const char* key : {"lendingRestriction", "lending_restriction", "accessRestriction", "access_restriction"}) {
        const auto& found = member(metadata, key);
        if (!found.is_null()) {
            value = found;
            break;
        }
    }
    const std::string word = circulationWord(value);
    if (isReadingRoomCopyStatus(word)) return "reference_only";
    if (word == "special_approval" || word == "approval_required") return "special_approval";
    if (word == "restricted") return "restricted";
    return "none";
}

std::optional<std::string> lendingRestrictionApprovalReason(const Json& metadata, const Json& copy) {
    const auto& approvals = member(metadata, "lending_restriction_approvals");
    if (!approvals.is_array()) return std::nullopt;
    std::vector<std::string> keys;
    for (const char* column : {"id", "copy_uuid"}) {
        if (auto key = nullableText(copy, column)) keys.push_back(*key);
    }
    for (const auto& entry : approvals) {
        if (!entry.is_object()) continue;
        const auto copyId = entry.contains("copy_id") ? nullableText(entry["copy_id"]) : nullableText(entry, "copyId");
        const auto reason = nullableText(entry, "reason");
        const auto& approved = member(entry, "approved");
        if (!copyId || !reason || !approved.is_boolean() || !approved.get<bool>()) continue;
        if (std::find(keys.begin(), keys.end(), *copyId) == keys.end()) continue;
        // Characters, not bytes: a cut never splits a UTF-8 sequence.
        std::size_t count = 0;
        std::size_t end = 0;
        while (end < reason->size() && count < 500) {
            ++end;
            while (end < reason->size() && (static_cast<unsigned char>((*reason)[end]) & 0xC0) == 0x80) ++end;
            ++count;
        }
        return reason->substr(0, end);
    }
    return std::nullopt;
}

void assertCopyLendingRestrictionAllowsIssue(const Json& copy, const std::optional<std::string>& approvalReason) {
    const std::string restriction = copyLendingRestriction(copy);
    if (restriction == "restricted") throw refusalError(RefusalCode::item_restricted);
    if (restriction == "reference_only") throw StateError(kReferenceOnlyMessage);
    if (restriction == "special_approval" && !approvalReason) throw StateError(kSpecialApprovalMessage);
}

void assertCopyCanBeIssued(sqlite::Connection& executor, const Json& copy, const std::string& memberId,
                           const std::string& now) {
    assertCopyCanBeIssued(executor, copy, memberId, now, sameTitleActiveCopyLimit(executor, copy, memberId));
}

std::optional<Json> assertCopyCanBeIssued(sqlite::Connection& executor, const Json& copy, const std::string& memberId,
                                          const std::string& now, const std::optional<long long>& sameTitleLimit) {
    return assertCopyCanBeIssued(executor, copy, memberId, now, sameTitleLimit,
                                 [&] { return memberActiveCopiesOfTitle(executor, copy, memberId); });
}

std::optional<Json> assertCopyCanBeIssued(sqlite::Connection& executor, const Json& copy, const std::string& memberId,
                                          const std::string& now, const std::optional<long long>& sameTitleLimit,
                                          const std::function<long long()>& activeCopiesOfTitle) {
    const std::string status = circulationWord(member(copy, "status"), "available");
    if (std::find(std::begin(kLendableCopyStatuses), std::end(kLendableCopyStatuses), status) ==
        std::end(kLendableCopyStatuses)) {
        std::string shown = status;
        std::replace(shown.begin(), shown.end(), '_', ' ');
        throw refusalError(RefusalCode::copy_status_not_issuable, {{"copy_status", shown}});
    }
    const std::string tenantId = memberText(copy, "tenant_id");
    const std::string libraryId = memberText(copy, "library_id");
    // Three indexed probes rather than one OR, so each is served by its own index.
    const std::string openLoan =
        " AND closed_at IS NULL AND lower(transaction_type) IN ('issue', 'renewal') AND " + loanStatusOpen() + " LIMIT 1";
    const bool onLoan =
        executor.queryOne("SELECT 1 FROM circulation_transactions WHERE tenant_id = ? AND library_id = ? AND copy_id = ?" +
                              openLoan,
                          {tenantId, libraryId, memberText(copy, "id")}) ||
        (nullableText(copy, "copy_uuid") &&
         executor.queryOne(
             "SELECT 1 FROM circulation_transactions WHERE tenant_id = ? AND library_id = ? AND copy_uuid = ?" +
                 openLoan,
             {tenantId, libraryId, memberText(copy, "copy_uuid")})) ||
        executor.queryOne("SELECT 1 FROM circulation_transactions WHERE active_copy_lookup_key = ?",
                          {activeCirculationLookupKey(copy)});
    if (onLoan) throw StateError(kActiveCirculationMessage);

    const auto& limit = sameTitleLimit;
    if (limit) {
        if (activeCopiesOfTitle() >= *limit) {
            if (*limit == 1) {
                throw CirculationValidationException(
                    "This member already has an active copy of this title. Return it before issuing another copy.");
            }
            throw CirculationValidationException("This member has reached the active-copy limit of " +
                                                 std::to_string(*limit) + " for this title.");
        }
    }
    const auto reservation = firstActiveReservationForCopy(executor, copy, now);
    if (reservation && memberText(*reservation, "member_id") != memberId) {
        throw refusalError(RefusalCode::copy_reserved_for_other);
    }
    return reservation;
}

long long memberActiveCopiesOfTitle(sqlite::Connection& executor, const Json& copy, const std::string& memberId) {
    const auto held = executor.queryValue(
        "SELECT COUNT(*) FROM circulation_transactions t JOIN library_catalogs lc ON lc.id = t.library_catalog_id "
        "WHERE t.tenant_id = ? AND t.member_id = ? AND t.closed_at IS NULL "
        "AND lower(t.transaction_type) IN ('issue', 'renewal') AND " + loanStatusOpen("t") + " AND lc.catalog_id = ?",
        {memberText(copy, "tenant_id"), memberId, memberText(copy, "catalog_id")});
    return held ? held->toJson().get<long long>() : 0;
}

std::map<std::string, long long> memberActiveCopiesByTitle(sqlite::Connection& executor, const std::string& tenantId,
                                                           const std::string& memberId) {
    std::map<std::string, long long> held;
    for (const auto& row : executor.query(
             "SELECT lc.catalog_id AS catalog_id, COUNT(*) AS held FROM circulation_transactions t "
             "JOIN library_catalogs lc ON lc.id = t.library_catalog_id "
             "WHERE t.tenant_id = ? AND t.member_id = ? AND t.closed_at IS NULL "
             "AND lower(t.transaction_type) IN ('issue', 'renewal') AND " + loanStatusOpen("t") +
                 " AND lc.catalog_id IS NOT NULL "
             "GROUP BY lc.catalog_id",
             {tenantId, memberId})) {
        held[memberText(row, "catalog_id")] += member(row, "held").get<long long>();
    }
    return held;
}

std::optional<long long> sameTitleActiveCopyLimit(sqlite::Connection& executor, const Json& copy,
                                                  const std::string& memberId) {
    const auto memberRow = executor.queryOne("SELECT * FROM members WHERE tenant_id = ? AND id = ? LIMIT 1",
                                             {memberText(copy, "tenant_id"), memberId});
    return sameTitleActiveCopyLimit(
        activeBorrowingRules(executor, memberText(copy, "tenant_id"), memberText(copy, "library_id")), copy,
        memberRow ? *memberRow : Json::object());
}

std::optional<long long> sameTitleActiveCopyLimit(const std::vector<Json>& rules, const Json& copy,
                                                  const Json& memberRow) {
    const std::string libraryId = memberText(copy, "library_id");
    std::optional<long long> limit = 1;
    auto apply = [&](const Json& rule) {
        const auto& borrowing = member(rule, "borrowing");
        if (borrowing.is_object() && borrowing.contains("sameTitleActiveCopyLimit")) {
            limit = sameTitleReadLimit(borrowing["sameTitleActiveCopyLimit"]);
        }
    };
    for (const auto& rule : rules) {
        if (memberText(member(rule, "conditions"), "policyScope") == "organization") apply(rule);
    }
    for (const auto& rule : rules) {
        if (memberText(member(rule, "conditions"), "policyScope") == "library" &&
            memberText(rule, "libraryId") == libraryId) {
            apply(rule);
        }
    }
    for (const auto& rule : rules) {
        const auto& conditions = member(rule, "conditions");
        if (!member(conditions, "policyScope").is_null()) continue;
        auto fits = [&](const char* condition, const Json& source, const char* column) {
            const std::string wanted = memberText(conditions, condition);
            return wanted.empty() || wanted == memberText(source, column);
        };
        if (!fits("materialType", copy, "material_type_key") || !fits("memberTypeId", memberRow, "member_type_id") ||
            !fits("membershipPlanId", memberRow, "membership_plan_id")) {
            continue;
        }
        apply(rule);
        break;
    }
    return limit;
}

std::optional<sqlite::Row> freeCopyOfTitle(sqlite::Connection& tx, const Json& copy) {
    // Statuses are normalised in C++ after a narrow read: the holding's copies, newest rule last.
    const auto candidates = tx.query(
        "SELECT c.id, c.copy_uuid, c.status FROM copies c WHERE c.library_catalog_id = ? AND c.deleted_at IS NULL "
        "AND c.tenant_id = ? AND c.library_id = ? "
        "AND NOT EXISTS (SELECT 1 FROM circulation_transactions t WHERE t.tenant_id = c.tenant_id "
        "AND t.library_id = c.library_id AND t.copy_id = c.id AND t.closed_at IS NULL "
        "AND ((lower(t.transaction_type) IN ('issue', 'renewal') AND " + loanStatusOpen("t") +
            ") OR (lower(t.transaction_type) = 'reservation' "
        "AND lower(t.status) IN ('ready_for_pickup', 'reserved')))) "
        "ORDER BY c.created_at ASC, c.rowid ASC",
        {memberText(copy, "library_catalog_id"), memberText(copy, "tenant_id"), memberText(copy, "library_id")});
    for (const auto& candidate : candidates) {
        const std::string status = circulationWord(member(candidate, "status"), "available");
        if (status == "available" || status == "in_stock" || status == "ready" || status == "active") return candidate;
    }
    return std::nullopt;
}

void assertRenewalLeavesNoReservationWaiting(sqlite::Connection& executor, const Json& loan) {
    const auto waiting = executor.queryOne(
        "SELECT 1 FROM circulation_transactions t WHERE tenant_id = ? AND library_id = ? AND library_catalog_id = ? "
        "AND closed_at IS NULL AND lower(transaction_type) = 'reservation' AND lower(status) = 'queued' "
        "AND member_id <> ? AND EXISTS (SELECT 1 FROM members m WHERE m.id = t.member_id AND m.tenant_id = t.tenant_id) "
        "LIMIT 1",
        {memberText(loan, "tenant_id"), memberText(loan, "library_id"), memberText(loan, "library_catalog_id"),
         memberText(loan, "member_id")});
    if (waiting && !freeCopyOfTitle(executor, loan)) throw refusalError(RefusalCode::item_reserved_for_other);
}

std::optional<Json> firstActiveReservationForCopy(sqlite::Connection& executor, const Json& copy,
                                                  const std::string& now) {
    // A passed pickup is expired whether or not a write has closed it yet, and a reservation of a
    // member who is gone can never be collected: neither holds the title.
    auto row = executor.queryOne(
        "SELECT " + circulationTransactionSelectColumns() +
            " FROM circulation_transactions t WHERE tenant_id = ? AND library_id = ? AND library_catalog_id = ? "
            "AND closed_at IS NULL AND lower(transaction_type) = 'reservation' "
            "AND lower(status) IN ('ready_for_pickup', 'reserved') AND (due_at IS NULL OR due_at > ?) "
            "AND EXISTS (SELECT 1 FROM members m WHERE m.id = t.member_id AND m.tenant_id = t.tenant_id) "
            "ORDER BY opened_at ASC, created_at ASC LIMIT 1",
        {memberText(copy, "tenant_id"), memberText(copy, "library_id"), memberText(copy, "library_catalog_id"), now});
    if (!row) return std::nullopt;
    return *row;
}

void fulfillActiveReservationForIssue(sqlite::Connection& executor, const Json& copy, const std::string& memberId,
                                      const std::string& newTransactionId, const std::string& now,
                                      const std::string& actorId) {
    fulfillReservationForIssue(executor, firstActiveReservationForCopy(executor, copy, now), memberId, newTransactionId, now,
                               actorId);
}

void fulfillReservationForIssue(sqlite::Connection& executor, const std::optional<Json>& reservation,
                                const std::string& memberId, const std::string& newTransactionId,
                                const std::string& now, const std::string& actorId) {
    if (!reservation || memberText(*reservation, "member_id") != memberId) return;
    closeCirculationTransaction(executor, *reservation,
                                {"fulfilled", "reservation_fulfilled", now, actorId,
                                 Json{{"fulfilled_by_transaction_id", newTransactionId}}});
}

}  // namespace shelvora::collection
