#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/modules/data_quality/data_quality_store_fixture.h"
#include "core/database/sqlite/modules/migration_remap_module.h"

namespace shelvora::testing {

// A store of one organization ("org-1": libraries L1 and L2; "org-2": X9) where an administrator
// is signed in, with a writer of the rows a completed legacy migration leaves behind (its run and
// the mapping of every legacy row to the record it became) and short forms of the remap actions.
// The migration rows are written directly: they are the only part of a migration the remap reads.
class RemapStoreTest : public DataQualityStoreTest {
protected:
    static constexpr const char* kActor = "admin-uuid";
    static constexpr const char* kRun = "lm_run_1";
    static inline const std::string kFingerprint = std::string(64, 'a');

    RemapStoreTest() : RemapStoreTest(nullptr) {}
    explicit RemapStoreTest(std::shared_ptr<const Clock> clock) : DataQualityStoreTest(std::move(clock)) {
        exec("INSERT INTO users (uuid, name, role, is_system_admin) VALUES (?, 'Admin', 'admin', 1)", {kActor});
        signInAdministrator();
        // The remap tables and the member and catalogue tables it reads.
        remap().migrationRemap("eligibility", scope());
    }

    MigrationRemapModule& remap() { return store().migrationRemap(); }

    static Json scope(const std::string& library = "L1") {
        return Json{{"tenant_id", kOrg}, {"library_id", library}, {"actor_id", kActor}};
    }
    static Json with(Json payload, const Json& more) {
        for (auto it = more.begin(); it != more.end(); ++it) payload[it.key()] = it.value();
        return payload;
    }
    Json act(const std::string& action, const Json& more = Json::object()) {
        return remap().migrationRemap(action, with(scope(), more));
    }
    // The code of the remap failure, else "(none)".
    std::string codeOf(const std::string& action, const Json& payload) {
        try {
            remap().migrationRemap(action, payload);
        } catch (const MigrationRemapException& error) {
            return error.code();
        }
        return "(none)";
    }
    std::string codeOf(const std::string& action, const Json& more, bool) { return codeOf(action, with(scope(), more)); }

    struct LegacyRun {
        std::string id = kRun;
        std::string fingerprint = kFingerprint;
        std::string library = "L1";
        std::string status = "completed";
        sqlite::Value transferJob = nullptr;
        std::string completedAt = "2026-11-01T10:00:00.000Z";
    };
    void addLegacyRun() { addLegacyRun(LegacyRun{}); }
    void addLegacyRun(const LegacyRun& run) {
        exec("INSERT INTO legacy_migration_runs (id, tenant_id, library_id, source_fingerprint, source_file_name, "
             "source_size, schema_fingerprint, legacy_family, engine_version, status, started_at, completed_at, created_at, "
             "updated_at, transfer_job_id) VALUES (?, ?, ?, ?, 'library.sl3', 1, 's', 'classic', '1', ?, 'x', ?, 'x', 'x', ?)",
             {run.id, kOrg, run.library, run.fingerprint, run.status, run.completedAt, run.transferJob});
    }
    void addMapping(const std::string& sourceTable, const std::string& sourceKey, const std::string& targetTable,
                    const sqlite::Value& targetId, const sqlite::Value& metadata = nullptr, const std::string& run = kRun) {
        exec("INSERT INTO legacy_migration_mappings (id, migration_run_id, tenant_id, source_table, source_key, target_table, "
             "target_id, outcome, metadata_json, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'migrated', ?, 'x')",
             {"map-" + run + "-" + sourceTable + "-" + sourceKey + "-" + targetTable, run, kOrg, sourceTable, sourceKey,
              targetTable, targetId, metadata});
    }

    // A started run with the given records staged as one final batch.
    std::string startRun(const std::string& key = "key-1") {
        return act("start", {{"source_fingerprint", kFingerprint}, {"idempotency_key", key}})["run"]["id"].get<std::string>();
    }
    Json stageAll(const std::string& runId, const Json& records, long long sequence = 0, bool finalBatch = true) {
        return act("stage", {{"run_id", runId}, {"records", records}, {"sequence", sequence}, {"final_batch", finalBatch}});
    }
    // Stages the records, analyses them all and answers the findings of the run.
    std::string analysedRun(const Json& records, const std::string& key = "key-1") {
        const std::string runId = startRun(key);
        stageAll(runId, records);
        for (int call = 0; call < 100; ++call) {
            if (act("analyze", {{"run_id", runId}})["run"]["status"] == "ready") break;
        }
        return runId;
    }
    std::vector<Json> proposals(const std::string& runId) {
        std::vector<Json> all;
        for (long long page = 1;; ++page) {
            const Json answer = act("findings", {{"run_id", runId}, {"page", page}, {"per_page", 100}});
            for (const auto& item : answer["items"]) all.push_back(item);
            if (answer["items"].size() < 100) break;
        }
        return all;
    }
    // The one proposal of the run for the field, as "status/reason".
    std::string verdict(const std::string& runId, const std::string& field) {
        std::string found = "(none)";
        for (const auto& item : proposals(runId)) {
            if (item["field"] == field) found = item["status"].get<std::string>() + "/" + item["reason"].get<std::string>();
        }
        return found;
    }

    static Json copyRecord(const std::string& key, const Json& values, const Json& extra = Json::object()) {
        Json record = {{"source_table", "itemDetails"}, {"source_key", key}, {"target_table", "copies"},
                       {"source_values", values}};
        return with(record, extra);
    }
};

}  // namespace shelvora::testing
