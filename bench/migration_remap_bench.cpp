#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>
#include <string>

#include "bench_store.h"
#include "core/database/sqlite/modules/migration_remap/remap_finding_buckets.h"
#include "core/database/sqlite/modules/migration_remap_module.h"

// The migration remap over a migrated library: 100k copies of 50k catalogue records, 20k members
// and 110k loans, with the legacy migration's 330k mappings, and a remap run of 1M proposals; the
// preview and apply benchmarks add the loans' rows and their 330k history events.
namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kTenant = "org-1";
constexpr const char* kActor = "bench-admin";
const std::string kFingerprint(64, 'a');

std::filesystem::path pristineStore() {
    return bench::pristineBenchStore("shelvora-migration-remap-v1.sqlite", [](sqlite::Connection& db) {
        db.execute("INSERT INTO libraries (id, tenant_id, name) VALUES ('L1', ?, 'Main')", {kTenant});
        db.execute("INSERT INTO users (uuid, name, role, is_system_admin) VALUES (?, 'Admin', 'admin', 1)", {kActor});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
            "INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) "
            "SELECT 'cat-' || i, 'cat-' || i, 'Title ' || i, 'x', 'x' FROM n");
        db.execute(
            "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, material_type_key, "
            "local_metadata_json, created_at, updated_at) SELECT 'lc-' || substr(id, 5), 'lc-' || id, ?, 'L1', id, 'book', "
            "'{\"dataFields\":{\"basic\":{\"title\":\"' || primary_title || '\"}}}', 'x', 'x' FROM catalogs",
            {kTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, shelf_location, "
            "status, created_at, updated_at) SELECT 'cp-' || i, 'cp-' || i, ?, 'L1', 'lc-' || (i % 50000 + 1), 'ACC-' || i, "
            "'Shelf ' || (i % 40), 'available', 'x', 'x' FROM n",
            {kTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
            "INSERT INTO members (id, tenant_id, user_id, membership_plan_id, member_type_id, full_name, email, "
            "library_card_number, status, created_at, updated_at) SELECT 'm-' || i, ?, 'u-' || i, 'mp', 'mt', "
            "'Member ' || i, 'member' || i || '@example.org', 'C-' || i, 'active', 'x', 'x' FROM n",
            {kTenant});
        db.execute("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) "
                   "SELECT 'ml-' || rowid, tenant_id, id, 'L1' FROM members");
        db.execute(
            "INSERT INTO legacy_migration_runs (id, tenant_id, library_id, source_fingerprint, source_file_name, source_size, "
            "schema_fingerprint, legacy_family, engine_version, status, started_at, completed_at, created_at, updated_at) "
            "VALUES ('lm_run', ?, 'L1', ?, 'library.sl3', 1, 's', 'classic', '1', 'completed', 'x', 'x', 'x', 'x')",
            {kTenant, kFingerprint});
        const auto map = [&](const std::string& sourceTable, const std::string& targetTable, const std::string& keys) {
            db.execute("INSERT INTO legacy_migration_mappings (id, migration_run_id, tenant_id, source_table, source_key, "
                       "target_table, target_id, outcome, created_at) SELECT 'map-' || ? || '-' || k, 'lm_run', ?, ?, k, ?, t, "
                       "'migrated', 'x' FROM (" + keys + ")",
                       {targetTable, kTenant, sourceTable, targetTable});
        };
        map("itemDetails", "copies", "SELECT substr(id, 4) AS k, id AS t FROM copies");
        map("itemDetails", "library_catalogs", "SELECT substr(id, 4) AS k, id AS t FROM library_catalogs");
        map("itemDetails", "catalogs", "SELECT substr(id, 5) AS k, id AS t FROM catalogs");
        map("borrowerDetails", "members", "SELECT substr(id, 3) AS k, id AS t FROM members");
        map("issuedItem", "circulation_transactions",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 110000) "
            "SELECT CAST(i AS TEXT) AS k, 'loan-' || i AS t FROM n");
    });
}

