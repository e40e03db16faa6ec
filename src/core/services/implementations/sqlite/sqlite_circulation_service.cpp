#include "core/services/implementations/sqlite/sqlite_circulation_service.h"

#include <exception>
#include <map>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/user_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/implementations/sqlite/circulation_batch_runner.h"
#include "core/services/implementations/sqlite/circulation_permissions.h"
#include "core/services/implementations/sqlite/notification_pass_posting.h"
#include "core/services/interfaces/notification_management_service.h"
#include "core/utils/background_executor.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tally_walker.h"
#include "core/utils/clock.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/database/sqlite/system_flow.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

namespace {
using Json = nlohmann::ordered_json;
}  // namespace

SqliteCirculationService::SqliteCirculationService(SqliteDatabase& database,
                                                   std::shared_ptr<NotificationManagementService> notifications,
                                                   std::shared_ptr<BackgroundExecutor> executor,
                                                   std::shared_ptr<const Clock> clock)
    : _database(database),
      _notifications(std::move(notifications)),
      _executor(std::move(executor)),
      _clock(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      _tallyWalker(std::make_shared<dashboard::DashboardTallyWalker>(_database, _executor)) {}

SqliteCirculationService::~SqliteCirculationService() { _tallyWalker->stop(); }

void SqliteCirculationService::require(std::string_view permissionKey) const {
    if (!_database.currentActorHolds(permissionKey)) {
        throw refusalError(RefusalCode::role_forbidden);
    }
}

circulation_permissions::Holds SqliteCirculationService::holdsKey() const {
    return [&database = _database](std::string_view key) { return database.currentActorHolds(key); };
}

void SqliteCirculationService::requireLibrary(const std::string& libraryId) const {
    const std::string library = trim(libraryId);
    if (!library.empty()) _database.requireCurrentActorLibraryAccess({library});
}

collection::CirculationStore& SqliteCirculationService::circulationStore() const {
    return _database.collectionItems().circulation();
}

void SqliteCirculationService::requireOpenTransactionLibrary(const std::string& tenantId,
                                                             const std::string& transactionId) const {
    // The store finds an open row by its id alone; another library's row stays out of reach.
    const std::string tenant = trim(tenantId);
    if (tenant.empty() || _database.currentActorHasFullAccess()) return;
    _database.collectionItems().schema().ensureTables();
    const Json open = _database.withConnection([&](sqlite::Connection& db) {
        return collection::activeCirculationTransactionForMutation(db, tenant, transactionId);
    });
    const auto library = open.find("library_id");
    _database.requireCurrentActorLibraryAccess(
        {library != open.end() && library->is_string() ? library->get<std::string>() : std::string()});
}

void SqliteCirculationService::dispatchPending(const std::string& tenantId) {
    postNotificationPass(_database, _notifications, *_executor, tenantId, kLogSource);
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
                                          const std::optional<std::string>& libraryId, const std::string& memberId,
                                          const Json& metadata) {
    require("circulation.issue");
    SupportLogger::action(kLogSource, "batchIssue");
    auto& store = circulationStore();
    // The whole batch is one store call: one commit, each copy in its own savepoint.
    Json answer = circulation_batch::runTogether(copyIds, "copyId", "issued", [&](const std::vector<std::string>& ids) {
        std::vector<circulation_batch::ItemOutcome> outcomes;
        for (auto& outcome : store.issueCollectionCopies(tenantId, ids, libraryId.value_or(""), memberId, metadata)) {
            outcomes.push_back({std::move(outcome.item), outcome.error});
        }
        return outcomes;
    });
    dispatchPending(tenantId);
    return answer;
}

Json SqliteCirculationService::batchRenew(const std::string& tenantId, const std::vector<std::string>& transactionIds,
                                          const std::vector<Json>& fineResolutions, const Json& metadata) {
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
    auto& store = circulationStore();
    Json answer = circulation_batch::run(transactionIds, "transactionId", "renewed", [&](const std::string& id) {
        const auto found = resolutions.find(id);
        const auto resolution = found == resolutions.end() ? std::nullopt : std::optional<Json>(found->second);
        circulation_permissions::requireRenewal(holdsKey(), resolution);
        return store.renewCollectionCopy(tenantId, id, std::nullopt, metadata, resolution);
    });
    dispatchPending(tenantId);
    return answer;
}

Json SqliteCirculationService::batchReserve(const std::string& tenantId, const std::vector<std::string>& copyIds,
                                            const std::optional<std::string>& libraryId, const std::string& memberId,
                                            const Json& metadata) {
    require("circulation.reserve");
    auto& store = circulationStore();
    Json answer = circulation_batch::run(copyIds, "copyId", "reserved", [&](const std::string& copyId) {
        return store.reserveCollectionCopy(tenantId, copyId, libraryId.value_or(""), memberId, metadata);
    });
    dispatchPending(tenantId);
    return answer;
}

Json SqliteCirculationService::cancelReservation(const std::string& tenantId, const std::string& transactionId) {
    require("circulation.reserve");
    requireOpenTransactionLibrary(tenantId, transactionId);
    Json cancelled = circulationStore().cancelCollectionCirculationTransaction(
        tenantId, transactionId, Json{{"cancellation_reason", nullptr}, {"cancellation_source", "circulation_manager"}});
    dispatchPending(tenantId);
    return cancelled;
}

Json SqliteCirculationService::previewPolicy(const std::string& tenantId, const std::vector<std::string>& copyIds,
                                             const std::string& libraryId, const std::string& memberId,
                                             const std::string& action) {
    require("circulation.view");
    requireLibrary(libraryId);
    return circulationStore().previewCirculationPolicy(tenantId, action, copyIds, libraryId, memberId);
}

}  // namespace shelvora
