#include "core/database/sqlite/modules/migration_remap/remap_access.h"

#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "core/utils/text.h"

namespace shelvora::remap {

std::string column(const Json& row, const char* name) {
    const auto it = row.find(name);
    return it == row.end() ? std::string() : plainText(*it);
}

void checkAccess(sqlite::Connection& db, const Json& payload, const RemapSession& session) {
    const auto field = [&](const char* key) { return text(member(payload, key)); };
    const std::string tenant = field("tenant_id");
    const std::string library = field("library_id");
    const std::string actor = field("actor_id");
    // The payload names the actor, but only the signed-in session proves who acts.
    const std::string signedIn = session.actorId ? trim(*session.actorId) : std::string();
    if (signedIn.empty() || signedIn != actor || !session.fullAccess) remapFail("remap_forbidden");
    if (!db.queryOne("SELECT 1 FROM libraries WHERE id = ? AND tenant_id = ? LIMIT 1", {library, tenant})) {
        remapFail("remap_forbidden");
    }
    // By either key through its index (the number as written, "7" and not "07"): every call of
    // every action asks, so no read of the whole staff table.
    const auto user = db.queryOne(
        "SELECT role, is_system_admin FROM users WHERE uuid = ?1 OR (id = ?1 AND CAST(id AS TEXT) = ?1) LIMIT 1", {actor});
    if (!user) remapFail("remap_forbidden");
    const Json& systemAdmin = (*user)["is_system_admin"];
    const bool isSystemAdmin = systemAdmin.is_number() && systemAdmin.get<double>() == 1;
    const std::string role = toLowerUnicode(plainText((*user)["role"]));
    if (!isSystemAdmin && role != "admin" && role != "owner") remapFail("remap_forbidden");
}

// The mappings' existence test reads the run's own index entries: a whole-table scan would stop at
// the first match only while the store holds one migration.
std::string proofGuard(sqlite::Connection& db, const std::string& alias) {
    std::string transfer = alias + ".transfer_job_id IS NULL";
    if (db.tableExists("data_migration_runs")) {
        transfer = "(" + transfer + " OR EXISTS (SELECT 1 FROM data_migration_runs dmr WHERE dmr.id = " + alias +
                   ".transfer_job_id AND dmr.tenant_id = " + alias +
                   ".tenant_id AND dmr.status IN ('completed', 'completed_with_warnings')))";
    }
    return alias + ".status = 'completed' AND " + transfer +
           " AND EXISTS (SELECT 1 FROM legacy_migration_mappings lmm "
           "INDEXED BY legacy_migration_mapping_proof WHERE lmm.migration_run_id = " + alias +
           ".id AND lmm.tenant_id = " + alias + ".tenant_id AND lmm.target_id IS NOT NULL)";
}

Json findRun(sqlite::Connection& db, const Json& payload) {
    const std::string runId = text(member(payload, "run_id"));
    const auto run = db.queryOne(
        "SELECT * FROM migration_remap_runs WHERE id = ? AND tenant_id = ? AND library_id = ? AND actor_id = ?",
        {runId, text(member(payload, "tenant_id")), text(member(payload, "library_id")),
         text(member(payload, "actor_id"))});
    if (!run) remapFail("remap_not_found");
    const auto proven = db.queryOne("SELECT 1 FROM legacy_migration_runs lr WHERE lr.id = ? AND lr.tenant_id = ? AND "
                                    "lr.library_id = ? AND lr.source_fingerprint = ? AND " +
                                        proofGuard(db, "lr") + " LIMIT 1",
                                    {column(*run, "legacy_run_id"), column(*run, "tenant_id"), column(*run, "library_id"),
                                     column(*run, "source_fingerprint")});
    if (!proven) remapFail("remap_unproven_migration");
    return *run;
}

Json statusResult(sqlite::Connection& db, const Json& run) {
    Json answer = run;
    Json summary = Json::object();
    for (const auto& row : db.query("SELECT status, SUM(total) AS total FROM migration_remap_proposal_counts WHERE "
                                    "run_id = ? GROUP BY status HAVING SUM(total) > 0",
                                    {column(run, "id")})) {
        summary[plainText(row["status"])] = row["total"];
    }
    answer["summary"] = std::move(summary);
    return Json{{"run", std::move(answer)}};
}

}  // namespace shelvora::remap