struct RemapStore : bench::BenchStoreCopy {
    explicit RemapStore(const std::filesystem::path& kept = pristineStore()) : BenchStoreCopy(kept, kActor) {
        store->setCurrentActorContext(true, {}, std::string(kActor));
        act("eligibility");
    }
    static RemapStore& instance() {
        static RemapStore remap;
        return remap;
    }
    Json act(const std::string& action, const Json& more = Json::object()) {
        Json payload = {{"tenant_id", kTenant}, {"library_id", "L1"}, {"actor_id", kActor}};
        for (auto it = more.begin(); it != more.end(); ++it) payload[it.key()] = it.value();
        return store->migrationRemap().migrationRemap(action, payload);
    }
    std::string start(const std::string& key) {
        return act("start", {{"source_fingerprint", kFingerprint}, {"idempotency_key", key}})["run"]["id"].get<std::string>();
    }
    // 250 copy records from `first` on, each with its accession as an alias.
    static Json copyBatch(int first) {
        Json records = Json::array();
        for (int i = first; i < first + 250; ++i) {
            const std::string key = std::to_string(i % 100000 + 1);
            records.push_back({{"source_table", "itemDetails"},
                               {"source_key", key},
                               {"target_table", "copies"},
                               {"discriminators", {{"n", i / 100000}}},
                               {"source_values", {{"shelf_location", "Shelf " + std::to_string(i % 41)}}},
                               {"source_aliases", {{"accession", "ACC-" + key}}}});
        }
        return records;
    }
};

// Goal: a page of 25 at any depth in at most 20 ms. Arg: depth as a share of the 330k mappings
// (0, 50, 100 per cent), read on from the previous page's last mapping as the source reader does.
void BM_RemapManifestPage(benchmark::State& state) {
    auto& remap = RemapStore::instance();
    const long long total = remap.act("source_manifest", {{"source_fingerprint", kFingerprint}, {"per_page", 1}})["total"];
    const long long page = std::max<long long>(1, total / 25 * state.range(0) / 100);
    const Json previous =
        remap.act("source_manifest", {{"source_fingerprint", kFingerprint}, {"page", page - 1}, {"per_page", 25}});
    const Json after = page > 1 ? previous["mappings"].back() : Json();
    for (auto _ : state) {
        benchmark::DoNotOptimize(remap.act(
            "source_manifest", {{"source_fingerprint", kFingerprint}, {"page", page}, {"per_page", 25}, {"after", after}}));
    }
}
BENCHMARK(BM_RemapManifestPage)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

// Goal: a stage batch of 250 records in at most 150 ms.
void BM_RemapStageBatch(benchmark::State& state) {
    auto& remap = RemapStore::instance();
    const std::string run = remap.start("stage-bench");
    long long sequence = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Json records = RemapStore::copyBatch(static_cast<int>(sequence) * 250);
        state.ResumeTiming();
        benchmark::DoNotOptimize(remap.act("stage", {{"run_id", run}, {"records", records}, {"sequence", sequence}}));
        ++sequence;
    }
}
BENCHMARK(BM_RemapStageBatch)->Unit(benchmark::kMillisecond)->Iterations(40);

// Goal: an analyze call of 250 records in at most 400 ms.
void BM_RemapAnalyze(benchmark::State& state) {
    auto& remap = RemapStore::instance();
    const std::string run = remap.start("analyze-bench");
    constexpr int kCalls = 40;
    for (int batch = 0; batch < kCalls; ++batch) {
        remap.act("stage", {{"run_id", run}, {"records", RemapStore::copyBatch(batch * 250)}, {"sequence", batch},
                            {"final_batch", batch == kCalls - 1}});
    }
    for (auto _ : state) benchmark::DoNotOptimize(remap.act("analyze", {{"run_id", run}, {"limit", 250}}));
}
BENCHMARK(BM_RemapAnalyze)->Unit(benchmark::kMillisecond)->Iterations(40);

