#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "bench_store.h"
#include "core/database/sqlite/modules/data_quality/quality_findings.h"
#include "core/database/sqlite/modules/data_quality_module.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/unflushed_run.h"

// The data-quality review at library scale: one library with 200k members, 300k catalogue records
// (one in three without a cover, titles shared by pairs) and 1M copies.
namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kTenant = "local-organization";

std::filesystem::path pristineStore() {
    return bench::pristineBenchStore("shelvora-data-quality-v3.sqlite", [](sqlite::Connection& db) {
        db.execute("INSERT INTO libraries (id, tenant_id, name) VALUES ('L1', ?, 'Main')", {kTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
            "INSERT INTO catalogs (id, catalog_uuid, primary_title, publisher_name, cover_url, created_at, updated_at) "
            "SELECT 'cat-' || printf('%07d', i), 'cat-' || i, 'Title ' || (i / 2), 'Press ' || (i % 500), "
            "CASE WHEN i % 3 = 0 THEN NULL ELSE 'c.jpg' END, 'x', 'x' FROM n");
        db.execute(
            "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, material_type_key, "
            "created_at, updated_at) SELECT 'lc-' || substr(id, 5), 'lc-' || id, ?, 'L1', id, 'book', 'x', 'x' FROM catalogs",
            {kTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
            "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, status, "
            "created_at, updated_at) SELECT 'cp-' || printf('%07d', i), 'cp-' || i, ?, 'L1', "
            "'lc-' || printf('%07d', i % 300000 + 1), 'ACC-' || i, 'available', 'x', 'x' FROM n",
            {kTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
            "INSERT INTO members (id, tenant_id, user_id, membership_plan_id, member_type_id, full_name, email, library_card_number, status, "
            "created_at, updated_at) SELECT 'm-' || printf('%07d', i), ?, 'u-' || i, 'mp', 'mt', 'Member ' || (i % 150000), "
            "'member' || i || '@example.org', 'C-' || (i % 190000), 'active', 'x', 'x' FROM n",
            {kTenant});
        db.execute(
            "INSERT INTO member_libraries (id, tenant_id, member_id, library_id) "
            "SELECT 'ml-' || rowid, tenant_id, id, 'L1' FROM members");
        // A library in use has its member tables' indexes (from the members' pages) and the review's
        // indexes and tally (from its upgrade): without them every run's first start would build
        // them over the whole library.
        members::ensureMemberTables(db);
        data_quality::ensureQualityReviewTables(db);
    });
}

Json fullAccess() {
    return {{"memberLibraryIds", {"L1"}},
            {"collectionLibraryIds", {"L1"}},
            {"memberEditLibraryIds", {"L1"}},
            {"catalogEditLibraryIds", {"L1"}}};
}

struct QualityStore : bench::BenchStoreCopy {
    QualityStore() : BenchStoreCopy(pristineStore()) {
        store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string(kTenant));
    }
    static QualityStore& instance() {
        static QualityStore quality;
        return quality;
    }
    DataQualityModule& module() { return store->dataQuality(); }
    std::string start() { return module().startDataQualityScan(kTenant, fullAccess())["scan"]["id"].get<std::string>(); }
    Json process(const std::string& id) { return module().processDataQualityScan(kTenant, id, fullAccess())["scan"]; }
    // Puts the scan at a point of a phase.
    void place(const std::string& id, const std::string& phase, const std::string& cursor) {
        store->withConnection([&](sqlite::Connection& db) {
            db.execute("UPDATE data_quality_scans SET status = 'running', phase = ?, cursor = ? WHERE id = ?",
                       {phase, cursor.empty() ? sqlite::Value() : sqlite::Value(cursor), id});
        });
    }
};

// Goal: at most 1 s (three counts over the library). Each start is timed on its own; the first
// one of a run is also the review's first call on the opened store.
void BM_DataQualityStart(benchmark::State& state) {
    auto& quality = QualityStore::instance();
    for (auto _ : state) benchmark::DoNotOptimize(quality.start());
}
BENCHMARK(BM_DataQualityStart)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(4);

// Goal: every batch at most 30 ms, a batch at the end of a phase no slower than twice one at its
// start. Arg 0: phase (members, catalog, copies); Arg 1: where in the phase (0 start, 1 end).
void BM_DataQualityBatch(benchmark::State& state) {
    static const char* kPhases[] = {"members", "catalog", "copies"};
    static const char* kEnds[] = {"m-0199800", "lc-0299800", "cp-0999800"};
    auto& quality = QualityStore::instance();
    static const std::string id = quality.start();
    const std::string phase = kPhases[state.range(0)];
    const std::string cursor = state.range(1) ? kEnds[state.range(0)] : "";
    for (auto _ : state) {
        state.PauseTiming();
        quality.place(id, phase, cursor);
        state.ResumeTiming();
        benchmark::DoNotOptimize(quality.process(id));
    }
}
BENCHMARK(BM_DataQualityBatch)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(20);

// A scan that walked every member and 60k catalogue records, for the page reads.
const std::string& walkedScan() {
    static const std::string id = [] {
        auto& quality = QualityStore::instance();
        const std::string scan = quality.start();
        for (int i = 0; i < 2600; ++i) quality.process(scan);
        return scan;
    }();
    return id;
}

// Goal: at most 50 ms. Arg: 0 all checks, 1 duplicate members (a million single-record findings
// to skip), 2 missing covers.
void BM_DataQualityFindingsPage(benchmark::State& state) {
    static const std::optional<std::string> kCategories[] = {std::nullopt, std::string("duplicate_members"),
                                                             std::string("missing_covers")};
    auto& quality = QualityStore::instance();
    const std::string& id = walkedScan();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            quality.module().getDataQualityFindings(kTenant, id, fullAccess(), kCategories[state.range(0)], 40));
    }
}
BENCHMARK(BM_DataQualityFindingsPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Goal: at most 30 ms.
void BM_DataQualityEntityPage(benchmark::State& state) {
    auto& quality = QualityStore::instance();
    const std::string& id = walkedScan();
    const auto first = quality.module().getDataQualityFindings(kTenant, id, fullAccess(), std::string("duplicate_members"), 1);
    const std::string finding = first["items"][0]["id"].get<std::string>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(quality.module().getDataQualityFindingEntities(kTenant, id, finding, fullAccess(), 1));
    }
}
BENCHMARK(BM_DataQualityEntityPage)->Unit(benchmark::kMillisecond);

