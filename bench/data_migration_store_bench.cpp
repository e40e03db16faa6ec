// The transfer store at library size: one library of 1M copies (50k titles of 20 copies) and
// 200k members with their sign-ins and search text, built once and kept in the temporary folder
// ("shelvora-data-transfer-v1.sqlite", about 1 GB); each run works on a copy, written out to the
// disk before any timing, shared by the benchmarks below, which only add rows of their own runs.
// Goals: a 500-row export chunk of "copies" at most 60 ms at any depth; applying 500 new copies
// at most 400 ms and its replay at most 20 ms; the member search rebuild of a run that moved all
// 200k members at most 30 s, keeping a desk's read waiting no more than about 100 ms (the counter
// "longest_desk_wait_ms"); the validation of a run at most 10 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_store.h"
#include "library_startup_fixture.h"
#include "core/database/sqlite/modules/data_migration/migration_values.h"
#include "core/database/sqlite/modules/data_migration_module.h"
#include "core/services/security_service.h"

namespace {

namespace fs = std::filesystem;
using namespace shelvora;
using namespace bench::startup;
using Json = nlohmann::ordered_json;

constexpr const char* kActor = "bench-transfer-admin";

// The store of this run, signed in as an administrator of its organization, with the transfer
// tables made.
fs::path pristine() {
    static const fs::path file = bench::pristineBenchStore("shelvora-data-transfer-v1.sqlite", seedStartupLibrary, kActor);
    return file;
}

struct TransferStore {
    bench::BenchStoreCopy copy;
    std::unique_ptr<SqliteDatabase>& store = copy.store;

    TransferStore() : copy(pristineWithKeys(), kActor) {
        store->setCurrentActorContext(true, {}, std::string(kActor), std::nullopt, std::string(kTenant));
        migration().getDataMigrationHistory(kTenant);
        copy.flushToDisk();
    }
    static fs::path pristineWithKeys() {
        SecurityService::configureKeys({[] { return std::string("bench-transfer-salt"); },
                                        [] { return std::string("0123456789abcdef0123456789ABCDEF"); }});
        return pristine();
    }
    static TransferStore& instance() {
        static TransferStore shared;
        return shared;
    }

    DataMigrationModule& migration() { return store->dataMigration(); }

    std::string saveRun(const std::string& job) {
        return migration()
            .saveDataMigrationRun({{"remoteJobId", job},
                                   {"tenantId", kTenant},
                                   {"direction", "cloud_to_standalone"},
                                   {"protocolVersion", "1"},
                                   {"sourceInstanceId", "cloud"},
                                   {"categories", Json::array({"members", "collection"})}})["id"]
            .get<std::string>();
    }
    Json apply(const std::string& run, const std::string& table, const Json& records, long long sequence) {
        return migration().applyDataMigrationChunk(data_migration::recordsChecksum(records), {{"peer-lib", kLibrary}},
                                                   records, run, sequence, table, kTenant, Json::object());
    }
    // The first `count` rows of the table as the export sends them.
    Json exported(const std::string& table, int count) {
        return migration().readDataMigrationChunk(table, kTenant, {}, std::nullopt, count)["records"];
    }
};

// A second library of the organization, of 3,000 copies whose ids fall among the large library's
// ("k<n>-s"), so that its pages are not found by reading the copies in the cursor's order from the
// start. Added once, by the export chunk's cases that scope to a library.
constexpr const char* kSmallLibrary = "LS-small";
constexpr int kSmallLibraryCopies = 3000;
void addSmallLibrary(TransferStore& transfer) {
    static bool added = false;
    if (added) return;
    added = true;
    transfer.store->withConnection([&](sqlite::Connection& db) {
        sqlite::Transaction transaction(db);
        db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES (?, ?, 'Small', 'x')",
                   {std::string(kSmallLibrary), std::string(kTenant)});
        db.execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1) "
                   "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, "
                   "barcode, status, copy_metadata_json, created_at, updated_at) "
                   "SELECT 'k' || (i * 333) || '-s', 'ku' || (i * 333) || '-s', ?2, ?3, 'h' || (i % 50000 + 1), "
                   "printf('SACC%07d', i), printf('SBC%07d', i), 'Available', '{}', '2026-01-01', '2026-01-01' FROM n",
                   {sqlite::Value(static_cast<std::int64_t>(kSmallLibraryCopies)), std::string(kTenant),
                    std::string(kSmallLibrary)});
        transaction.commit();
    });
    transfer.copy.flushToDisk();
}

