// The remap of the 100k-item migration as a library meets it: the previous database (100k items,
// 20k members, 110k loans) migrated into a store through the migration service, then chosen
// again, staged and analysed by the store (about 330k records; goal: 10 min), with the findings
// it offers for correction counted (0: a clean migration proposes nothing on its own output).
// Then the run's review report read from the store a page at a time (goal: 50 ms a page) and
// written as CSV (goal: 20 s for 100k rows) and as XLSX (goal: 60 s for 100k rows); the
// report holds every finding of the run, so its row count is printed beside each time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_store.h"
#include "core/database/legacy_migration/legacy_bundle_transform.h"
#include "core/database/legacy_migration/legacy_canonical_transformer.h"
#include "core/database/legacy_migration/legacy_migration_service.h"
#include "core/database/sqlite/modules/migration_remap_module.h"
#include "features/migration_remap/application/migration_remap_coordinator.h"
#include "features/migration_remap/application/migration_remap_source_service.h"
#include "features/migration_remap/data/local_migration_remap_repository.h"
#include "migration_remap_source_fixture.h"
#include "process_counters.h"
#include "support/legacy_copy_tool_path.h"

namespace {

using namespace shelvora;
using namespace shelvora::legacy_migration;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr const char* kMigratedTenant = "org-1";
constexpr const char* kMigratedLibrary = "L1";
constexpr const char* kMigratedActor = "bench-admin";

// SHELVORA_MIGRATED_REMAP_DIVISOR=5 runs at a fifth of the size, for quicker comparisons.
long long migratedRemapDivisor() {
    const char* text = std::getenv("SHELVORA_MIGRATED_REMAP_DIVISOR");
    if (text == nullptr) return 1;
    const long long divisor = std::atoll(text);
    return divisor >= 1 && divisor <= 100 ? divisor : 1;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::shared_ptr<LegacyMigrationService> migratedRemapLegacyService(const fs::path& root, SqliteDatabase* store) {
    LegacyMigrationServiceOptions options;
    options.workingRoot = [root] { return root / "work"; };
    options.gateway = WindowsLegacyDecryptGateway(testing::legacyCopyToolPath());
    options.database = store;
    options.clock = &store->clock();
    options.transform = canonicalLegacyTransform(LegacyCanonicalTransformer(nullptr, store->clock()));
    options.mediaRoot = [root] { return root / "media"; };
    options.reportRoot = [root] { return root / "reports"; };
    return std::make_shared<LegacyMigrationService>(std::move(options));
}


// The store's repository, with the time each action took in all and at its longest call, and
// the processor time beside it (a call that held the store long while using little of the
// processor waited for the disk or for a processor on the loaded machine).
class TimedActionsRepository final : public MigrationRemapRepository {
public:
    explicit TimedActionsRepository(std::shared_ptr<MigrationRemapRepository> inner) : _inner(std::move(inner)) {}
    Json execute(const std::string& action, const Json& payload) override {
        const auto started = std::chrono::steady_clock::now();
        const double cpu = bench::cpuTimeMs(CLOCK_THREAD_CPUTIME_ID);
        Json answer = _inner->execute(action, payload);
        const double seconds = secondsSince(started);
        const double cpuMs = bench::cpuTimeMs(CLOCK_THREAD_CPUTIME_ID) - cpu;
        auto& spent = spentByAction[action];
        spent.total += seconds;
        spent.cpuTotal += cpuMs / 1000.0;
        spent.longest = std::max(spent.longest, seconds);
        spent.longestCpuMs = std::max(spent.longestCpuMs, cpuMs);
        ++spent.calls;
        if (seconds > 0.1) ++spent.overHold;
        if (cpuMs > 100) ++spent.cpuOverHold;
        return answer;
    }
    struct Spent {
        double total = 0;
        double longest = 0;
        long long calls = 0;
        long long overHold = 0;  // calls that held the store over 100 ms
        double cpuTotal = 0;
        double longestCpuMs = 0;
        long long cpuOverHold = 0;  // calls that worked over 100 ms of processor time
    };
    std::map<std::string, Spent> spentByAction;

private:
    std::shared_ptr<MigrationRemapRepository> _inner;
};

// The store the previous database was migrated into, and the remap run analysed over it: made
// once for the benchmarks below, timed by the first.
struct MigratedRemap {
    testing::TemporaryDirectory folder;
    std::unique_ptr<SqliteDatabase> store;
    std::shared_ptr<LegacyMigrationService> legacy;
    double migrationSeconds = 0;
    double analysisSeconds = 0;
    long long analysedRecords = 0;
    std::map<std::string, TimedActionsRepository::Spent> spentByAction;
    Json run;
    std::string error;

    MigratedRemap() {
        const fs::path source = bench::remap::legacyFile(migratedRemapDivisor());
        store = bench::openBenchStore(folder.path() / "store.sqlite", kMigratedActor);
        store->setCurrentActorContext(true, {}, std::string(kMigratedActor), std::nullopt, std::string(kMigratedTenant));
        store->withConnection([](sqlite::Connection& db) {
            db.execute("INSERT OR IGNORE INTO tenants (id, name) VALUES (?, 'Org')", {kMigratedTenant});
            db.execute("INSERT OR IGNORE INTO libraries (id, tenant_id, name, is_main, created_at) "
                       "VALUES (?, ?, 'Main', 1, '2026-01-01T00:00:00Z')",
                       {kMigratedLibrary, kMigratedTenant});
            db.execute("INSERT OR IGNORE INTO users (uuid, name, role, is_system_admin) VALUES (?, 'Admin', 'admin', 1)",
                       {kMigratedActor});
            db.execute("INSERT INTO library_info (organization_id, timezone) VALUES (?, 'Asia/Dhaka')", {kMigratedTenant});
        });
        // The remap's own tables, made on its first action.
        store->migrationRemap().migrationRemap(
            "eligibility", Json{{"tenant_id", kMigratedTenant}, {"library_id", kMigratedLibrary}, {"actor_id", kMigratedActor}});
        legacy = migratedRemapLegacyService(folder.path(), store.get());

        auto started = std::chrono::steady_clock::now();
        LegacyMigrationRequest request;
        request.actorId = kMigratedActor;
        request.backupDirectory = (folder.path() / "backups").string();
        request.libraryId = kMigratedLibrary;
        request.tenantId = kMigratedTenant;
        request.selection.areas = {LegacyMigrationArea::members, LegacyMigrationArea::collection,
                                   LegacyMigrationArea::circulation};
        request.session = legacy->analyze(source.string());
        const auto migrated = legacy->migrate(request);
        migrationSeconds = secondsSince(started);
        if (migrated.report.value("status", "") != "completed") {
            error = "the migration did not complete";
            return;
        }
        fs::remove_all(folder.path() / "backups");

        started = std::chrono::steady_clock::now();
        auto repository = std::make_shared<TimedActionsRepository>(
            std::make_shared<LocalMigrationRemapRepository>(*store, kMigratedTenant, kMigratedLibrary, kMigratedActor));
        auto sources = std::make_shared<MigrationRemapSourceService>(
            legacy, MigrationRemapSourceService::localOrganizationZone(*store, kMigratedTenant, kMigratedLibrary));
        MigrationRemapCoordinator coordinator(repository, sources);
        coordinator.prepareLegacy(source.string());
        coordinator.analyze();
        analysisSeconds = secondsSince(started);
        spentByAction = repository->spentByAction;
        const auto state = coordinator.state();
        if (state.error) error = *state.error;
        run = state.run;
        analysedRecords = state.processed;
        coordinator.dispose();
    }

    long long countOf(const std::string& where) {
        return store->withConnection([&](sqlite::Connection& db) {
            return db.queryValue("SELECT COUNT(*) FROM migration_remap_proposals WHERE run_id = ?" + where,
                                 {run.value("id", std::string())})
                ->toJson()
                .get<long long>();
        });
    }
};

MigratedRemap& migratedRemap() {
    static MigratedRemap made;
    return made;
}

void BM_MigratedRemapAnalysisOfTheHundredThousandItemMigration(benchmark::State& state) {
    for (auto _ : state) {
        auto& made = migratedRemap();
        if (!made.error.empty()) state.SkipWithError(made.error.c_str());
        state.SetIterationTime(made.analysisSeconds);
        state.counters["migration_s"] = made.migrationSeconds;
        state.counters["analysis_s"] = made.analysisSeconds;
        state.counters["records"] = static_cast<double>(made.analysedRecords);
        state.counters["size_divisor"] = static_cast<double>(migratedRemapDivisor());
        state.counters["findings"] = static_cast<double>(made.countOf(""));
        state.counters["selectable"] = static_cast<double>(made.countOf(" AND selectable = 1"));
        state.counters["not_equal"] = static_cast<double>(made.countOf(" AND status <> 'equal'"));
        // Where the time went: the store's staging and analysis calls, in all and at the longest.
        for (const char* action : {"source_manifest", "stage", "analyze"}) {
            const auto spent = made.spentByAction.find(action);
            if (spent == made.spentByAction.end()) continue;
            state.counters[std::string(action) + "_s"] = spent->second.total;
            state.counters[std::string(action) + "_longest_ms"] = spent->second.longest * 1000.0;
            state.counters[std::string(action) + "_calls"] = static_cast<double>(spent->second.calls);
            state.counters[std::string(action) + "_over_100ms"] = static_cast<double>(spent->second.overHold);
            state.counters[std::string(action) + "_cpu_s"] = spent->second.cpuTotal;
            state.counters[std::string(action) + "_longest_cpu_ms"] = spent->second.longestCpuMs;
            state.counters[std::string(action) + "_cpu_over_100ms"] = static_cast<double>(spent->second.cpuOverHold);
        }
    }
}
BENCHMARK(BM_MigratedRemapAnalysisOfTheHundredThousandItemMigration)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The store's repository, with the time of each report page it answers: its wall time, the
// processor time it took and what it read from the disk, which tell a page that waited (for the
// disk, or for a processor on a loaded machine) from one that worked.
class TimedReportRepository final : public MigrationRemapRepository {
public:
    struct Page {
        double ms = 0;
        double cpuMs = 0;
        long long diskBytes = 0;
        bool operator<(const Page& other) const { return ms < other.ms; }
    };
    explicit TimedReportRepository(std::shared_ptr<MigrationRemapRepository> inner) : _inner(std::move(inner)) {}
    Json execute(const std::string& action, const Json& payload) override {
        const auto started = std::chrono::steady_clock::now();
        const double cpu = bench::cpuTimeMs(CLOCK_THREAD_CPUTIME_ID);
        const long long disk = bench::processIoBytes("read_bytes:");
        Json answer = _inner->execute(action, payload);
        if (action == "report") {
            pages.push_back({secondsSince(started) * 1000.0, bench::cpuTimeMs(CLOCK_THREAD_CPUTIME_ID) - cpu, bench::processIoBytes("read_bytes:") - disk});
        }
        return answer;
    }
    std::vector<Page> pages;

private:
    std::shared_ptr<MigrationRemapRepository> _inner;
};

void BM_MigratedRemapReport(benchmark::State& state) {
    const std::string format = state.range(0) == 0 ? "csv" : "xlsx";
    auto& made = migratedRemap();
    const std::vector<std::string> headers = {"Record", "Field", "Source value", "Current value", "Proposed value", "Status"};
    const auto valueText = [](const Json& value) {
        if (!value.is_object() || !value.value("present", false)) return std::string();
        const Json& shown = value.contains("value") ? value.at("value") : Json();
        return shown.is_string() ? shown.get<std::string>() : shown.dump();
    };
    for (auto _ : state) {
        if (!made.error.empty()) {
            state.SkipWithError(made.error.c_str());
            break;
        }
        testing::TemporaryDirectory out;
        auto repository = std::make_shared<TimedReportRepository>(
            std::make_shared<LocalMigrationRemapRepository>(*made.store, kMigratedTenant, kMigratedLibrary, kMigratedActor));
        MigrationRemapCoordinator coordinator(repository, nullptr);
        coordinator.selectRun(made.run);
        const auto started = std::chrono::steady_clock::now();
        coordinator.exportReport((out.path() / ("review." + format)).string(), format, headers,
                                 [&](const Json& item) {
                                     return std::vector<std::string>{
                                         item.value("label", std::string()), item.value("field", std::string()),
                                         valueText(item.value("source_value", Json())),
                                         valueText(item.value("current", Json())),
                                         valueText(item.value("proposed", Json())), item.value("status", std::string())};
                                 },
                                 "Remap review");
        const double seconds = secondsSince(started);
        state.SetIterationTime(seconds);
        if (const auto error = coordinator.state().error) state.SkipWithError(error->c_str());
        const auto rows = coordinator.state().processed;
        state.counters["rows"] = static_cast<double>(rows);
        state.counters["s_per_100k_rows"] = rows > 0 ? seconds * 100000.0 / static_cast<double>(rows) : 0;
        state.counters["pages"] = static_cast<double>(repository->pages.size());
        // The writer's share: the whole export less the store's pages.
        double storeMs = 0;
        for (const auto& page : repository->pages) storeMs += page.ms;
        state.counters["writer_s"] = seconds - storeMs / 1000.0;
        if (!repository->pages.empty()) {
            auto sorted = repository->pages;
            std::sort(sorted.begin(), sorted.end());
            state.counters["page_max_ms"] = sorted.back().ms;
            state.counters["page_max_cpu_ms"] = sorted.back().cpuMs;
            state.counters["page_max_disk_KiB"] = static_cast<double>(sorted.back().diskBytes) / 1024.0;
            state.counters["page_p99_ms"] = sorted[sorted.size() * 99 / 100].ms;
            state.counters["page_median_ms"] = sorted[sorted.size() / 2].ms;
            // Pages that took over 50 ms, and how many of them read from the disk.
            long long slow = 0;
            long long slowFromDisk = 0;
            for (const auto& page : sorted) {
                if (page.ms <= 50) continue;
                ++slow;
                if (page.diskBytes > 0) ++slowFromDisk;
            }
            state.counters["pages_over_50ms"] = static_cast<double>(slow);
            state.counters["pages_over_50ms_from_disk"] = static_cast<double>(slowFromDisk);
        }
        state.counters["MiB"] = static_cast<double>(fs::file_size(out.path() / ("review." + format))) / (1024.0 * 1024.0);
    }
    state.SetLabel(format);
}
BENCHMARK(BM_MigratedRemapReport)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
