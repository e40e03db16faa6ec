// The circulation records views on a large encrypted store: one library of 1M copies (50k titles
// of 20 copies), 200k members, 200k transactions (20k still open) and 2M circulation events.
// Goals: a page of 250 active loans within 100 ms, a records page of 25 with its count (active
// loans, exceptions, a member search, an exact barcode) within 100 ms, and a history page of 100
// events within 400 ms, also deep in the list and with an event-type filter. The store is built once and kept in the
// temporary folder ("shelvora-circulation-records-*.sqlite"); each run reads a copy of it.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_store.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"

namespace {

using shelvora::collection::Json;
using shelvora::sqlite::Connection;

constexpr const char* kRecordsTenant = "org-records";
constexpr const char* kRecordsLibrary = "LR";
constexpr int kRecordsTitles = 50000;
constexpr int kRecordsCopiesPerTitle = 20;
constexpr int kRecordsMembers = 200000;
constexpr int kRecordsTransactions = 200000;
constexpr int kRecordsOpen = 20000;
constexpr int kRecordsEventsPerTransaction = 10;

void seedRecordsStore(Connection& db) {
    db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES (?, ?, 'Records', 'x')",
               {kRecordsLibrary, kRecordsTenant});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) "
        "SELECT 'r' || i, 'r' || i, 'Title ' || i, 'x', 'x' FROM n",
        {kRecordsTitles});
    db.execute(
        "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, material_type_key, "
        "created_at, updated_at) SELECT 'h' || substr(id, 2), 'h' || substr(id, 2), ?1, ?2, id, 'book', 'x', 'x' "
        "FROM catalogs WHERE id LIKE 'r%'",
        {kRecordsTenant, kRecordsLibrary});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1 * ?2) "
        "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, barcode, "
        "status, copy_metadata_json, created_at, updated_at) "
        "SELECT 'k' || i, 'ku' || i, ?3, ?4, 'h' || (i / ?2 + 1), printf('ACC%07d', i), printf('BC%07d', i), "
        "'Available', '{}', '2026-01-01', '2026-01-01' FROM n",
        {kRecordsTitles, kRecordsCopiesPerTitle, kRecordsTenant, kRecordsLibrary});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, status, "
        "created_at, updated_at) SELECT 'm' || i, ?2, 'u' || i, 'type', 'open', 'Member ' || i, 'active', 'x', 'x' "
        "FROM n",
        {kRecordsMembers, kRecordsTenant});
    // Transaction i lends copy i * 5; the first 20k are still open, the rest returned.
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?5) "
        "INSERT INTO circulation_transactions (id, circulation_transaction_uuid, tenant_id, library_id, copy_id, "
        "copy_uuid, library_catalog_id, member_id, transaction_type, status, active_copy_lookup_key, opened_at, due_at, "
        "closed_at, created_at, updated_at) "
        "SELECT 't' || i, 't' || i, ?1, ?2, 'k' || (i * 5), 'ku' || (i * 5), 'h' || ((i * 5) / ?3 + 1), "
        "'m' || (i % ?4 + 1), 'issue', CASE WHEN i < ?6 THEN 'issued' ELSE 'returned' END, "
        "CASE WHEN i < ?6 THEN ?1 || ':' || ?2 || ':k' || (i * 5) END, "
        "strftime('%Y-%m-%dT%H:%M:%S.000Z', '2025-01-01', '+' || (i % 500) || ' days'), "
        "strftime('%Y-%m-%dT%H:%M:%S.000Z', '2025-01-15', '+' || (i % 500) || ' days'), "
        "CASE WHEN i < ?6 THEN NULL ELSE strftime('%Y-%m-%dT%H:%M:%S.000Z', '2025-01-10', '+' || (i % 500) || ' days') END, "
        "'x', 'x' FROM n",
        {kRecordsTenant, kRecordsLibrary, kRecordsCopiesPerTitle, kRecordsMembers, kRecordsTransactions, kRecordsOpen});
    // Ten events a transaction, each a minute after the last.
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?3 * ?4) "
        "INSERT INTO circulation_events (id, event_uuid, tenant_id, library_id, root_transaction_id, transaction_id, "
        "copy_id, copy_uuid, library_catalog_id, member_id, event_type, status, occurred_at, metadata_json, source, "
        "created_at, updated_at) "
        "SELECT 'e' || i, 'e' || i, ?1, ?2, 't' || (i / ?4), 't' || (i / ?4), 'k' || ((i / ?4) * 5), "
        "'ku' || ((i / ?4) * 5), 'h' || (((i / ?4) * 5) / 20 + 1), 'm' || ((i / ?4) % 200000 + 1), "
        "CASE i % ?4 WHEN 0 THEN 'issue' WHEN 9 THEN 'return' ELSE 'renew' END, 'issued', "
        "strftime('%Y-%m-%dT%H:%M:%S.000Z', '2025-01-01', '+' || i || ' minutes'), '{}', 'shelvora', 'x', 'x' FROM n",
        {kRecordsTenant, kRecordsLibrary, kRecordsTransactions, kRecordsEventsPerTransaction});
}

