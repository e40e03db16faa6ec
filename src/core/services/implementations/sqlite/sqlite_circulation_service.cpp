#include "core/services/implementations/sqlite/sqlite_circulation_service.h"

#include <exception>
#include <map>

#include "core/database/sqlite/modules/user_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/backend/unavailable_circulation_services.h"
#include "core/services/implementations/sqlite/circulation_batch_runner.h"
#include "core/services/implementations/sqlite/circulation_permissions.h"
#include "core/services/interfaces/notification_management_service.h"
#include "core/utils/background_executor.h"
#include "core/utils/clock.h"
#include "core/utils/support_logger.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

// The operations whose store side is not built yet.
[[noreturn]] void refuseNotBuiltYet() { throw StateError(kCirculationLocalUnavailable); }

}  // namespace

SqliteCirculationService::SqliteCirculationService(SqliteDatabase& database,
                                                   std::shared_ptr<NotificationManagementService> notifications,
                                                   std::shared_ptr<BackgroundExecutor> executor,
                                                   std::shared_ptr<const Clock> clock)
    : _database(database),
      _notifications(std::move(notifications)),
      _executor(std::move(executor)),
      _clock(clock ? std::move(clock) : std::make_shared<SystemClock>()) {}

SqliteCirculationService::~SqliteCirculationService() = default;

void SqliteCirculationService::require(std::string_view permissionKey) const {
    if (!_database.currentActorHolds(permissionKey)) {
        throw StateError("The current staff role cannot perform this action.");
    }
}

void SqliteCirculationService::dispatchPending(const std::string& tenantId) {
    _executor->post([notifications = _notifications, tenantId] {
        try {
            notifications->processPending(tenantId);
        } catch (const std::exception& error) {
            SupportLogger::error(kLogSource, "process notification queue", error.what());
        }
    });
}

std::optional<Json> SqliteCirculationService::getDeskPreferences(const std::string& tenantId,
                                                                 const std::string& userKey) {
    auto stored = _database.users().getUserPreference(userKey, deskPreferencesKey(tenantId));
    if (!stored || !stored->is_object()) return std::nullopt;
    return stored;
}

void SqliteCirculationService::saveDeskPreferences(const Json& preferences, const std::string& tenantId,
                                                   const std::string& userKey) {
    _database.users().saveUserPreference(userKey, deskPreferencesKey(tenantId), preferences);
}

Json SqliteCirculationService::batchIssue(const std::string& tenantId, const std::vector<std::string>& copyIds,
                                          const std::optional<std::string>&, const std::string&, const Json&) {
    require("circulation.issue");
    SupportLogger::action(kLogSource, "batchIssue");
    Json answer = circulation_batch::run(copyIds, "copyId", "issued", [](const std::string&) -> Json {
        refuseNotBuiltYet();
    });
    dispatchPending(tenantId);
    return answer;
}

Json SqliteCirculationService::batchRenew(const std::string& tenantId, const std::vector<std::string>& transactionIds,
                                          const std::vector<Json>& fineResolutions, const Json&) {
    SupportLogger::action(kLogSource, "batchRenew",
                          "items=" + std::to_string(transactionIds.size()) +
                              " fineResolutions=" + std::to_string(fineResolutions.size()));
    // The later of two resolutions for one loan wins.
    std::map<std::string, Json> resolutions;
    for (const auto& resolution : fineResolutions) {
        const auto id = resolution.find("transactionId");
        std::string key;
        if (id != resolution.end() && !id->is_null()) key = id->is_string() ? id->get<std::string>() : id->dump();
        resolutions[key] = resolution;
    }
    const auto holds = [this](std::string_view key) { return _database.currentActorHolds(key); };
    Json answer = circulation_batch::run(transactionIds, "transactionId", "renewed", [&](const std::string& id) -> Json {
        const auto found = resolutions.find(id);
        circulation_permissions::requireRenewal(
            holds, found == resolutions.end() ? std::nullopt : std::optional<Json>(found->second));
        refuseNotBuiltYet();
    });
    dispatchPending(tenantId);
    return answer;
}

Json SqliteCirculationService::batchReserve(const std::string& tenantId, const std::vector<std::string>& copyIds,
                                            const std::optional<std::string>&, const std::string&, const Json&) {
    require("circulation.reserve");
    Json answer = circulation_batch::run(copyIds, "copyId", "reserved", [](const std::string&) -> Json {
        refuseNotBuiltYet();
    });
    dispatchPending(tenantId);
    return answer;
}

Json SqliteCirculationService::cancelReservation(const std::string&, const std::string&) { refuseNotBuiltYet(); }
void SqliteCirculationService::deleteBorrowingRule(const std::string&, const std::string&) { refuseNotBuiltYet(); }
Json SqliteCirculationService::getBorrowingRules(const std::string&, const std::string&) { refuseNotBuiltYet(); }
Json SqliteCirculationService::getEvents(const std::string&, const std::optional<std::string>&, const std::string&,
                                         int, int, const std::string&) {
    refuseNotBuiltYet();
}
Json SqliteCirculationService::getSummary(const std::string&, const std::string&) { refuseNotBuiltYet(); }
Json SqliteCirculationService::getTransactions(const std::string&, const std::string&, const std::string&,
                                               const std::string&, const std::string&, const std::string&,
                                               const std::string&, const std::optional<std::string>&,
                                               const std::optional<std::string>&, int, int) {
    refuseNotBuiltYet();
}
std::vector<Json> SqliteCirculationService::lookupCopies(const std::string&, const std::string&, const std::string&,
                                                         const std::string&) {
    refuseNotBuiltYet();
}
std::vector<Json> SqliteCirculationService::lookupMembers(const std::string&, const std::string&, const std::string&,
                                                          int) {
    refuseNotBuiltYet();
}
Json SqliteCirculationService::previewPolicy(const std::string&, const std::vector<std::string>&, const std::string&,
                                             const std::string&, const std::string&) {
    refuseNotBuiltYet();
}
Json SqliteCirculationService::recoverLostItem(const std::string&, const std::string&) { refuseNotBuiltYet(); }
Json SqliteCirculationService::reportLibraryCondition(const std::string&, const std::string&, const std::string&) {
    refuseNotBuiltYet();
}
Json SqliteCirculationService::resolveLostItem(const std::string&, const std::string&, const std::string&, double,
                                               double, const std::string&, const std::optional<std::string>&,
                                               const std::optional<std::string>&, const std::optional<std::string>&,
                                               const std::string&, const std::string&) {
    refuseNotBuiltYet();
}
Json SqliteCirculationService::resolveReturn(const std::string&, const ReturnResolutionRequest& request) {
    circulation_permissions::requireRetryKey(request.idempotencyKey);
    circulation_permissions::requireReturnResolution(
        [this](std::string_view key) { return _database.currentActorHolds(key); }, request.action);
    refuseNotBuiltYet();
}
Json SqliteCirculationService::saveBorrowingRule(const std::string&, const Json&) { refuseNotBuiltYet(); }
Json SqliteCirculationService::updateChargeDecision(const std::string&, const std::string&, double,
                                                    const std::string&, const std::string&,
                                                    const std::optional<std::string>&) {
    refuseNotBuiltYet();
}
void SqliteCirculationService::validateReturn(const std::string&, const ReturnResolutionRequest& request) {
    circulation_permissions::requireReturnResolution(
        [this](std::string_view key) { return _database.currentActorHolds(key); }, request.action);
    refuseNotBuiltYet();
}

}  // namespace shelvora