// An earlier scan of the review: 600k visible findings holding 1M entries, as a full scan of the
// library above leaves them, in a store of its own so that its seeding is kept too. Keys and
// variants are 64 hexadecimal digits, as the rules' SHA-256 hashes are: their order has nothing to
// do with the findings' ids, as in a real scan.
std::filesystem::path pristineRemovalStore() {
    return bench::pristineBenchStore("shelvora-data-quality-removal-v4.sqlite", [](sqlite::Connection& db) {
        data_quality::ensureQualityReviewTables(db);
        db.execute("INSERT INTO data_quality_scans (id, tenant_id, actor_id, scope_json, created_at, updated_at) "
                   "VALUES ('old', ?, 'bench-admin', '{}', 'x', 'x')",
                   {kTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600000) "
            "INSERT INTO data_quality_findings (scan_id, category, rule, confidence, severity, record_count, "
            "first_variant_hash, evidence_json) SELECT 'old', 'missing_covers', 'missing_cover', 'confirmed', "
            "'warning', 1, lower(hex(randomblob(32))), '{}' FROM n");
        db.execute(
            "INSERT INTO data_quality_finding_keys (scan_id, category, rule, key_hash, finding_id) "
            "SELECT scan_id, category, rule, lower(hex(randomblob(32))) AS key_hash, id FROM data_quality_findings "
            "ORDER BY key_hash");
        db.execute(
            "INSERT INTO data_quality_visible_findings (scan_id, category, finding_id) "
            "SELECT scan_id, category, id FROM data_quality_findings WHERE scan_id = 'old'");
        db.execute("INSERT INTO data_quality_scan_counts (scan_id, category, total, confirmed) "
                   "VALUES ('old', 'missing_covers', 600000, 600000)");
        // Each finding's id is the first one plus its place; 400k findings hold two entries, staged
        // in two passes over the findings, as their records are numbered.
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
            "INSERT INTO data_quality_entries (id, finding_id, entity_key, entity_json) "
            "SELECT n.i / 600000 + 1, (SELECT MIN(id) FROM data_quality_findings) + n.i % 600000, 'e' || n.i, "
            "'{\"type\":\"catalog\"}' FROM n");
    });
}

