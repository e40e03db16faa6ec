// The policy preview: what issuing, renewing or reserving each copy would give, with every
// refusal turned into a warning on its copy. Reads only.
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"

#include "core/services/caller_failure_text.h"
#include "core/database/sqlite/modules/collection_items/circulation_issue_checks.h"
#include "core/database/sqlite/modules/collection_items/circulation_policy.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_renewal_terms.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/organization_calendar_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

constexpr std::size_t kPreviewCopyLimit = 100;

// How a caught refusal reads in a warning: state refusals as "Bad state: <sentence>".
std::string previewErrorText(const std::exception& error) {
    if (dynamic_cast<const StateError*>(&error)) return std::string("Bad state: ") + error.what();
    return callerFailureText(error, "CirculationPreview");
}

// The code of a caught refusal, kept in "warningCodes" at its warning's place ("" for none) so the
// desk can say the warning in its language.
std::string previewErrorCode(const std::exception& error) { return refusalCodeOf(error).value_or(""); }

double previewAmount(const Json& section, const char* key) {
    return static_cast<double>(circulationMinorUnits(member(section, key))) / 100.0;
}

Json previewRenewalLimit(const Json& policy) {
    return circulationIntegerOr(member(member(policy, "renewal"), "renewalCount"), 1);
}

}  // namespace

Json CirculationStore::previewCirculationPolicy(const std::string& tenantId, const std::string& action,
                                                const std::vector<std::string>& copyIds,
                                                const std::string& libraryId, const std::string& memberId) {
    Json items = Json::array();
    long long allowed = 0;
    long long warnings = 0;
    const std::string tenant = trim(tenantId);
    if (!tenant.empty()) {
        _schema.ensureTables();
        _database.withConnection([&](sqlite::Connection& db) {
            for (std::size_t i = 0; i < copyIds.size() && i < kPreviewCopyLimit; ++i) {
                items.push_back(previewOne(db, tenant, action, copyIds[i], libraryId, memberId));
            }
        });
    }
    for (const auto& item : items) {
        if (item.value("allowed", false)) ++allowed;
        warnings += static_cast<long long>(member(item, "warnings").size());
    }
    return Json{{"items", items},
                {"summary",
                 {{"allowed", allowed}, {"blocked", static_cast<long long>(items.size()) - allowed}, {"warnings", warnings}}}};
}