// The kept store with a ready run holding 1M proposals over the copies, one in ten blocked,
// written directly and cut into findings buckets as its last analyze calls would.
std::filesystem::path millionProposalStore() {
    const auto file = std::filesystem::temp_directory_path() / "shelvora-migration-remap-findings-v2.sqlite";
    if (std::filesystem::exists(file)) {
        bench::openBenchStore(file, kActor)->close();
        return file;
    }
    const auto building = bench::buildingPathFor(file);
    std::filesystem::remove(building);
    {
        RemapStore remap;
        const std::string run = remap.start("findings-bench");
        remap.store->withConnection([&](sqlite::Connection& db) {
            sqlite::Transaction transaction(db);
            db.execute(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999999) "
                "INSERT INTO migration_remap_proposals (id, run_id, source_table, source_key, target_table, target_id, field, "
                "current_json, proposed_json, revision, status, risk, selectable, reason, created_at, updated_at) "
                "SELECT printf('%064d', i), ?, 'itemDetails', CAST(i / 10 AS TEXT), "
                "CASE WHEN i % 3 = 0 THEN 'library_catalogs' ELSE 'copies' END, 'cp-' || (i / 10), 'field_' || (i % 10), "
                "'{\"present\":true,\"value\":\"a\"}', '{\"present\":true,\"value\":\"b\"}', 'r', "
                "CASE WHEN i % 10 = 0 THEN 'blocked' ELSE 'baseline_unknown' END, 'review', "
                "CASE WHEN i % 10 = 0 THEN 0 ELSE 1 END, 'baseline_unknown', 'x', 'x' FROM n",
                {run});
            db.execute("UPDATE migration_remap_runs SET status = 'ready' WHERE id = ?", {run});
            remap::writeFindingBuckets(db, run);
            transaction.commit();
        });
        remap.store->close();
        std::filesystem::copy_file(remap.data.root() / "store" / "bench.sqlite", building);
    }
    std::filesystem::rename(building, file);
    return file;
}

// A copy of that store, and its run.
RemapStore& millionProposalStoreCopy() {
    static RemapStore remap(millionProposalStore());
    return remap;
}
const std::string& millionProposalRun() {
    static const std::string id = millionProposalStoreCopy().store->withConnection([](sqlite::Connection& db) {
        return db.queryValue("SELECT id FROM migration_remap_runs WHERE idempotency_key = 'findings-bench'")
            ->toJson()
            .get<std::string>();
    });
    return id;
}

