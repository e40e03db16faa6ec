// Reading-room setup at library scale: 200,000 members, 20 rooms of 20 tables with 5 seats each
// (400 tables, 2,000 seats) and 50,000 reservations over them. Goal: a table save that adds 26
// seats returns within 150 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_store.h"
#include "member_bench_organization.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/implementations/sqlite/sqlite_reading_room_service.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kTenant = "org-1";
constexpr const char* kLibrary = "lib-1";

void seedReadingRoomSetupFixture(shelvora::sqlite::Connection& db) {
    shelvora::bench::seedMemberBenchOrganization(db);
    shelvora::bench::seedBenchMembers(db, 200000);
    db.execute(shelvora::bench::benchSeries(20) +
               "INSERT INTO reading_rooms (id, tenant_id, library_id, name, opens_at, closes_at, created_at, updated_at) "
               "SELECT 'room-' || i, 'org-1', 'lib-1', 'Room ' || i, '08:00', '20:00', '2025-01-01', '2025-01-01' FROM n");
    db.execute(shelvora::bench::benchSeries(400) +
               "INSERT INTO reading_room_tables (id, tenant_id, library_id, room_id, identifier, display_order, "
               "created_at, updated_at) SELECT 'table-' || i, 'org-1', 'lib-1', 'room-' || ((i - 1) / 20 + 1), "
               "'T' || i, i, '2025-01-01', '2025-01-01' FROM n");
    db.execute(shelvora::bench::benchSeries(2000) +
               "INSERT INTO reading_room_seats (id, tenant_id, library_id, room_id, table_id, identifier, display_order, "
               "created_at, updated_at) SELECT 'seat-' || i, 'org-1', 'lib-1', t.room_id, t.id, char(65 + (i - 1) % 5), "
               "(i - 1) % 5, '2025-01-01', '2025-01-01' FROM n JOIN reading_room_tables t ON t.id = 'table-' || "
               "((i - 1) / 5 + 1)");
    db.execute(shelvora::bench::benchSeries(50000) +
               "INSERT INTO reading_room_reservations (id, tenant_id, library_id, room_id, table_id, seat_id, member_id, "
               "starts_at, ends_at, status, created_at, updated_at) SELECT 'res-' || i, 'org-1', 'lib-1', s.room_id, "
               "s.table_id, s.id, printf('m%07d', i % 200000 + 1), "
               "strftime('%Y-%m-%dT%H:00:00.000Z', date('now', ((i - 1) / 2000 - 12) || ' days'), '+' || (8 + i % 12) "
               "|| ' hours'), strftime('%Y-%m-%dT%H:00:00.000Z', date('now', ((i - 1) / 2000 - 12) || ' days'), '+' || "
               "(9 + i % 12) || ' hours'), CASE i % 7 WHEN 0 THEN 'cancelled' WHEN 1 THEN 'completed' ELSE "
               "'confirmed' END, '2025-01-01', '2025-01-01' FROM n JOIN reading_room_seats s ON s.id = 'seat-' || "
               "((i - 1) % 2000 + 1)");
}

struct SetupBenchStore : shelvora::bench::BenchStoreCopy {
    shelvora::SqliteReadingRoomService service;

    SetupBenchStore()
        : BenchStoreCopy(shelvora::bench::pristineBenchStore("shelvora-reading-room-setup-v1.sqlite",
                                                             seedReadingRoomSetupFixture)),
          service(*store) {
        store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string(kTenant));
    }
};

SetupBenchStore& setupBenchStore() {
    static SetupBenchStore bench;
    return bench;
}

// A new table of 26 seats in a room that already has 20 tables, as the table dialog sends it.
void BM_TableSaveAddingTwentySixSeats(benchmark::State& state) {
    auto& bench = setupBenchStore();
    static int next = 0;  // the benchmark may be entered more than once: names stay unique
    for (auto _ : state) {
        const Json saved = bench.service.saveTable(
            kTenant, kLibrary,
            Json{{"room_id", "room-7"}, {"identifier", "Long table " + std::to_string(++next)}, {"reservation_mode", "inherit"},
                 {"seat_count", 26}, {"is_active", true}, {"maintenance", false}});
        benchmark::DoNotOptimize(saved);
    }
}
BENCHMARK(BM_TableSaveAddingTwentySixSeats)->Unit(benchmark::kMillisecond);

// An existing table of 5 seats, with reservations on them, grown to 31.
void BM_TableResizeAddingTwentySixSeats(benchmark::State& state) {
    auto& bench = setupBenchStore();
    static int table = 100;
    for (auto _ : state) {
        ++table;
        const Json saved = bench.service.saveTable(
            kTenant, kLibrary,
            Json{{"id", "table-" + std::to_string(table)}, {"room_id", "room-" + std::to_string((table - 1) / 20 + 1)},
                 {"identifier", "T" + std::to_string(table)}, {"seat_count", 31}});
        benchmark::DoNotOptimize(saved);
    }
}
BENCHMARK(BM_TableResizeAddingTwentySixSeats)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
