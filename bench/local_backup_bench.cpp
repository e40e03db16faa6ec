// A verified local backup of a grown database: the snapshot (keyed export), its integrity check,
// packing (stored, not deflated), reading every entry back and the SHA-256 of the archive.
//   SHELVORA_BACKUP_BENCH_MB: size of the grown database (default 256; the goal is 1024 MB in 45 s)
//   Arg: managed files of a full backup (0 or 50000; they may add at most 5 s).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/backup_service/local_backup_service.h"
#include "holdings_fixture.h"
#include "support/test_environment.h"

namespace shelvora {
namespace {

namespace fs = std::filesystem;

class BenchBackupHost final : public BackupHost {
public:
    fs::path root;
    bool isLocalMode() const override { return true; }
    std::string timezone() const override { return "UTC"; }
    std::optional<std::string> backupLocation() const override { return std::nullopt; }
    void setBackupLocation(const std::string&) override {}
    std::optional<std::string> tenantId() const override { return "local-organization"; }
    std::vector<std::string> sessionLibraryIds() const override { return {}; }
    bool allows(std::string_view) const override { return true; }
    fs::path localDataDirectory() const override { return root / "local"; }
    std::vector<fs::path> protectedPaths() const override { return {root / "local"}; }
    fs::path privateBackupRoot() const override {
        fs::create_directories(root / "private");
        return root / "private";
    }
};

class NeverTimer final : public OneShotTimer {
public:
    void start(std::chrono::system_clock::time_point, std::function<void()>) override {}
    void cancel() override {}
};

long long benchDatabaseMegabytes() {
    const char* value = std::getenv("SHELVORA_BACKUP_BENCH_MB");
    return value != nullptr ? std::atoll(value) : 256;
}

void BM_VerifiedLocalBackup(benchmark::State& state) {
    testing::IsolatedDataFolder folder;
    auto host = std::make_shared<BenchBackupHost>();
    host->root = folder.root();
    fs::create_directories(host->localDataDirectory());
    SqliteDatabase store(testing::storeOptions(host->localDataDirectory() / "shelvora.sqlite",
                                               std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
    store.init();
    store.setCurrentActorContext(true, {}, std::string("bench-admin"));
    store.withConnection([&](sqlite::Connection& db) { store.collectionItems().schema().ensureTables(db); });
    // The catalogue generator, then pages of filler until the file has the asked size.
    store.executeTransaction([](sqlite::Connection& db) { bench::seedHoldings(db, 20000, 100000); });
    store.executeTransaction([](sqlite::Connection& db) {
        db.execute("CREATE TABLE IF NOT EXISTS bench_filler (id INTEGER PRIMARY KEY, payload BLOB)");
    });
    const long long target = benchDatabaseMegabytes() << 20;
    while (static_cast<long long>(fs::file_size(host->localDataDirectory() / "shelvora.sqlite")) < target) {
        store.executeTransaction([](sqlite::Connection& db) {
            db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8192) "
                       "INSERT INTO bench_filler (payload) SELECT randomblob(4000) FROM n");
        });
    }
    for (int i = 0; i < state.range(0); ++i) {
        const fs::path file = host->localDataDirectory() / "Media" / std::to_string(i % 100) / (std::to_string(i) + ".jpg");
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << std::string(2048, 'x');
    }

    LocalBackupService engine(host, store, {.timer = std::make_shared<NeverTimer>()});
    engine.initialize();
    BackupConfiguration configuration = engine.configuration();
    configuration.location = (folder.root() / "Backups").string();
    configuration.type = state.range(0) > 0 ? BackupType::Full : BackupType::Database;
    configuration.retentionCount = 1;
    engine.saveConfiguration(configuration);
    for (auto _ : state) {
        // The run verifies its archive before it names it.
        const BackupRecord record = engine.backupNow("manual");
        state.counters["archive_mb"] = static_cast<double>(record.sizeBytes) / (1 << 20);
    }
}
BENCHMARK(BM_VerifiedLocalBackup)->Arg(0)->Arg(50000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace shelvora
