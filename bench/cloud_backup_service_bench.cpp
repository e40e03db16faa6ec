// A database-only cloud backup through the fake Google Drive on 127.0.0.1, from the archive to the
// verification (download, SHA-256, decryption and comparison with the archive). The counters give
// the time of each stage and the most progress notices heard in any one second.
//   SHELVORA_CLOUD_BACKUP_BENCH_MB: size of the grown database (default 1024; goal 150 s at 1 GB)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "features/cloud_backup/data/cloud_backup_installation.h"

namespace shelvora {
namespace {

namespace fs = std::filesystem;

long long cloudBenchMegabytes() {
    const char* value = std::getenv("SHELVORA_CLOUD_BACKUP_BENCH_MB");
    return value != nullptr ? std::atoll(value) : 1024;
}

void BM_CloudBackupDatabaseOnly(benchmark::State& state) {
    testing::FakeCloudDrive drive(testing::FakeCloudDrive::Kind::google);
    testing::CloudBackupInstallation installation(drive, "Book", 1000);
    installation.networkTimeout = std::chrono::seconds(120);
    installation.service = installation.makeService();
    const fs::path file = installation.local / "shelvora.sqlite";
    installation.store->executeTransaction([](sqlite::Connection& db) {
        db.execute("CREATE TABLE IF NOT EXISTS bench_filler (id INTEGER PRIMARY KEY, payload BLOB)");
    });
    const long long target = cloudBenchMegabytes() << 20;
    while (static_cast<long long>(fs::file_size(file)) < target) {
        installation.store->executeTransaction([](sqlite::Connection& db) {
            db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8192) "
                       "INSERT INTO bench_filler (payload) SELECT randomblob(4000) FROM n");
        });
    }
    installation.ready("googleDrive");
    auto& service = *installation.service;
    service.saveSettings(service.settings().copyWith({.fullBackup = false}));

    using Clock = std::chrono::steady_clock;
    std::mutex mutex;
    std::map<std::string, Clock::time_point> stageStart;
    std::map<long long, int> noticesPerSecond;
    Clock::time_point started;
    const int listener = service.addChangeListener([&] {
        const auto progress = service.progress();
        const auto now = Clock::now();
        std::lock_guard lock(mutex);
        ++noticesPerSecond[std::chrono::duration_cast<std::chrono::seconds>(now - started).count()];
        if (progress && !stageStart.contains(progress->stage)) stageStart[progress->stage] = now;
    });
    for (auto _ : state) {
        {
            std::lock_guard lock(mutex);
            stageStart.clear();
            noticesPerSecond.clear();
            started = Clock::now();
        }
        service.backupNow();
        const auto ended = Clock::now();
        std::lock_guard lock(mutex);
        const auto seconds = [](Clock::time_point from, Clock::time_point to) {
            return std::chrono::duration<double>(to - from).count();
        };
        const char* order[] = {"preparing", "encrypting", "uploading", "verifying"};
        for (int i = 0; i < 4; ++i) {
            if (!stageStart.contains(order[i])) continue;
            Clock::time_point next = ended;
            for (int j = i + 1; j < 4; ++j) {
                if (stageStart.contains(order[j])) {
                    next = stageStart[order[j]];
                    break;
                }
            }
            state.counters[std::string(order[i]) + "_s"] = seconds(stageStart[order[i]], next);
        }
        int most = 0;
        for (const auto& [second, count] : noticesPerSecond) most = std::max(most, count);
        state.counters["notices_per_s_max"] = most;
        state.counters["database_mb"] = static_cast<double>(fs::file_size(file)) / (1 << 20);
        state.counters["total_s"] = seconds(started, ended);
    }
    service.removeChangeListener(listener);
    if (service.upToDate() || !service.settings().lastVerifiedObject) state.SkipWithError("no verified upload");
}
BENCHMARK(BM_CloudBackupDatabaseOnly)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace shelvora