shelvora::bench::BenchStoreCopy& recordsScaleStore() {
    static shelvora::bench::BenchStoreCopy scale(
        shelvora::bench::pristineBenchStore("shelvora-circulation-records-v1.sqlite", seedRecordsStore));
    return scale;
}

void checkPage(benchmark::State& state, const Json& page, std::size_t expected) {
    if (!page.contains("items") || page["items"].size() != expected) state.SkipWithError("unexpected page size");
}

// Page `state.range(0)` of 250 active loans.
void BM_ActiveLoansPageOf250(benchmark::State& state) {
    auto& circulation = recordsScaleStore().store->collectionItems().circulation();
    shelvora::collection::CirculationListQuery query;
    query.libraryId = kRecordsLibrary;
    query.view = "active_loans";
    query.smartList = "all";
    query.limit = 250;
    query.offset = static_cast<int>(state.range(0)) * 250;
    for (auto _ : state) {
        const Json page = circulation.listCirculationManagerRows(kRecordsTenant, query);
        state.PauseTiming();
        checkPage(state, page, 250);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ActiveLoansPageOf250)->Arg(0)->Arg(40)->Iterations(10)->Unit(benchmark::kMillisecond);

// A records page of 25 with its count: 0 active loans, 1 active loans of a member search,
// 2 an exact barcode among all loans, 3 the exceptions, 4 the exceptions with an all-fields search.
void BM_RecordsPageOf25(benchmark::State& state) {
    auto& circulation = recordsScaleStore().store->collectionItems().circulation();
    shelvora::collection::CirculationListQuery query;
    query.libraryId = kRecordsLibrary;
    query.limit = 25;
    std::size_t expected = 25;
    switch (state.range(0)) {
    case 1:
        query.search = "Member 1999";
        query.searchField = "member";
        break;
    case 2:
        query.view = "all";
        query.search = "bc0000005";
        query.searchField = "barcode";
        query.searchMatch = "exact";
        expected = 1;
        break;
    case 3:
        query.view = "exceptions";
        break;
    case 4:
        query.view = "exceptions";
        query.search = "Member 19";
        break;
    default:
        break;
    }
    for (auto _ : state) {
        const Json page = circulation.listCirculationManagerRows(kRecordsTenant, query);
        state.PauseTiming();
        if (!page.contains("items") || page["items"].size() > expected || page["items"].empty()) {
            state.SkipWithError("unexpected page size");
        }
        state.counters["total"] = page.value("total", 0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RecordsPageOf25)->DenseRange(0, 4)->Iterations(10)->Unit(benchmark::kMillisecond);

// Page `state.range(0)` of 100 history events; with range(1) 1 the "return" events only.
void BM_HistoryPageOf100(benchmark::State& state) {
    auto& circulation = recordsScaleStore().store->collectionItems().circulation();
    shelvora::collection::CirculationEventFilters filters;
    filters.libraryId = kRecordsLibrary;
    if (state.range(1) == 1) filters.eventType = "return";
    for (auto _ : state) {
        const Json page = circulation.listCollectionCirculationEvents(kRecordsTenant, filters, 100,
                                                                      static_cast<int>(state.range(0)) * 100, "");
        state.PauseTiming();
        checkPage(state, page, 100);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HistoryPageOf100)->Args({0, 0})->Args({1000, 0})->Args({0, 1})->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
