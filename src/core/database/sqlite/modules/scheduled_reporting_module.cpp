#include "core/database/sqlite/modules/scheduled_reporting_module.h"

#include "core/database/sqlite/migrations/scheduled_report_lookup_indexes.h"
#include "core/database/sqlite/migrations/scheduled_reports_step.h"
#include "core/database/sqlite/modules/scheduled_reporting/scheduled_lists.h"
#include "core/database/sqlite/modules/scheduled_reporting/scheduled_runs.h"
#include "core/database/sqlite/modules/scheduled_reporting/scheduled_schedules.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora {

using scheduled_store::Json;

ScheduledReportingModule::ScheduledReportingModule(SqliteDatabase& database) : _database(database) {}

void ScheduledReportingModule::ensureTables() {
    _database.withConnection([&](sqlite::Connection& db) {
        const std::uint64_t opening = _database.openings();
        if (_preparedOpening.load() == opening) return;
        migrations::ensureScheduledReportTables(db);
        migrations::ensureScheduledReportLookupIndexes(db);
        _preparedOpening.store(opening);
    });
}

Json ScheduledReportingModule::scheduledReporting(const std::string& action, const Json& payload) {
    using namespace scheduled_store;
    ensureTables();
    const auto actor = _database.currentActorId();
    StoreCall call(_database, text(member(payload, "tenant_id")), text(actor ? Json(*actor) : Json()));

    if (action == "save") return saveSchedule(call, payload);
    if (action == "options") return editorOptions(call, payload);
    if (action == "artifactReferenced") return artifactReferenced(call, payload);
    if (action == "tick") return tick(call);
    if (action == "claim") return claimRun(call);
    if (action == "complete") return completeRun(call, payload);
    if (action == "authorize") return authorizeDelivery(call, payload);
    if (action == "listSchedules" || action == "listRuns" || action == "listDownloads") {
        return listPage(call, action, payload);
    }
    if (action == "downloadMetadata" || action == "downloadFile") {
        return download(call, payload, action == "downloadFile");
    }

    // Schedule actions: the level first, so an unknown name tells nobody without "manage" more.
    const char* level = action == "detail" ? "view" : (action == "run" || action == "retry") ? "run" : "manage";
    const auto schedule = _database.withConnection([&](sqlite::Connection& db) -> std::optional<sqlite::Row> {
        requirePermission(db, call.tenant(), call.user(), level);
        if (action == "retry") return std::nullopt;
        return loadOwnSchedule(db, call.tenant(), text(member(payload, "id")), call.user());
    });
    if (action == "retry") return retryRun(call, payload);
    if (action == "detail") return scheduleDetail(call, *schedule);
    if (action == "enabled") return setScheduleEnabled(call, *schedule, payload);
    if (action == "run") {
        call.requireExportAccess(call.user(), valueText((*schedule)["module"]),
                                 decodeColumn((*schedule)["library_ids_json"]));
        return manualRun(call, *schedule, text(member(payload, "idempotencyKey"), 80));
    }
    fail("scheduled_invalid_action");
}

}  // namespace shelvora
