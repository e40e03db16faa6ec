// The circulation service's borrowing rules, desk lists and settlements. The rules run on the
// circulation store; the other operations check the keys they need and then refuse until the
// store has an operation for them.
#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/backend/unavailable_circulation_services.h"
#include "core/services/implementations/sqlite/circulation_permissions.h"
#include "core/services/implementations/sqlite/sqlite_circulation_service.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

// The operations whose store side is not built yet.
[[noreturn]] void refuseCirculationNotBuiltYet() { throw StateError(kCirculationLocalUnavailable); }

std::string circulationRuleLibrary(const Json& rule) {
    const auto library = rule.is_object() ? rule.find("libraryId") : rule.end();
    return library != rule.end() && library->is_string() ? library->get<std::string>() : std::string();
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

Json SqliteCirculationService::getEvents(const std::string&, const std::optional<std::string>&,
                                         const std::string& libraryId, int, int, const std::string&) {
    require("circulation.view");
    requireLibrary(libraryId);
    refuseCirculationNotBuiltYet();
}

Json SqliteCirculationService::getSummary(const std::string&, const std::string& libraryId) {
    require("circulation.view");
    requireLibrary(libraryId);
    refuseCirculationNotBuiltYet();
}

Json SqliteCirculationService::getTransactions(const std::string&, const std::string& libraryId, const std::string&,
                                               const std::string&, const std::string&, const std::string&,
                                               const std::string&, const std::optional<std::string>&,
                                               const std::optional<std::string>&, int, int) {
    require("circulation.view");
    requireLibrary(libraryId);
    refuseCirculationNotBuiltYet();
}

std::vector<Json> SqliteCirculationService::lookupCopies(const std::string&, const std::string&,
                                                         const std::string& libraryId, const std::string&) {
    require("circulation.view");
    requireLibrary(libraryId);
    refuseCirculationNotBuiltYet();
}

std::vector<Json> SqliteCirculationService::lookupMembers(const std::string&, const std::string&,
                                                          const std::string& libraryId, int) {
    require("circulation.view");
    requireLibrary(libraryId);
    refuseCirculationNotBuiltYet();
}

// --- Returns, lost items and charges --------------------------------------------------------

Json SqliteCirculationService::resolveReturn(const std::string&, const ReturnResolutionRequest& request) {
    circulation_permissions::requireRetryKey(request.idempotencyKey);
    circulation_permissions::requireReturnResolution(holdsKey(), request.action);
    refuseCirculationNotBuiltYet();
}

void SqliteCirculationService::validateReturn(const std::string&, const ReturnResolutionRequest& request) {
    circulation_permissions::requireReturnResolution(holdsKey(), request.action);
    refuseCirculationNotBuiltYet();
}

Json SqliteCirculationService::resolveLostItem(const std::string&, const std::string&, const std::string& resolution,
                                               double, double, const std::string&, const std::optional<std::string>&,
                                               const std::optional<std::string>&, const std::optional<std::string>&,
                                               const std::string&, const std::string&) {
    circulation_permissions::requireLostItemResolution(holdsKey(), resolution);
    refuseCirculationNotBuiltYet();
}

Json SqliteCirculationService::recoverLostItem(const std::string&, const std::string&) {
    require("circulation.return");
    refuseCirculationNotBuiltYet();
}

Json SqliteCirculationService::reportLibraryCondition(const std::string&, const std::string&, const std::string&) {
    require("circulation.return");
    refuseCirculationNotBuiltYet();
}

Json SqliteCirculationService::updateChargeDecision(const std::string&, const std::string&, double, const std::string&,
                                                    const std::string& decision, const std::optional<std::string>&) {
    circulation_permissions::requireChargeDecision(holdsKey(), decision);
    refuseCirculationNotBuiltYet();
}

}  // namespace shelvora
