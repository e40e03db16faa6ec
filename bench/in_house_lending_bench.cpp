// In-house lending at library scale: one library of 1,000,000 copies (50,000 titles of 20 copies,
// every twentieth copy reference only) and 200,000 members, 100 reading-room seats with 20 members
// seated and 500 copies already lent in-house. Goals: from Enter in the member field to its
// results within 300 ms, in the item field within 300 ms (the service's search and the tab's
// matching; the service's item search alone within 60 ms), one assignment within 30 ms and a queue
// of 20 copies assigned within 2 s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_store.h"
#include "member_bench_organization.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/implementations/sqlite/sqlite_reading_room_service.h"
#include "features/reading_room/domain/in_house_lending/in_house_lending_rules.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kTenant = "org-1";
constexpr const char* kLibrary = "lib-1";
constexpr int kInHouseMembers = 200000;
constexpr int kInHouseTitles = 50000;
constexpr int kInHouseCopiesPerTitle = 20;
constexpr int kInHouseLent = 500;

void seedInHouseLendingFixture(shelvora::sqlite::Connection& db) {
    shelvora::bench::seedMemberBenchOrganization(db);
    shelvora::bench::seedBenchMembers(db, kInHouseMembers);
    db.execute(shelvora::bench::benchSeries(kInHouseTitles) +
               "INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) "
               "SELECT 'ir' || i, 'ir' || i, 'Reference Title ' || i, 'x', 'x' FROM n");
    db.execute("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, "
               "material_type_key, created_at, updated_at) SELECT 'ih' || substr(id, 3), 'ih' || substr(id, 3), "
               "'org-1', 'lib-1', id, 'book', 'x', 'x' FROM catalogs WHERE id LIKE 'ir%'");
    db.execute(shelvora::bench::benchSeries(kInHouseTitles * kInHouseCopiesPerTitle) +
               "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, "
               "barcode, shelf_location, status, copy_metadata_json, created_at, updated_at) SELECT 'ic' || i, "
               "'icu' || i, 'org-1', 'lib-1', 'ih' || ((i - 1) / 20 + 1), printf('ACC%07d', i), printf('BC%07d', i), "
               "'Stack ' || (i % 40), 'available', CASE WHEN i % 20 = 0 THEN '{\"lendingRestriction\": "
               "\"Reference Only\"}' ELSE '{}' END, '2026-01-01', '2026-01-01' FROM n");

    db.execute("INSERT INTO reading_rooms (id, tenant_id, library_id, name, opens_at, closes_at, created_at, "
               "updated_at) VALUES ('room-1', 'org-1', 'lib-1', 'Main Hall', '00:00', '23:59', '2025-01-01', "
               "'2025-01-01')");
    db.execute(shelvora::bench::benchSeries(10) +
               "INSERT INTO reading_room_tables (id, tenant_id, library_id, room_id, identifier, display_order, "
               "created_at, updated_at) SELECT 'table-' || i, 'org-1', 'lib-1', 'room-1', 'T' || i, i, '2025-01-01', "
               "'2025-01-01' FROM n");
    db.execute(shelvora::bench::benchSeries(100) +
               "INSERT INTO reading_room_seats (id, tenant_id, library_id, room_id, table_id, identifier, "
               "display_order, created_at, updated_at) SELECT 'seat-' || i, 'org-1', 'lib-1', 'room-1', 'table-' || "
               "((i - 1) / 10 + 1), char(65 + (i - 1) % 10), (i - 1) % 10, '2025-01-01', '2025-01-01' FROM n");
    db.execute(shelvora::bench::benchSeries(20) +
               "INSERT INTO reading_room_sessions (id, tenant_id, library_id, room_id, table_id, seat_id, member_id, "
               "started_at, open_position_key, open_member_key, created_at, updated_at) SELECT 'session-' || i, "
               "'org-1', 'lib-1', 'room-1', 'table-' || ((i * 5 - 1) / 10 + 1), 'seat-' || (i * 5), "
               "printf('m%07d', i), '2025-01-01T08:00:00.000Z', 'org-1:lib-1:seat-' || (i * 5), 'org-1:lib-1:' || "
               "printf('m%07d', i), '2025-01-01', '2025-01-01' FROM n");
    db.execute("INSERT INTO organization_calendar_settings (tenant_id, weekly_holidays_json, created_at, updated_at) "
               "VALUES ('org-1', '[]', '2025-01-01', '2025-01-01')");
}

struct InHouseBenchStore : shelvora::bench::BenchStoreCopy {
    shelvora::SqliteDatabase& store;
    shelvora::SqliteReadingRoomService service;

