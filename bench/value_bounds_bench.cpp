// What a bound costs and what it saves. On the reading-room setup store (200,000 members, 400
// tables, 50,000 reservations) and the catalogue-query store (600k copies):
// - a table saved at the largest seat count (500) <= 50 ms, no one waiting on the store > 50 ms;
// - a refused 1e9 seat count <= 5 ms, no transaction opened;
// - a refused 1 MB register search <= 5 ms, before any SQL.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench_store.h"
#include "catalogue_queries_fixture.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/implementations/sqlite/sqlite_reading_room_service.h"
#include "features/collection_manager/data/accession_register_reader.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/domain/accession_register_query.h"
#include "local_collection_backend.h"
#include "member_bench_organization.h"
#include "store_lock_probe.h"

namespace {

using Json = nlohmann::ordered_json;
using namespace shelvora;

constexpr const char* kBoundsTenant = "org-1";
constexpr const char* kBoundsLibrary = "lib-1";

void seedBoundsRooms(sqlite::Connection& db) {
    bench::seedMemberBenchOrganization(db);
    bench::seedBenchMembers(db, 200000);
    db.execute(bench::benchSeries(20) +
               "INSERT INTO reading_rooms (id, tenant_id, library_id, name, opens_at, closes_at, created_at, updated_at) "
               "SELECT 'room-' || i, 'org-1', 'lib-1', 'Room ' || i, '08:00', '20:00', '2025-01-01', '2025-01-01' FROM n");
    db.execute(bench::benchSeries(400) +
               "INSERT INTO reading_room_tables (id, tenant_id, library_id, room_id, identifier, display_order, "
               "created_at, updated_at) SELECT 'table-' || i, 'org-1', 'lib-1', 'room-' || ((i - 1) / 20 + 1), "
               "'T' || i, i, '2025-01-01', '2025-01-01' FROM n");
}

struct BoundsRoomStore : bench::BenchStoreCopy {
    SqliteReadingRoomService service;
    BoundsRoomStore()
        : BenchStoreCopy(bench::pristineBenchStore("shelvora-value-bounds-rooms-v1.sqlite", seedBoundsRooms)),
          service(*store) {
        store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string(kBoundsTenant));
    }
    static BoundsRoomStore& instance() {
        static BoundsRoomStore rooms;
        return rooms;
    }
};

// A new table at the largest seat count a table may have.
void BM_TableSavedAtFiveHundredSeats(benchmark::State& state) {
    auto& bench = BoundsRoomStore::instance();
    static int next = 0;
    double longestWait = 0;
    for (auto _ : state) {
        const bench::LockWaitProbe probe(*bench.store);
        const Json saved = bench.service.saveTable(
            kBoundsTenant, kBoundsLibrary,
            Json{{"room_id", "room-3"}, {"identifier", "Hall " + std::to_string(++next)}, {"seat_count", 500}});
        benchmark::DoNotOptimize(saved);
        longestWait = std::max(longestWait, probe.longest());
    }
    state.counters["longest_wait_ms"] = longestWait;
}
BENCHMARK(BM_TableSavedAtFiveHundredSeats)->Unit(benchmark::kMillisecond)->Iterations(20);

// A seat count of a billion, refused with its sentence; the change counter shows nothing was written.
void BM_BillionSeatsRefused(benchmark::State& state) {
    auto& bench = BoundsRoomStore::instance();
    const auto before = bench.store->changeCounter();
    for (auto _ : state) {
        try {
            bench.service.saveTable(kBoundsTenant, kBoundsLibrary,
                                    Json{{"room_id", "room-3"}, {"identifier", "Too big"}, {"seat_count", "1e9"}});
            state.SkipWithError("a billion seats were saved");
        } catch (const std::exception& refusal) {
            benchmark::DoNotOptimize(refusal.what());
        }
    }
    if (bench.store->changeCounter() != before) state.SkipWithError("a refused save changed the store");
}
BENCHMARK(BM_BillionSeatsRefused)->Unit(benchmark::kMicrosecond);

struct BoundsRegisterStore : bench::BenchStoreCopy {
    BoundsRegisterStore() : BenchStoreCopy(bench::catalogueQueryStore()) {
        repository = std::make_unique<CollectionItemRepository>(bench::localCollectionBackend(
            [this]() -> SqliteDatabase& { return *store; }, bench::kCatalogueQueryTenant));
    }
    static BoundsRegisterStore& instance() {
        static BoundsRegisterStore register_;
        return register_;
    }
    std::unique_ptr<CollectionItemRepository> repository;
};

// A 1 MB search and a 1 MB shelf filter on the register, each refused before any SQL.
void BM_RegisterMegabyteSearchRefused(benchmark::State& state) {
    auto& bench = BoundsRegisterStore::instance();
    AccessionRegisterQuery search;
    search.search = std::string(1024 * 1024, 'a');
    AccessionRegisterQuery shelf;
    shelf.shelfLocation = std::string(1024 * 1024, 's');
    for (auto _ : state) {
        for (const auto* query : {&search, &shelf}) {
            try {
                readAccessionRegisterPage(*bench.repository, *query, "L1", 100, 0);
                state.SkipWithError("a 1 MB filter was run");
            } catch (const std::exception& refusal) {
                benchmark::DoNotOptimize(refusal.what());
            }
        }
    }
}
BENCHMARK(BM_RegisterMegabyteSearchRefused)->Unit(benchmark::kMicrosecond);

}  // namespace
