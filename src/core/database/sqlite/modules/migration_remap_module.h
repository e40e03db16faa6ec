#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// The migration remap store (migration_remap_module, db.migrationRemap()) is one action interface
// (migrationRemap(action, payload)) split by action group under modules/migration_remap/: value
// helpers and the field allow-list (remap_values: hash is the one canonical hash of ids, record
// keys, batch and alias hashes and revisions), access and run lookup (remap_access: a signed-in
// session actor with full access equal to the payload's, then the library and the user row; a run
// is its starter's), target resolution and scope (remap_targets), the manifest, staging, analysis
// and findings. Every refusal is a MigrationRemapException code. A completed legacy migration is
// proven by legacy_migration_runs and legacy_migration_mappings alone, so the store tests write those
// rows directly (RemapStoreTest). Proposal and mapping
// counts are kept by triggers (remap_proposal_counts), so summaries and totals never count a run
// row by row; the manifest reads on after the last mapping (after) through its own index. The
// comparison rules and catalogue-field recovery are Qt-free domain classes in
// core/domain/migration_remap. Benchmarks: bench/migration_remap_bench.cpp.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/migration_remap/remap_error.h"

namespace shelvora {

class SqliteDatabase;
namespace sqlite {
class Connection;
class LargerPageCache;
class UnflushedRun;
}

// The migration remap of local mode (db.migrationRemap()): one action interface over the runs
// that re-read a completed legacy migration's values, stage them, compare them with the migrated
// records and propose field corrections. An action name and a payload go in, a result map comes
// out; every refusal is a MigrationRemapException with a "remap_" code (engine errors pass
// unchanged). Every action checks first that the signed-in administrator acts for the payload's
// organization and library; a remap run is seen and driven only by the staff member who started
// it.
class MigrationRemapModule {
public:
    using Json = nlohmann::ordered_json;
    // Test seam: called at the named moments of an apply ("checked", "record" after each record
    // written, "catalogues", "trail" after each proposal's audit row, "run_completed",
    // "before_commit", "committed"), so a test can stop the process there.
    using CrashPoint = std::function<void(std::string_view moment)>;

    explicit MigrationRemapModule(SqliteDatabase& database);
    ~MigrationRemapModule();

    // "eligibility", "source_manifest", "start", "stage", "analyze", "findings", "cancel",
    // "preview", "apply", "report".
    Json migrationRemap(const std::string& action, const Json& payload);

    void setCrashPointForTesting(CrashPoint crashPoint) { _crashPoint = std::move(crashPoint); }

private:
    // The remap tables and lookup indexes, once per opening of the store.
    void prepare();
    std::string now() const;
    // A run's staging and analysis write their indexes at random places, over many calls: the
    // larger page cache is held from the first of them until the run is ready, fails or another
    // run starts, and so are commits that wait for no flush of the log, whose copies into the file
    // run aside (the last call makes them all durable). A power loss midway loses at most the last
    // calls' work, which the run's next calls do again.
    void holdAnalysisCache();
    void releaseAnalysisCache();
    Json heldWrite(const std::function<Json(sqlite::Connection&)>& work);

    SqliteDatabase& _database;
    std::mutex _analysisCacheMutex;
    std::unique_ptr<sqlite::LargerPageCache> _analysisCache;
    std::unique_ptr<sqlite::UnflushedRun> _analysisCommits;
    std::uint64_t _analysisCacheOpening = 0;
    std::atomic<std::uint64_t> _preparedOpening{0};
    CrashPoint _crashPoint;
};

}  // namespace shelvora