    InHouseBenchStore()
        : BenchStoreCopy(shelvora::bench::pristineBenchStore("shelvora-in-house-lending-v1.sqlite",
                                                             seedInHouseLendingFixture)),
          store(*BenchStoreCopy::store),
          service(store) {
        store.setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string(kTenant));
        // 500 reference copies already out, lent through the service as the desk does.
        for (int i = 1; i <= kInHouseLent; ++i) {
            char accession[16];
            std::snprintf(accession, sizeof accession, "ACC%07d", i * 20);
            service.assignInHouseLoan(kTenant, kLibrary, "session-" + std::to_string(i % 20 + 1), accession);
        }
    }
};

InHouseBenchStore& inHouseBenchStore() {
    static InHouseBenchStore bench;
    return bench;
}

// A card scanned in the member field: the checked-in members the tab keeps.
void BM_InHouseMemberLookupByCard(benchmark::State& state) {
    auto& bench = inHouseBenchStore();
    // The first member search of a store fills its full-text index once; the desk's are timed after.
    bench.service.searchMembers(kTenant, kLibrary, "LIB000001");
    for (auto _ : state) {
        auto found = bench.service.searchMembers(kTenant, kLibrary, "LIB000007");
        std::size_t inside = 0;
        for (const Json& row : found) inside += row.contains("active_session") && row["active_session"].is_object();
        if (inside != 1) {
            state.SkipWithError("the card's member is seated");
            break;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_InHouseMemberLookupByCard)->Unit(benchmark::kMillisecond);

// An accession number scanned in the item field: the service's rows and the tab's exact match.
void BM_InHouseItemLookupByAccession(benchmark::State& state) {
    auto& bench = inHouseBenchStore();
    const Json preferences = shelvora::in_house_lending::defaultLookupPreferences();
    int copy = 600000;
    for (auto _ : state) {
        copy += 20;
        char accession[16];
        std::snprintf(accession, sizeof accession, "ACC%07d", copy);
        const auto rows = bench.service.searchInHouseItems(kTenant, kLibrary, accession);
        std::size_t kept = 0;
        for (const Json& row : rows) kept += shelvora::in_house_lending::matchesInHouseItem(row, accession, preferences);
        if (kept != 1) {
            state.SkipWithError("one copy answers its accession number");
            break;
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_InHouseItemLookupByAccession)->Unit(benchmark::kMillisecond);

// A scanned barcode, the other common scan.
void BM_InHouseItemLookupByBarcode(benchmark::State& state) {
    auto& bench = inHouseBenchStore();
    const Json preferences = shelvora::in_house_lending::defaultLookupPreferences();
    for (auto _ : state) {
        const auto rows = bench.service.searchInHouseItems(kTenant, kLibrary, "BC0765440");
        std::size_t kept = 0;
        for (const Json& row : rows) kept += shelvora::in_house_lending::matchesInHouseItem(row, "BC0765440", preferences);
        if (kept != 1) {
            state.SkipWithError("one copy answers its barcode");
            break;
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_InHouseItemLookupByBarcode)->Unit(benchmark::kMillisecond);

// Part of a title typed in the item field: the search reads the title index, not every copy.
void BM_InHouseItemSearchByTitle(benchmark::State& state) {
    auto& bench = inHouseBenchStore();
    int title = 31000;
    for (auto _ : state) {
        const std::string query = "Reference Title " + std::to_string(++title);
        const auto rows = bench.service.searchInHouseItems(kTenant, kLibrary, query);
        if (rows.empty()) {
            state.SkipWithError("the title's copies are found");
            break;
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_InHouseItemSearchByTitle)->Unit(benchmark::kMillisecond);

// Twenty reference copies assigned one request after the other to a seated member, as the tab
// sends its queue; they are received back between runs.
void BM_InHouseAssignQueueOfTwenty(benchmark::State& state) {
    auto& bench = inHouseBenchStore();
    int next = 800000;
    for (auto _ : state) {
        std::vector<std::string> loans;
        for (int i = 0; i < 20; ++i) {
            next += 20;
            char accession[16];
            std::snprintf(accession, sizeof accession, "ACC%07d", next);
            const Json loan = bench.service.assignInHouseLoan(kTenant, kLibrary, "session-3", accession);
            loans.push_back(loan.value("id", ""));
        }
        state.PauseTiming();
        for (const auto& id : loans) bench.service.returnInHouseLoan(kTenant, kLibrary, id);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InHouseAssignQueueOfTwenty)->Unit(benchmark::kMillisecond)->Iterations(5);

// The assigned items panel's read after each assignment (the page's reload).
void BM_InHouseOpenLoans(benchmark::State& state) {
    auto& bench = inHouseBenchStore();
    for (auto _ : state) {
        const auto loans = bench.service.inHouseLoans(kTenant, kLibrary);
        if (loans.size() < static_cast<std::size_t>(kInHouseLent)) {
            state.SkipWithError("the seeded loans are out");
            break;
        }
        benchmark::DoNotOptimize(loans);
    }
}
BENCHMARK(BM_InHouseOpenLoans)->Unit(benchmark::kMillisecond);

}  // namespace