// Goal: a findings page of 100 among 1M proposals in at most 100 ms. Arg: 0 every proposal,
// 1 blocked collection proposals, 2 the members' entity (none match), 3 page 5000 by its number
// (a typed jump to the middle: summed bucket counts, then one bucket walked), 4 page 9500 by its
// number, 5 page 5001 read on "after" page 5000's last finding, as the screen's next
// page does, 6 page 4999 "before" page 5000's first finding (the screen's previous page).
void BM_RemapFindingsPage(benchmark::State& state) {
    auto& remap = millionProposalStoreCopy();
    const std::string& run = millionProposalRun();
    const Json filters[] = {Json::object(), Json{{"status", "blocked"}, {"entity", "collection"}},
                            Json{{"entity", "member"}}, Json{{"page", 5000}}, Json{{"page", 9500}},
                            Json{{"page", 5001}}, Json{{"page", 4999}}};
    Json request = {{"run_id", run}, {"per_page", 100}};
    for (auto it = filters[state.range(0)].begin(); it != filters[state.range(0)].end(); ++it) request[it.key()] = it.value();
    if (state.range(0) >= 5) {
        const Json shown = remap.act("findings", {{"run_id", run}, {"per_page", 100}, {"page", 5000}});
        const bool after = state.range(0) == 5;
        const Json& edge = after ? shown["items"].back() : shown["items"].front();
        Json key = Json::object();
        for (const char* name : {"source_table", "source_key", "target_table", "field", "id"}) key[name] = edge[name];
        request[after ? "after" : "before"] = key;
    }
    for (auto _ : state) benchmark::DoNotOptimize(remap.act("findings", request));
}
BENCHMARK(BM_RemapFindingsPage)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// Wall and processor milliseconds of `work` on this thread: the processor time tells the work
// apart from waiting for the disk or for a processor.
template <typename Work>
std::pair<double, double> timed(Work&& work) {
    timespec cpuBefore{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuBefore);
    const auto began = std::chrono::steady_clock::now();
    work();
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    timespec cpuAfter{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuAfter);
    const double cpu = (cpuAfter.tv_sec - cpuBefore.tv_sec) * 1e3 + (cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1e6;
    return {wall, cpu};
}

// Cutting the 1M-proposal run's findings into buckets, a slice a transaction as the analyze calls
// that finish a run do: the longest slice and the whole cut.
void BM_RemapFindingBucketsCut(benchmark::State& state) {
    auto& remap = millionProposalStoreCopy();
    const std::string& run = millionProposalRun();
    for (auto _ : state) {
        double longest = 0;
        double longestCpu = 0;
        long long slices = 0;
        remap.store->withConnection([&](sqlite::Connection& db) { remap::restartFindingBuckets(db, run); });
        for (bool complete = false; !complete; ++slices) {
            const auto [wall, cpu] = timed([&] {
                remap.store->withConnection([&](sqlite::Connection& db) {
                    sqlite::Transaction transaction(db);
                    complete = remap::cutFindingBuckets(db, run);
                    transaction.commit();
                });
            });
            longest = std::max(longest, wall);
            longestCpu = std::max(longestCpu, cpu);
        }
        state.counters["longest_slice_ms"] = longest;
        state.counters["longest_slice_cpu_ms"] = longestCpu;
        state.counters["slices"] = static_cast<double>(slices);
    }
}
BENCHMARK(BM_RemapFindingBucketsCut)->Unit(benchmark::kMillisecond)->Iterations(3);

// Goal: every analyze call at most 400 ms, also the calls that finish the 1M-proposal run (the
// ambiguity pass, then its findings cut a slice a call) until it is ready.
void BM_RemapAnalyzeCallsThatFinishAMillionProposals(benchmark::State& state) {
    auto& remap = millionProposalStoreCopy();
    const std::string& run = millionProposalRun();
    for (auto _ : state) {
        remap.store->withConnection([&](sqlite::Connection& db) {
            db.execute("UPDATE migration_remap_runs SET status = 'analyzing', processed = total WHERE id = ?", {run});
            remap::restartFindingBuckets(db, run);
        });
        double longest = 0;
        double longestCpu = 0;
        double first = 0;
        long long calls = 0;
        std::string status = "analyzing";
        for (; status == "analyzing"; ++calls) {
            const auto [wall, cpu] = timed([&] {
                status = remap.act("analyze", {{"run_id", run}, {"limit", 250}})["run"]["status"].get<std::string>();
            });
            if (calls == 0) first = wall;
            longest = std::max(longest, wall);
            longestCpu = std::max(longestCpu, cpu);
        }
        if (status != "ready") state.SkipWithError("the run did not become ready");
        state.counters["longest_call_ms"] = longest;
        state.counters["longest_call_cpu_ms"] = longestCpu;
        state.counters["first_call_ms"] = first;
        state.counters["calls"] = static_cast<double>(calls);
    }
}
BENCHMARK(BM_RemapAnalyzeCallsThatFinishAMillionProposals)->Unit(benchmark::kMillisecond)->Iterations(3);

// The 110k loans of the migration (one per mapping), each returned, with its issue, a renewal and
// its return written by the migration (each its own root, as the migration writes them); inserted
// once into the copy.
void loanHistory() {
    static const bool inserted = [] {
        RemapStore::instance().store->withConnection([](sqlite::Connection& db) {
            sqlite::Transaction transaction(db);
            db.execute(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 110000) "
                "INSERT INTO circulation_transactions (id, tenant_id, library_id, copy_id, library_catalog_id, member_id, "
                "transaction_type, status, opened_at, due_at, closed_at, created_at, updated_at) SELECT 'loan-' || i, ?, 'L1', "
                "'cp-' || (i % 100000 + 1), 'lc-' || ((i % 100000 + 1) % 50000 + 1), 'm-' || (i % 20000 + 1), 'issue', "
                "'returned', '2025-01-01T10:00:00.000Z', '2025-01-20', '2025-01-25T10:00:00.000Z', 'x', 'x' FROM n",
                {kTenant});
            db.execute(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 110000), "
                "kinds(kind, at, before, after) AS (VALUES ('issue', '2025-01-01T10:00:00.000Z', NULL, '2025-01-15'), "
                "('renew', '2025-01-10T10:00:00.000Z', '2025-01-15', '2025-01-20'), "
                "('return', '2025-01-25T10:00:00.000Z', '2025-01-20', NULL)) "
                "INSERT INTO circulation_events (id, event_uuid, tenant_id, library_id, transaction_id, root_transaction_id, "
                "copy_id, library_catalog_id, member_id, event_type, occurred_at, due_before, due_after, source, legacy_event_key) "
                "SELECT t.id || '-' || kind, t.id || '-' || kind, t.tenant_id, 'L1', t.id, t.id, t.copy_id, t.library_catalog_id, "
                "t.member_id, kind, at, before, after, 'legacy_migration', ? || ':issuedItem:' || substr(t.id, 6) || ':' || kind "
                "FROM n JOIN circulation_transactions t ON t.id = 'loan-' || n.i CROSS JOIN kinds",
                {kFingerprint});
            transaction.commit();
        });
        return true;
    }();
    (void)inserted;
}