// Goal: an earlier scan of 1M entries (600k findings) removed in at most 10 s, no single
// transaction holding the store above 200 ms (reported as the counter "longest_ms", and
// "transactions"; "longest_call_ms" is the longest step with its wait for the log's copy, and
// "checkpoint_ms" the last copy, without the store's lock). Its steps commit as a new scan's
// start commits them, without waiting for the disk. The
// statements' share is "statements_ms" (the longest step's "longest_statements_ms"); the rest is
// the commits, checkpoints included. "keys_ms"
// is the time of the steps that take the keys, commits included.
void BM_DataQualityRemoveEarlierScan(benchmark::State& state) {
    bench::BenchStoreCopy removal(pristineRemovalStore());
    // A start makes the review's tables ready before it removes the earlier scans.
    removal.store->withConnection([](sqlite::Connection& db) { data_quality::ensureQualityReviewTables(db); });
    removal.flushToDisk();
    double longest = 0;
    double longestStep = 0;
    double longestCall = 0;
    double longestStatements = 0;
    double checkpoint = 0;
    double statements = 0;
    double keys = 0;
    int transactions = 0;
    const auto since = [](std::chrono::steady_clock::time_point begin) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    };
    for (auto _ : state) {
        sqlite::UnflushedRun run(*removal.store);
        data_quality::removeQualityScan(
            [&](const std::function<void(sqlite::Connection&)>& step) {
                const bool keyStep = removal.store->withConnection([](sqlite::Connection& db) {
                    return db.queryValue("SELECT 1 FROM data_quality_finding_keys WHERE scan_id = 'old' LIMIT 1")
                        .has_value();
                });
                const auto begin = std::chrono::steady_clock::now();
                const auto held = run.transaction([&](sqlite::Connection& db) {
                    const auto inside = std::chrono::steady_clock::now();
                    step(db);
                    const double work = since(inside);
                    statements += work;
                    longestStatements = std::max(longestStatements, work);
                });
                // The store is held for the commit alone; a wait for the log's copy comes before it.
                const double took = std::chrono::duration<double, std::milli>(held).count();
                longest = std::max(longest, took);
                longestStep = std::max(longestStep, took);
                longestCall = std::max(longestCall, since(begin));
                if (keyStep) keys += took;
                ++transactions;
            },
            "old", DataQualityModule::kRemovalRowsPerTransaction);
        // The removal's end copies the whole log and makes it durable, without the store's lock.
        const auto begin = std::chrono::steady_clock::now();
        run.finish();
        checkpoint = since(begin);
    }
    const auto left = removal.store->withConnection([](sqlite::Connection& db) {
        return db.queryValue("SELECT (SELECT COUNT(*) FROM data_quality_entries) + (SELECT COUNT(*) FROM "
                             "data_quality_findings) + (SELECT COUNT(*) FROM data_quality_finding_keys) + (SELECT "
                             "COUNT(*) FROM data_quality_visible_findings) + (SELECT COUNT(*) FROM data_quality_scans)");
    });
    if (!left || std::get<std::int64_t>(left->storage()) != 0) state.SkipWithError("rows of the scan are left");
    state.counters["longest_ms"] = longest;
    state.counters["longest_step_ms"] = longestStep;
    state.counters["longest_call_ms"] = longestCall;
    state.counters["checkpoint_ms"] = checkpoint;
    state.counters["statements_ms"] = statements;
    state.counters["longest_statements_ms"] = longestStatements;
    state.counters["keys_ms"] = keys;
    state.counters["transactions"] = transactions;
}
BENCHMARK(BM_DataQualityRemoveEarlierScan)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace shelvora
