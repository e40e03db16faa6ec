// The two pieces of derived collection data that a large publication or bulk import writes last,
// timed alone on a kept store of 100k holdings and 150k copies: the bulk refresh of the copy
// summaries and copy search rows, and the rebuild of the holdings' search text (its trigram index
// fill and merge). Each at the size of a whole library (100k holdings, as a publication writes
// them: no rows yet) and of one import chunk (2,000 holdings whose rows are in place). Every run
// is rolled back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_store.h"
#include "core/database/sqlite/modules/collection_items/bulk_refresh.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"

namespace {

using shelvora::collection::Json;
using shelvora::sqlite::Connection;

constexpr int kHoldings = 100000;
constexpr int kCopies = 150000;

std::string series(int count) {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) + ") ";
}

// Four libraries; Bengali and Arabic titles among the Latin ones; a twentieth periodicals, a
// hundredth holdings deleted; copies of mixed status with identifiers, shelves, restrictions and
// metadata, some deleted, a tenth on loan; a holding in 7 without copies.
void seedLibrary(Connection& db) {
    const shelvora::collection::HoldingSearchTextDeferral searchText(db);
    db.execute(series(kHoldings) +
               "INSERT INTO catalogs (id, catalog_uuid, primary_title, subtitle, publisher_name, published_year, "
               "isbn_13, subjects_json, created_at, updated_at) SELECT 'cat-' || i, 'cat-' || i, CASE i % 50 "
               "WHEN 0 THEN 'বাংলা সাহিত্য ' || i WHEN 1 THEN 'تاريخ المكتبات ' || i ELSE 'Title ' || i END, "
               "CASE WHEN i % 3 = 0 THEN 'Part ' || (i % 7) END, 'Publisher ' || (i % 300), 1990 + i % 30, "
               "CASE WHEN i % 2 = 0 THEN printf('978%010d', i) END, '[\"Fiction\",\"Topic ' || (i % 40) || '\"]', "
               "'2026-01-01', '2026-01-01' FROM n");
    db.execute(
        "INSERT INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, created_at, updated_at) "
        "SELECT 'tc-' || id, 'tc-' || id, 'local-organization', id, '2026-01-01', '2026-01-01' FROM catalogs");
    db.execute(
        "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, tenant_catalog_id, "
        "catalog_id, material_type_key, local_metadata_json, deleted_at, created_at, updated_at) SELECT 'lc-' || id, "
        "'lc-' || id, 'local-organization', 'L' || (rowid % 4), 'tc-' || id, id, CASE WHEN rowid % 20 = 0 THEN "
        "'journal' ELSE 'book' END, CASE WHEN rowid % 10 = 0 THEN json_object('dataFields', json_object('basic', "
        "json_object('author', 'Local author ' || rowid))) END, CASE WHEN rowid % 100 = 0 THEN '2026-02-01' END, "
        "'2026-01-01', '2026-01-01' FROM catalogs");
    db.execute(
        "INSERT INTO catalog_contributors (id, catalog_id, name, role) SELECT 'cc-' || id, id, 'Author ' || "
        "(rowid % 5000), 'author' FROM catalogs");
    db.execute(series(kCopies) +
               "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, "
               "barcode, shelf_location, status, copy_metadata_json, deleted_at, created_at, updated_at) "
               "SELECT 'cp-' || i, 'cp-' || i, 'local-organization', 'L' || ((i % " + std::to_string(kHoldings) +
               " + 1) % 4), 'lc-cat-' || (i % " + std::to_string(kHoldings) + " + 1), 'ACC ' || i, CASE WHEN i % 2 = 0 "
               "THEN 'BC' || i END, 'Shelf ' || (i % 40), CASE i % 6 WHEN 0 THEN 'Available' WHEN 1 THEN 'available' "
               "WHEN 2 THEN 'Lost' WHEN 3 THEN ' Damaged' WHEN 4 THEN 'withdrawn' ELSE 'Under repair' END, "
               "json_object('donor', 'Donor ' || (i % 50), 'issueDate', '2026-0' || (i % 3 + 1) || '-01', "
               "'lendingRestriction', CASE WHEN i % 11 = 0 THEN 'Reference Only' ELSE 'No Restriction' END), "
               "CASE WHEN i % 53 = 0 THEN '2026-02-01' END, '2026-01-01', '2026-01-01' FROM n WHERE i % " +
               std::to_string(kHoldings) + " + 1 <> 7");
    db.execute(
        "INSERT INTO copy_identifiers (id, copy_id, copy_uuid, tenant_id, library_id, library_catalog_id, "
        "identifier_type, value, normalized_value, current_lookup_key, is_current, assigned_at, created_at, "
        "updated_at) SELECT id || ':a', id, copy_uuid, tenant_id, library_id, library_catalog_id, 'accession', "
        "accession_number, UPPER(accession_number), library_id || ':' || UPPER(accession_number), 1, '2026-01-01', "
        "'2026-01-01', '2026-01-01' FROM copies WHERE deleted_at IS NULL");
    db.execute(
        "INSERT INTO circulation_transactions (id, tenant_id, library_id, copy_id, library_catalog_id, "
        "transaction_type, status, active_copy_lookup_key) SELECT 'loan-' || id, tenant_id, library_id, id, "
        "library_catalog_id, 'issue', 'issued', tenant_id || ':' || library_id || ':' || id FROM copies "
        "WHERE rowid % 10 = 0");
    std::vector<std::string> ids;
    for (const auto& row : db.query("SELECT id FROM library_catalogs ORDER BY rowid")) ids.push_back(row["id"].get<std::string>());
    shelvora::collection::refreshLegacyMigrationCollectionDerivedData(db, ids);
}