Json CirculationStore::previewOne(sqlite::Connection& db, const std::string& tenant, const std::string& action,
                                  const std::string& copyRef, const std::string& libraryId,
                                  const std::string& memberId) {
    try {
        const Json copy = copyForCirculation(_database, db, tenant, copyRef, libraryId);
        const std::string copyLibrary = memberText(copy, "library_id");
        const std::string validMember = validatedCirculationMemberId(db, tenant, copyLibrary, memberId);
        const Json memberRow = circulationMemberForPolicy(db, tenant, validMember);
        const std::string restriction = copyLendingRestriction(copy);
        if (action == "issue" && restriction != "none") {
            const std::string message = restriction == "restricted"       ? kRestrictedItemMessage
                                        : restriction == "reference_only" ? kReferenceOnlyMessage
                                                                          : kSpecialApprovalMessage;
            const bool approval = restriction == "special_approval";
            return Json{{"copyId", memberText(copy, "id")},   {"libraryId", copyLibrary},
                        {"allowed", false},                   {"action", "issue"},
                        {"dueAt", nullptr},                   {"warnings", Json::array({message})},
                        {"overrideRequired", approval},       {"specialApprovalRequired", approval},
                        {"lendingRestriction", restriction},  {"safeUserMessage", message}};
        }
        const auto effective = effectiveCirculationPolicy(db, tenant, copy, memberRow);
        const Json& policy = effective.policy;
        const std::string checkAction = action == "renew" || action == "reserve" ? action : "issue";
        assertMembershipPlanCirculationAccess(db, tenant, memberRow, copy, policy, checkAction, circulationClockNow(_database));
        const std::string matchedRule =
            effective.matchedRule ? memberText(*effective.matchedRule, "name") : memberText(effective.planRule, "name");

        if (action == "renew") {
            const auto loan = db.queryOne(
                "SELECT " + circulationTransactionSelectColumns() +
                    " FROM circulation_transactions WHERE tenant_id = ? AND member_id = ? AND copy_id = ? "
                    "AND closed_at IS NULL AND lower(transaction_type) IN ('issue', 'renewal') AND " +
                    loanStatusOpen() + " ORDER BY opened_at DESC LIMIT 1",
                {tenant, validMember, memberText(copy, "id")});
            if (!loan) {
                return Json{{"copyId", memberText(copy, "id")},
                            {"libraryId", copyLibrary},
                            {"allowed", false},
                            {"action", "renew"},
                            {"dueAt", nullptr},
                            {"currentDueAt", nullptr},
                            {"activeTransactionId", nullptr},
                            {"warnings", Json::array({refusalText(AppLanguage::English, RefusalCode::no_active_loan)})},
                            {"warningCodes", Json::array({refusalCodeName(RefusalCode::no_active_loan)})},
                            {"overrideRequired", true},
                            {"safeUserMessage", "This item cannot be renewed."}};
            }
            const auto terms = renewalTerms(_database, db, tenant, *loan, policy, std::nullopt);
            const auto current = parseCirculationTime(db, memberText(*loan, "due_at"));
            Json renewWarnings = Json::array();
            Json renewWarningCodes = Json::array();
            try {
                assertRenewalLeavesNoReservationWaiting(db, *loan);
            } catch (const StateError& refusal) {
                renewWarnings.push_back(previewErrorText(refusal));
                renewWarningCodes.push_back(previewErrorCode(refusal));
            }
            const bool renewable = renewWarnings.empty();
            return Json{{"copyId", memberText(copy, "id")},
                        {"libraryId", copyLibrary},
                        {"allowed", renewable},
                        {"action", "renew"},
                        {"dueAt", terms.dueAt},
                        {"currentDueAt", current ? Json(circulationTimeText(*current)) : Json()},
                        {"activeTransactionId", memberText(*loan, "id")},
                        {"renewalDays", terms.days},
                        {"renewalLimit", previewRenewalLimit(policy)},
                        {"matchedPlan", memberText(effective.planRule, "name")},
                        {"matchedRule", matchedRule},
                        {"warnings", renewWarnings},
                        {"warningCodes", renewWarningCodes},
                        {"overrideRequired", !renewable},
                        {"safeUserMessage", renewable ? "Ready for renewal." : "This item cannot be renewed."}};
        }

        bool isAllowed = true;
        Json itemWarnings = Json::array();
        Json itemWarningCodes = Json::array();
        auto warn = [&](RefusalCode code) {
            itemWarnings.push_back(refusalText(AppLanguage::English, code));
            itemWarningCodes.push_back(refusalCodeName(code));
        };
        const auto& access = member(policy, "access");
        if (member(access, "allowIssue").is_boolean() && !member(access, "allowIssue").get<bool>()) {
            warn(RefusalCode::policy_blocks_issue);
            isAllowed = false;
        }
        const bool readingRoomOnly = isReadingRoomCopyStatus(circulationWord(member(copy, "status"), "available"));
        if (readingRoomOnly) warn(RefusalCode::reading_room_only);
        try {
            assertCopyCanBeIssued(db, copy, validMember, circulationNow(_database));
        } catch (const std::exception& refusal) {
            itemWarnings.push_back(previewErrorText(refusal));
            itemWarningCodes.push_back(previewErrorCode(refusal));
            isAllowed = false;
        }
        const auto now = circulationClockNow(_database);
        const auto due = readingRoomOnly
                             ? organizationEndOfDay(db, now)
                             : circulationDaysAfter(
                                   now, circulationIntegerOr(member(member(policy, "borrowing"), "loanDays"), 14));
        const std::string dueText =
            circulationTimeText(_database.organizationCalendar().applyLocalCalendarDueDatePolicy(db, tenant, due));
        const auto limit = sameTitleActiveCopyLimit(db, copy, validMember);
        const auto& rental = member(policy, "rental");
        const auto& deposit = member(policy, "deposit");
        auto flag = [](const Json& section) {
            return member(section, "enabled").is_boolean() && member(section, "enabled").get<bool>();
        };
        Json item{{"copyId", memberText(copy, "id")},
                  {"libraryId", copyLibrary},
                  {"allowed", isAllowed},
                  {"action", action},
                  {"dueAt", dueText},
                  {"readingRoomOnly", readingRoomOnly},
                  {"specialApprovalRequired", false},
                  {"lendingRestriction", action == "issue" ? std::string("none") : restriction},
                  {"renewalLimit", previewRenewalLimit(policy)}};
        if (limit) item["sameTitleActiveCopyLimit"] = *limit;
        const auto& allowReservation = member(member(policy, "reservation"), "allowReservation");
        item["reservationAllowed"] = !(allowReservation.is_boolean() && !allowReservation.get<bool>());
        item["rentalRequired"] = flag(rental) && circulationMinorUnits(member(rental, "amount")) > 0;
        item["depositRequired"] = flag(deposit) && circulationMinorUnits(member(deposit, "amount")) > 0;
        item["estimatedFine"] = previewAmount(member(policy, "fine"), "rate");
        item["estimatedDeposit"] = previewAmount(deposit, "amount");
        item["estimatedRental"] = previewAmount(rental, "amount");
        item["matchedPlan"] = memberText(effective.planRule, "name");
        item["matchedRule"] = matchedRule;
        if (effective.matchedRule) item["matchedExceptionRule"] = memberText(*effective.matchedRule, "name");
        item["warnings"] = itemWarnings;
        item["warningCodes"] = itemWarningCodes;
        item["overrideRequired"] = !isAllowed;
        item["safeUserMessage"] = isAllowed ? "Ready for issue." : "Attention required before issue.";
        return item;
    } catch (const sqlite::TransactionAbortedError&) {
        throw;
    } catch (const std::exception& error) {
        return Json{{"copyId", copyRef},
                    {"allowed", false},
                    {"action", action},
                    {"dueAt", nullptr},
                    {"rentalRequired", false},
                    {"depositRequired", false},
                    {"matchedRule", "No rule"},
                    {"warnings", Json::array({previewErrorText(error)})},
                    {"warningCodes", Json::array({previewErrorCode(error)})},
                    {"overrideRequired", true},
                    {"safeUserMessage", "Attention required before issue."}};
    }
}

}  // namespace shelvora::collection