// A ready run proposing a new opening time for the 1,000 loans from `first` on: each carries its
// issue event along.
std::string loanRun(const std::string& key, int first, const std::string& openedAt) {
    loanHistory();
    auto& remap = RemapStore::instance();
    const std::string run = remap.start(key);
    for (int batch = 0; batch < 4; ++batch) {
        Json records = Json::array();
        for (int i = first + batch * 250; i < first + (batch + 1) * 250; ++i) {
            records.push_back({{"source_table", "issuedItem"},
                               {"source_key", std::to_string(i)},
                               {"target_table", "circulation_transactions"},
                               {"source_values", {{"opened_at", openedAt}}}});
        }
        remap.act("stage", {{"run_id", run}, {"records", records}, {"sequence", batch}, {"final_batch", batch == 3}});
    }
    while (remap.act("analyze", {{"run_id", run}, {"limit", 250}})["run"]["status"] != "ready") {
    }
    return run;
}

// Loans are reviewed with the members.
Json previewAll(const std::string& run) {
    return RemapStore::instance().act(
        "preview", {{"run_id", run}, {"selection", "all_matching"}, {"excluded_ids", Json::array()}, {"entity", "member"}});
}

// Goal: a preview of 1,000 loan corrections, with the loan history they carry, in at most 2 s.
void BM_RemapPreviewWithHistory(benchmark::State& state) {
    const std::string run = loanRun("preview-bench", 1, "2025-01-01T09:00:00.000Z");
    for (auto _ : state) {
        const Json preview = previewAll(run);
        if (preview["total"] != 2000) state.SkipWithError("the preview did not carry the issue events");
    }
}
BENCHMARK(BM_RemapPreviewWithHistory)->Unit(benchmark::kMillisecond)->Iterations(5);

// Goal: the apply of such a preview (2,000 changes with audit and baselines) in at most 5 s.
// Each round applies 1,000 other loans.
void BM_RemapApply(benchmark::State& state) {
    auto& remap = RemapStore::instance();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        const std::string run = loanRun("apply-bench-" + std::to_string(round), 1001 + round * 1000, "2025-01-01T08:00:00.000Z");
        const Json preview = previewAll(run);
        state.ResumeTiming();
        const Json result = remap.act("apply", {{"run_id", run},
                                                {"preview_id", preview["preview_id"]},
                                                {"confirmation", preview["confirmation_code"]},
                                                {"request_id", "apply-" + std::to_string(round)}});
        if (result["applied"] != 2000) state.SkipWithError("the apply did not write every change");
    }
}
BENCHMARK(BM_RemapApply)->Unit(benchmark::kMillisecond)->Iterations(3);

// Goal: a report page of 100 in at most 50 ms. Arg: the page of the 2,000 audit rows of an
// applied run (1 the first, 20 the last).
void BM_RemapReportPage(benchmark::State& state) {
    auto& remap = RemapStore::instance();
    static const std::string run = [&] {
        const std::string applied = loanRun("report-bench", 90001, "2025-01-01T07:00:00.000Z");
        const Json preview = previewAll(applied);
        remap.act("apply", {{"run_id", applied},
                            {"preview_id", preview["preview_id"]},
                            {"confirmation", preview["confirmation_code"]},
                            {"request_id", "report-bench"}});
        return applied;
    }();
    for (auto _ : state) {
        benchmark::DoNotOptimize(remap.act("report", {{"run_id", run}, {"page", state.range(0)}, {"per_page", 100}}));
    }
}
BENCHMARK(BM_RemapReportPage)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