const std::filesystem::path& pristine() {
    static const auto file = shelvora::bench::pristineBenchStore("shelvora-derived-refresh-100k-v1.sqlite", seedLibrary);
    return file;
}

// The holdings a run refreshes: all of them, or `count` spread over the libraries.
std::vector<std::string> holdingIds(Connection& db, int count) {
    std::vector<std::string> ids;
    const int step = std::max(1, kHoldings / count);
    for (const auto& row : db.query("SELECT id FROM library_catalogs WHERE rowid % ? = 0 ORDER BY rowid LIMIT ?",
                                    {step, count})) {
        ids.push_back(row["id"].get<std::string>());
    }
    return ids;
}

// Publication writes the rows of holdings that have none: a whole-library run starts without them.
void deleteDerivedRows(Connection& db) {
    db.execute("DELETE FROM library_catalog_copy_summary");
    db.execute("DELETE FROM copy_search_index");
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration in a transaction of its own, rolled back: `run` works on the run's holdings and
// answers the seconds of its timed part.
template <typename Run>
void rolledBackRuns(benchmark::State& state, Run run) {
    shelvora::bench::BenchStoreCopy copy(pristine());
    const int count = static_cast<int>(state.range(0));
    copy.store->withConnection([&](Connection& db) {
        const auto ids = holdingIds(db, count);
        for (auto _ : state) {
            shelvora::sqlite::Transaction transaction(db);
            state.SetIterationTime(run(db, ids, count >= kHoldings));
        }
        state.counters["holdings"] = static_cast<double>(ids.size());
    });
}

// The copy summaries and copy search rows alone: the holdings' search text waits behind an
// enclosing deferral, which the rollback ends.
void BM_DerivedRefresh(benchmark::State& state) {
    rolledBackRuns(state, [](Connection& db, const std::vector<std::string>& ids, bool wholeLibrary) {
        db.execute("INSERT INTO holding_search_deferral (id) VALUES (1)");
        if (wholeLibrary) deleteDerivedRows(db);
        const auto start = std::chrono::steady_clock::now();
        shelvora::collection::refreshLegacyMigrationCollectionDerivedData(db, ids);
        return secondsSince(start);
    });
}
BENCHMARK(BM_DerivedRefresh)->Arg(100000)->Arg(2000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Empties the holdings' search text and its index without the per-row delete trigger: the state
// a publication into a new library meets.
void clearHoldingSearchText(Connection& db) {
    const auto trigger = db.queryValue("SELECT sql FROM sqlite_master WHERE name = 'holding_search_fts_delete'");
    db.execute("DROP TRIGGER holding_search_fts_delete");
    db.execute("DELETE FROM holding_search_text");
    db.execute("INSERT INTO holding_search_fts (holding_search_fts) VALUES ('delete-all')");
    db.execute(trigger->toJson().get<std::string>());
}

// The holdings' search text of `count` holdings noted by a bulk write: a whole library (a fill
// into an empty index, then its merge) or one import chunk (a rewrite inside the full index).
void BM_HoldingSearchTextRebuild(benchmark::State& state) {
    rolledBackRuns(state, [&](Connection& db, const std::vector<std::string>& ids, bool wholeLibrary) {
        if (wholeLibrary) clearHoldingSearchText(db);
        shelvora::collection::HoldingSearchTextDeferral searchText(db);
        shelvora::sqlite::Statement note(db, "INSERT INTO holding_search_pending (library_catalog_id) VALUES (?)");
        for (const auto& id : ids) {
            note.reset();
            note.bind({id});
            while (note.step()) {
            }
        }
        const auto start = std::chrono::steady_clock::now();
        searchText.finish();
        const double seconds = secondsSince(start);
        state.counters["indexRows"] = static_cast<double>(
            db.queryValue("SELECT COUNT(*) FROM holding_search_fts_data")->toJson().get<long long>());
        return seconds;
    });
}
BENCHMARK(BM_HoldingSearchTextRebuild)->Arg(100000)->Arg(2000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
