// The circulation service's borrowing rules, desk lists, returns, lost items and charges. Each
// operation checks the keys it needs and then hands the work to the circulation store; only the
// copy and member lookups refuse until the store has an operation for them.
#include <exception>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/backend/unavailable_circulation_services.h"
#include "core/services/implementations/sqlite/circulation_permissions.h"
#include "core/services/implementations/sqlite/sqlite_circulation_service.h"

#include "core/database/sqlite/modules/dashboard/dashboard_tally_walker.h"
#include "core/utils/support_logger.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

// The lookups whose store side is not built yet.

std::string circulationRuleLibrary(const Json& rule) {
    const auto library = rule.is_object() ? rule.find("libraryId") : rule.end();
    return library != rule.end() && library->is_string() ? library->get<std::string>() : std::string();
}

// "condition=ok action=collect_fine": the detail of the return resolution's log lines.
std::string returnResolutionLogDetail(const ReturnResolutionRequest& request) {
    return std::string("condition=") + returnItemConditionName(request.condition) +
           " action=" + returnResolutionActionWireValue(request.action);
}

}  // namespace

// --- Borrowing rules ------------------------------------------------------------------------

Json SqliteCirculationService::getBorrowingRules(const std::string& tenantId, const std::string& libraryId) {
    require("circulation.rules.view");
    requireLibrary(libraryId);
    return circulationStore().listCirculationBorrowingRules(tenantId, libraryId);
}

Json SqliteCirculationService::saveBorrowingRule(const std::string& tenantId, const Json& rule) {
    require("circulation.rules.update");
    requireLibrary(circulationRuleLibrary(rule));
    return circulationStore().saveCirculationBorrowingRule(tenantId, rule);
}

void SqliteCirculationService::deleteBorrowingRule(const std::string& tenantId, const std::string& ruleId) {
    require("circulation.rules.update");
    circulationStore().deleteCirculationBorrowingRule(tenantId, ruleId);
}

// --- Desk lists and lookups -----------------------------------------------------------------
// The store limits every list to the staff member's libraries; a named library is checked first
// so that asking for another library's rows is a refusal rather than an empty page.

Json SqliteCirculationService::getEvents(const std::string& tenantId, const std::optional<std::string>& eventType,
                                         const std::string& libraryId, int limit, int offset,
                                         const std::string& search) {
    require("circulation.view");
    requireLibrary(libraryId);
    collection::CirculationEventFilters filters;
    filters.libraryId = libraryId;
    filters.eventType = eventType;
    return circulationStore().listCollectionCirculationEvents(tenantId, filters, limit, offset, search);
}

Json SqliteCirculationService::getSummary(const std::string& tenantId, const std::string& libraryId) {
    require("circulation.view");
    requireLibrary(libraryId);
    Json summary = circulationStore().getCirculationManagerSummary(tenantId, libraryId);
    // A tally still being counted is walked in the background; the summary answered meanwhile.
    if (summary.contains("countingTallies") && !summary["countingTallies"].empty()) _tallyWalker->start();
    return summary;
}

Json SqliteCirculationService::getTransactions(const std::string& tenantId, const std::string& libraryId,
                                               const std::string& view, const std::string& search,
                                               const std::string& searchField, const std::string& searchMatch,
                                               const std::string& smartList, const std::optional<std::string>& status,
                                               const std::optional<std::string>& materialType, int limit, int offset) {
    require("circulation.view");
    requireLibrary(libraryId);
    const collection::CirculationListQuery query{.libraryId = libraryId,
                                                 .view = view,
                                                 .smartList = smartList,
                                                 .status = status,
                                                 .materialType = materialType,
                                                 .search = search,
                                                 .searchField = searchField,
                                                 .searchMatch = searchMatch,
                                                 .limit = limit,
                                                 .offset = offset};
    return circulationStore().listCirculationManagerRows(tenantId, query);
}

