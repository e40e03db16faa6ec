#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/migration_remap/remap_error.h"

namespace shelvora {

class SqliteDatabase;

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

    // "eligibility", "source_manifest", "start", "stage", "analyze", "findings", "cancel",
    // "preview", "apply", "report".
    Json migrationRemap(const std::string& action, const Json& payload);

    void setCrashPointForTesting(CrashPoint crashPoint) { _crashPoint = std::move(crashPoint); }

private:
    // The remap tables and lookup indexes, once per opening of the store.
    void prepare();
    std::string now() const;

    SqliteDatabase& _database;
    std::atomic<std::uint64_t> _preparedOpening{0};
    CrashPoint _crashPoint;
};

}  // namespace shelvora
