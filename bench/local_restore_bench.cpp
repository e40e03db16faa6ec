// Restoring a local backup of a grown database on a new machine: staging (check and extract the
// archive, open it with the recovery key, re-key it by the engine's export, copy and digest) and
// the start with that restore pending (digest check, key check, two renames).
//   SHELVORA_RESTORE_BENCH_MB: size of the grown database (default 256; the goals are for 1024 MB:
//   staging at most 75 s, the start at most 5 s longer)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/backup_service/local_backup_service.h"
#include "features/cloud_backup/data/portable_backup_service.h"
#include "support/test_environment.h"

namespace shelvora {
namespace {

namespace fs = std::filesystem;

class RestoreBenchHost final : public BackupHost {
public:
    fs::path root;
    bool isLocalMode() const override { return true; }
    std::string timezone() const override { return "UTC"; }
    std::optional<std::string> backupLocation() const override { return std::nullopt; }
    void setBackupLocation(const std::string&) override {}
    std::optional<std::string> tenantId() const override { return "local-organization"; }
    std::vector<std::string> sessionLibraryIds() const override { return {}; }
    bool allows(std::string_view) const override { return true; }
    fs::path localDataDirectory() const override { return root / "A" / "local"; }
    std::vector<fs::path> protectedPaths() const override { return {root / "A" / "local"}; }
    fs::path privateBackupRoot() const override {
        fs::create_directories(root / "A-private");
        return root / "A-private";
    }
};

class RestoreBenchTimer final : public OneShotTimer {
public:
    void start(std::chrono::system_clock::time_point, std::function<void()>) override {}
    void cancel() override {}
};

long long restoreBenchMegabytes() {
    const char* value = std::getenv("SHELVORA_RESTORE_BENCH_MB");
    return value != nullptr ? std::atoll(value) : 256;
}

// Installation A's database-only backup of a grown database.
fs::path restoreBenchArchive(const fs::path& root) {
    auto host = std::make_shared<RestoreBenchHost>();
    host->root = root;
    fs::create_directories(host->localDataDirectory());
    SqliteDatabase store(testing::storeOptions(host->localDataDirectory() / "shelvora.sqlite",
                                               std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
    store.init();
    store.setCurrentActorContext(true, {}, std::string("bench-admin"));
    store.executeTransaction([](sqlite::Connection& db) {
        db.execute("INSERT OR IGNORE INTO tenants (id, name) VALUES ('local-organization', 'Bench')");
        db.execute("INSERT OR IGNORE INTO libraries (id, tenant_id, name) VALUES ('lib-1', 'local-organization', 'Main')");
        db.execute("CREATE TABLE IF NOT EXISTS bench_filler (id INTEGER PRIMARY KEY, payload BLOB)");
    });
    const long long target = restoreBenchMegabytes() << 20;
    while (static_cast<long long>(fs::file_size(host->localDataDirectory() / "shelvora.sqlite")) < target) {
        store.executeTransaction([](sqlite::Connection& db) {
            db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8192) "
                       "INSERT INTO bench_filler (payload) SELECT randomblob(4000) FROM n");
        });
    }
    LocalBackupService engine(host, store, {.timer = std::make_shared<RestoreBenchTimer>()});
    engine.initialize();
    BackupConfiguration configuration = engine.configuration();
    configuration.location = (root / "Backups").string();
    configuration.type = BackupType::Database;
    configuration.retentionCount = 1;
    engine.saveConfiguration(configuration);
    const BackupRecord record = engine.backupNow("manual");
    return *record.path;
}

void BM_LocalRestoreOnANewMachine(benchmark::State& state) {
    testing::IsolatedDataFolder folder;
    const fs::path archive = restoreBenchArchive(folder.root());
    // Machine B, another key, an empty "local" of its own.
    const fs::path data = folder.root() / "B";
    fs::create_directories(data / "local");
    SqliteDatabase store(testing::storeOptions(data / "local" / "shelvora.sqlite",
                                               std::make_shared<testing::FixedKeyProvider>(testing::kKeyB)));
    PortableBackupService restore(store, {.dataDirectory = [data] { return data; },
                                          .privateRoot = [p = folder.root() / "B-private"] { return p; },
                                          .crashPoint = {}});
    for (auto _ : state) {
        const auto staged = std::chrono::steady_clock::now();
        restore.scheduleRestore(restore.inspectLocalBackup(archive, restore.createStagingDirectory(), testing::kKeyA));
        const auto started = std::chrono::steady_clock::now();
        restore.applyPendingRestore();
        const auto ended = std::chrono::steady_clock::now();
        state.counters["staging_s"] = std::chrono::duration<double>(started - staged).count();
        state.counters["start_s"] = std::chrono::duration<double>(ended - started).count();
        state.PauseTiming();
        restore.acknowledgeRestoredSession();
        restore.cleanupAbandonedStaging();
        for (const auto& entry : fs::directory_iterator(data)) {
            if (entry.path().filename() != "local") fs::remove_all(entry.path());
        }
        state.ResumeTiming();
    }
    state.counters["archive_mb"] = static_cast<double>(fs::file_size(archive)) / (1 << 20);
}
BENCHMARK(BM_LocalRestoreOnANewMachine)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace shelvora