std::vector<Json> SqliteCirculationService::lookupCopies(const std::string& tenantId, const std::string& query,
                                                         const std::string& libraryId, const std::string& action) {
    require("circulation.view");
    requireLibrary(libraryId);
    // The desk shows the ten best matches.
    return circulationStore().lookupCirculationCopies(tenantId, query, action, libraryId, 10);
}

std::vector<Json> SqliteCirculationService::lookupMembers(const std::string& tenantId, const std::string& query,
                                                          const std::string& libraryId, int limit) {
    require("circulation.view");
    requireLibrary(libraryId);
    return circulationStore().lookupCirculationMembers(tenantId, query, libraryId, limit);
}

// --- Returns, lost items and charges --------------------------------------------------------

Json SqliteCirculationService::resolveReturn(const std::string& tenantId, const ReturnResolutionRequest& request) {
    circulation_permissions::requireRetryKey(request.idempotencyKey);
    circulation_permissions::requireReturnResolution(holdsKey(), request.action);
    const std::string detail = returnResolutionLogDetail(request);
    SupportLogger::action(kLogSource, "resolveReturn", detail);
    Json resolved;
    try {
        resolved = circulationStore().resolveCollectionReturn(tenantId, request.toJson());
    } catch (const std::exception& error) {
        SupportLogger::error(kLogSource, "resolveReturn", error.what(), detail);
        throw;
    }
    dispatchPending(tenantId);
    return resolved;
}

void SqliteCirculationService::validateReturn(const std::string& tenantId, const ReturnResolutionRequest& request) {
    circulation_permissions::requireReturnResolution(holdsKey(), request.action);
    circulationStore().validateCollectionReturnResolution(tenantId, request.toJson());
}

Json SqliteCirculationService::resolveLostItem(const std::string& tenantId, const std::string& transactionId,
                                               const std::string& resolution, double replacementCost,
                                               double overdueFine, const std::string& currency,
                                               const std::optional<std::string>& paymentMethod,
                                               const std::optional<std::string>& reference,
                                               const std::optional<std::string>& reason,
                                               const std::string& resolvedAt, const std::string& idempotencyKey) {
    circulation_permissions::requireLostItemResolution(holdsKey(), resolution);
    SupportLogger::action(kLogSource, "resolveLostItem");
    const collection::LostItemResolution request{.transactionId = transactionId,
                                                 .resolution = resolution,
                                                 .replacementCost = replacementCost,
                                                 .overdueFine = overdueFine,
                                                 .currency = currency,
                                                 .paymentMethod = paymentMethod,
                                                 .reference = reference,
                                                 .reason = reason,
                                                 .idempotencyKey = idempotencyKey,
                                                 .resolvedAt = resolvedAt};
    return circulationStore().resolveLostCollectionCopy(tenantId, request);
}

Json SqliteCirculationService::recoverLostItem(const std::string& tenantId, const std::string& transactionId) {
    require("circulation.return");
    SupportLogger::action(kLogSource, "recoverLostItem");
    return circulationStore().recoverLostCollectionCopy(tenantId, transactionId);
}

Json SqliteCirculationService::reportLibraryCondition(const std::string& tenantId, const std::string& condition,
                                                      const std::string& copyId) {
    // A change of the copy's own record rather than a loan's, so it needs the catalogue's update
    // key; the store refuses a copy of a library the staff member may not use.
    require("collections.update");
    SupportLogger::action(kLogSource, "reportLibraryCondition");
    return circulationStore().reportLibraryCopyCondition(tenantId, copyId, condition);
}

Json SqliteCirculationService::updateChargeDecision(const std::string& tenantId, const std::string& transactionId,
                                                    double amount, const std::string& chargeType,
                                                    const std::string& decision,
                                                    const std::optional<std::string>& reason) {
    circulation_permissions::requireChargeDecision(holdsKey(), decision);
    // The store finds the loan by id alone; another library's loan stays out of reach.
    requireOpenTransactionLibrary(tenantId, transactionId);
    return circulationStore().updateCollectionCirculationCharge(tenantId, transactionId, amount, chargeType, decision,
                                                                reason);
}

}  // namespace shelvora