// Arg: the organization's copies: 0 the first chunk, 1 the chunk after the middle, 2 the last;
// the small library's (a few thousand copies beside the 1M of the large one): 3 its first chunk,
// 4 the chunk after the middle; 5 the large library's first chunk, scoped to it.
void BM_TransferExportCopiesChunk(benchmark::State& state) {
    TransferStore& transfer = TransferStore::instance();
    struct Case {
        const char* library;
        const char* cursor;
    };
    const Case cases[] = {{"", ""}, {"", "k5"}, {"", "k999"}, {kSmallLibrary, ""}, {kSmallLibrary, "k5"}, {kLibrary, ""}};
    const Case& chosen = cases[state.range(0)];
    const std::string cursor = chosen.cursor;
    std::vector<std::string> libraries;
    if (*chosen.library) {
        addSmallLibrary(transfer);
        libraries.emplace_back(chosen.library);
    }
    long long records = 0;
    for (auto _ : state) {
        const Json chunk = transfer.migration().readDataMigrationChunk(
            "copies", kTenant, libraries, cursor.empty() ? std::nullopt : std::optional<std::string>(cursor), 500);
        records = static_cast<long long>(chunk["records"].size());
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_TransferExportCopiesChunk)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(20);

// One run per iteration: ten catalogue records of a peer with their library rows (not timed),
// then 500 new copies of them (Arg 0) or the same chunk sent again (Arg 1).
void BM_TransferApplyCopies(benchmark::State& state) {
    TransferStore& transfer = TransferStore::instance();
    const bool replay = state.range(0) == 1;
    const Json holdings = transfer.exported("library_catalogs", 10);
    const Json copies = transfer.exported("copies", 500);
    if (holdings.empty() || copies.empty()) {
        state.SkipWithError("the store has no rows to send");
        return;
    }
    static long long round = 0;  // fresh peer ids for every run of every argument
    long long created = 0;
    bool idempotent = false;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string peer = "peer" + std::to_string(round++) + "-";
        const std::string run = transfer.saveRun("bench-job-" + peer);
        Json peerCatalogs = Json::array();
        Json peerHoldings = Json::array();
        for (std::size_t i = 0; i < holdings.size(); ++i) {
            // The shared records reach a peer through its holdings: made up here from the title.
            peerCatalogs.push_back({{"id", peer + "r" + std::to_string(i)},
                                    {"catalog_uuid", peer + "r" + std::to_string(i)},
                                    {"primary_title", "Peer title " + std::to_string(i)},
                                    {"created_at", "2026-01-01"},
                                    {"updated_at", "2026-01-01"}});
            Json holding = holdings[i];
            holding["id"] = peer + "h" + std::to_string(i);
            holding["library_catalog_uuid"] = peer + "h" + std::to_string(i);
            holding["catalog_id"] = peer + "r" + std::to_string(i);
            holding["library_id"] = "peer-lib";
            peerHoldings.push_back(std::move(holding));
        }
        transfer.apply(run, "catalogs", peerCatalogs, 0);
        transfer.apply(run, "library_catalogs", peerHoldings, 0);
        Json peerCopies = Json::array();
        for (std::size_t i = 0; i < copies.size(); ++i) {
            Json copy = copies[i];
            copy["id"] = peer + "k" + std::to_string(i);
            copy["copy_uuid"] = peer + "ku" + std::to_string(i);
            copy["accession_number"] = peer + "ACC" + std::to_string(i);
            copy["barcode"] = peer + "BC" + std::to_string(i);
            copy["library_catalog_id"] = peer + "h" + std::to_string(i % holdings.size());
            copy["library_id"] = "peer-lib";
            peerCopies.push_back(std::move(copy));
        }
        if (replay) transfer.apply(run, "copies", peerCopies, 0);
        state.ResumeTiming();
        const Json result = transfer.apply(run, "copies", peerCopies, 0);
        state.PauseTiming();
        created = result["created"].get<long long>();
        idempotent = result["idempotent"] == true;
        state.ResumeTiming();
    }
    if (!replay && created != 500) state.SkipWithError("the copies were not all created");
    if (replay && !idempotent) state.SkipWithError("the replay was not recognised");
    state.counters["created"] = static_cast<double>(created);
}
BENCHMARK(BM_TransferApplyCopies)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// A run that brought all 200k members (their mappings written directly), rebuilt once. Arg 0: the
// seeded texts, which the rebuild writes anew (the seed's text keeps the double blanks of its
// missing type; a rebuilt text never has two blanks in a row); Arg 1: the same run again, over the
// texts it wrote, which it only reads.
void BM_TransferRebuildMemberSearch(benchmark::State& state) {
    TransferStore& transfer = TransferStore::instance();
    static std::string run;
    if (run.empty()) {
        run = transfer.saveRun("bench-rebuild");
        transfer.store->withConnection([&](sqlite::Connection& db) {
            sqlite::Transaction transaction(db);
            db.execute("INSERT INTO data_migration_mappings (id, migration_run_id, table_name, source_key_hash, "
                       "destination_id, payload_checksum, resolution, created_at, updated_at) SELECT 'map-' || id, ?, "
                       "'members', 'hash-' || id, id, 'x', 'created', 'x', 'x' FROM members WHERE tenant_id = ?",
                       {run, std::string(kTenant)});
            transaction.commit();
        });
    }
    const bool current = state.range(0) == 1;
    const auto staleTexts = [&] {
        long long stale = 0;
        transfer.store->withConnection([&](sqlite::Connection& db) {
            stale = db.queryOne("SELECT (SELECT COUNT(*) FROM members WHERE tenant_id = ? AND instr(search_index, "
                                "'  ') > 0) + (SELECT COUNT(*) FROM member_search_fts WHERE tenant_id = ? AND "
                                "instr(content, '  ') > 0) AS n",
                                {std::string(kTenant), std::string(kTenant)})
                        ->at("n")
                        .get<long long>();
        });
        return stale;
    };
    // The current texts come from a first rebuild, when the stale run did not come first.
    if (current && staleTexts() > 0) transfer.migration().rebuildDataMigrationDerivedData(run, kTenant);
    state.counters["stale_texts_before"] = static_cast<double>(staleTexts());
    // What the setup wrote goes to the disk first (as the copy did): otherwise the rebuild's first
    // checkpoint, which syncs the database, also writes it, with the store held.
    transfer.copy.flushToDisk();
    long long rebuilt = 0;
    double longestWait = 0;
    double longestAt = 0;
    std::vector<double> waits;
    std::vector<double> writeWaits;
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        // A desk's read of a member every few milliseconds meanwhile: its longest wait is how long
        // the rebuild kept the desk from the store's rows at once.
        std::atomic<bool> done{false};
        std::thread desk([&] {
            for (std::int64_t n = 0; !done; ++n) {
                const auto asked = std::chrono::steady_clock::now();
                transfer.store->withConnection([&](sqlite::Connection& db) {
                    benchmark::DoNotOptimize(
                        db.queryValue("SELECT full_name FROM members WHERE rowid = ?", {n * 7919 % 200000 + 1}));
                });
                const double waited =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
                waits.push_back(waited);
                if (waited > longestWait) {
                    longestWait = waited;
                    longestAt = std::chrono::duration<double>(asked - began).count();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        });
        // And a desk's short write (of a row the rebuild does not read) every quarter of a second.
        std::thread deskWrites([&] {
            while (!done) {
                const auto asked = std::chrono::steady_clock::now();
                transfer.store->executeTransaction([](sqlite::Connection& db) {
                    db.execute("UPDATE libraries SET name = name WHERE id = ?", {std::string(kLibrary)});
                });
                writeWaits.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        });
        rebuilt = transfer.migration().rebuildDataMigrationDerivedData(run, kTenant)["membersSearchIndex"].get<long long>();
        done = true;
        desk.join();
        deskWrites.join();
    }
    state.counters["members"] = static_cast<double>(rebuilt);
    state.counters["longest_desk_wait_ms"] = longestWait;
    state.counters["longest_wait_at_s"] = longestAt;
    // How the desk's waits spread: the reads over each bound, and the 99th percentile.
    const auto over = [&](double bound) {
        return static_cast<double>(std::count_if(waits.begin(), waits.end(), [&](double w) { return w > bound; }));
    };
    state.counters["desk_reads"] = static_cast<double>(waits.size());
    state.counters["desk_reads_over_50ms"] = over(50);
    state.counters["desk_reads_over_100ms"] = over(100);
    state.counters["desk_reads_over_200ms"] = over(200);
    state.counters["desk_reads_over_500ms"] = over(500);
    if (!waits.empty()) {
        std::sort(waits.begin(), waits.end());
        state.counters["desk_wait_p99_ms"] = waits[waits.size() * 99 / 100];
    }
    // How long the desk's writes took, their wait for the store and the rebuild's writes included.
    state.counters["desk_writes"] = static_cast<double>(writeWaits.size());
    if (!writeWaits.empty()) {
        std::sort(writeWaits.begin(), writeWaits.end());
        state.counters["desk_write_median_ms"] = writeWaits[writeWaits.size() / 2];
        state.counters["longest_desk_write_ms"] = writeWaits.back();
    }
    state.counters["stale_texts_after"] = static_cast<double>(staleTexts());
}
BENCHMARK(BM_TransferRebuildMemberSearch)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_TransferValidation(benchmark::State& state) {
    TransferStore& transfer = TransferStore::instance();
    const std::string run = transfer.saveRun("bench-validation");
    bool passed = false;
    for (auto _ : state) passed = transfer.migration().validateDataMigrationResult(run, kTenant)["passed"] == true;
    state.counters["passed"] = passed ? 1 : 0;
}
BENCHMARK(BM_TransferValidation)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
