#include "core/database/sqlite/modules/migration_remap/remap_actions.h"

namespace shelvora::remap {

Json eligibility(sqlite::Connection& db, const Json& payload) {
    const std::string tenant = text(member(payload, "tenant_id"));
    const std::string library = text(member(payload, "library_id"));
    const std::string actor = text(member(payload, "actor_id"));
    Json legacyRuns = Json::array();
    for (auto& row : db.query("SELECT lr.id, lr.source_fingerprint, lr.source_file_name, lr.engine_version, lr.status, "
                              "lr.completed_at FROM legacy_migration_runs lr WHERE lr.tenant_id = ? AND lr.library_id = ? "
                              "AND " +
                                  proofGuard(db, "lr") + " ORDER BY lr.completed_at DESC LIMIT 100",
                              {tenant, library})) {
        legacyRuns.push_back(std::move(row));
    }
    Json runs = Json::array();
    for (auto& row : db.query("SELECT * FROM migration_remap_runs WHERE tenant_id = ? AND library_id = ? AND actor_id = ? "
                              "ORDER BY created_at DESC LIMIT 30",
                              {tenant, library, actor})) {
        runs.push_back(std::move(row));
    }
    const bool eligible = !legacyRuns.empty();
    return Json{{"eligible", eligible},
                {"collection_field_recovery", true},
                {"legacy_runs", std::move(legacyRuns)},
                {"runs", std::move(runs)},
                {"reason", eligible ? Json() : Json("remap_no_completed_migration")},
                {"field_allowlist", allowlistAnswer()}};
}

Json cancel(sqlite::Connection& db, const Json& payload, const std::string& now) {
    const Json run = findRun(db, payload);
    db.execute("UPDATE migration_remap_runs SET status = 'cancelled', updated_at = ? WHERE id = ?", {now, column(run, "id")});
    return statusResult(db, findRun(db, payload));
}

}  // namespace shelvora::remap
