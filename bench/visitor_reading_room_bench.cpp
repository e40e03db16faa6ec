// The visitor register and the reading room of one library at scale: 200,000 members, 2,000,000
// visits over two years, 2,500 positions in eleven rooms and 50,000 reservations. Goals: a card
// scan's toggle within 20 ms; a member search by card number within 20 ms; a register page of 25
// within 60 ms (300 ms with a member's or a guest's name searched; 5 ms for a page of 25 guests
// with 120-character names, also narrowed to guests); the day's summary within 40 ms; "exit all" over 2,000 visits inside
// within 2 s; the twelve slots of a day in the 300-seat room within 80 ms. The reading-room desk:
// its dashboard within 150 ms, a walk-in check-in within 30 ms, a booked reader's check-in with
// its audit within 10 ms and the check-in member search with each member's context within 100 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "bench_store.h"
#include "member_bench_organization.h"
#include "support/long_inputs.h"
#include "core/database/sqlite/modules/reading_room_module.h"
#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/modules/visitor_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/implementations/sqlite/sqlite_reading_room_service.h"
#include "core/utils/iso_time.h"

namespace {

constexpr const char* kTenant = "org-1";
constexpr const char* kLibrary = "lib-1";
constexpr int kVisitorBenchMembers = 200000;
constexpr int kVisitorBenchVisits = 2000000;
constexpr int kVisitorBenchInside = 2000;

void seedVisitorReadingRoomFixture(shelvora::sqlite::Connection& db) {
    shelvora::bench::seedMemberBenchOrganization(db);
    shelvora::bench::seedBenchMembers(db, kVisitorBenchMembers);
    // One visit every 31 seconds back from the seeding, a tenth of them guests; the newest 2,000
    // are still inside, the others stayed two hours.
    db.execute(shelvora::bench::benchSeries(kVisitorBenchVisits) +
               "INSERT INTO visitor_visits (id, tenant_id, library_id, visitor_type, member_id, guest_name, purpose, "
               "entered_at, exited_at, entry_method, exit_method, open_member_key, created_at, updated_at) SELECT "
               "printf('v%08d', i), 'org-1', 'lib-1', CASE WHEN i % 10 = 0 THEN 'guest' ELSE 'member' END, "
               "CASE WHEN i % 10 = 0 THEN NULL ELSE printf('m%07d', (i % 200000) + 1) END, "
               "CASE WHEN i % 10 = 0 THEN 'Guest ' || i END, CASE i % 3 WHEN 0 THEN 'study' ELSE 'other' END, "
               "strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-' || (i * 31) || ' seconds'), "
               "CASE WHEN i <= 2000 THEN NULL ELSE strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-' || (i * 31 - 7200) || "
               "' seconds') END, 'card_scan', CASE WHEN i <= 2000 THEN NULL ELSE 'card_scan' END, "
               "CASE WHEN i <= 2000 AND i % 10 <> 0 THEN 'org-1:lib-1:' || printf('m%07d', (i % 200000) + 1) END, "
               "'2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z' FROM n");

    // Rooms: the first holds 30 tables of 10 seats, ten more hold 22 tables each.
    db.execute(shelvora::bench::benchSeries(11) +
               "INSERT INTO reading_rooms (id, tenant_id, library_id, name, created_at, updated_at) SELECT "
               "'room-' || i, 'org-1', 'lib-1', 'Room ' || i, '2025-01-01', '2025-01-01' FROM n");
    db.execute(shelvora::bench::benchSeries(250) +
               "INSERT INTO reading_room_tables (id, tenant_id, library_id, room_id, identifier, display_order, "
               "created_at, updated_at) SELECT 'table-' || i, 'org-1', 'lib-1', CASE WHEN i <= 30 THEN 'room-1' ELSE "
               "'room-' || (2 + (i - 31) / 22) END, 'T' || i, i, '2025-01-01', '2025-01-01' FROM n");
    db.execute(shelvora::bench::benchSeries(2500) +
               "INSERT INTO reading_room_seats (id, tenant_id, library_id, room_id, table_id, identifier, display_order, "
               "created_at, updated_at) SELECT 'seat-' || i, 'org-1', 'lib-1', t.room_id, t.id, char(65 + (i - 1) % 10), "
               "(i - 1) % 10, '2025-01-01', '2025-01-01' FROM n JOIN reading_room_tables t ON t.id = 'table-' || "
               "((i - 1) / 10 + 1)");
    // One reservation a day for every position over twenty days around the seeding, an hour each.
    db.execute(shelvora::bench::benchSeries(50000) +
               "INSERT INTO reading_room_reservations (id, tenant_id, library_id, room_id, table_id, seat_id, member_id, "
               "starts_at, ends_at, status, created_at, updated_at) SELECT 'res-' || i, 'org-1', 'lib-1', s.room_id, "
               "s.table_id, s.id, printf('m%07d', i % 200000 + 1), "
               "strftime('%Y-%m-%dT%H:00:00.000Z', date('now', ((i - 1) / 2500 - 10) || ' days'), '+' || (8 + i % 12) "
               "|| ' hours'), strftime('%Y-%m-%dT%H:00:00.000Z', date('now', ((i - 1) / 2500 - 10) || ' days'), '+' || "
               "(9 + i % 12) || ' hours'), CASE i % 7 WHEN 0 THEN 'cancelled' WHEN 1 THEN 'completed' ELSE "
               "'confirmed' END, '2025-01-01', '2025-01-01' FROM n JOIN reading_room_seats s ON s.id = 'seat-' || "
               "((i - 1) % 2500 + 1)");
    db.execute(shelvora::bench::benchSeries(20) +
               "INSERT INTO reading_room_sessions (id, tenant_id, library_id, room_id, table_id, seat_id, member_id, "
               "started_at, open_position_key, open_member_key, created_at, updated_at) SELECT 'session-' || i, "
               "'org-1', 'lib-1', 'room-1', 'table-' || i, 'seat-' || (i * 10 - 9), printf('m%07d', 150000 + i), "
               "'2025-01-01T08:00:00.000Z', 'org-1:lib-1:seat-' || (i * 10 - 9), 'org-1:lib-1:' || printf('m%07d', "
               "150000 + i), '2025-01-01', '2025-01-01' FROM n");
    db.execute("INSERT INTO organization_calendar_settings (tenant_id, weekly_holidays_json, created_at, updated_at) "
               "VALUES ('org-1', '[]', '2025-01-01', '2025-01-01')");
}

struct VisitorBenchStore : shelvora::bench::BenchStoreCopy {
    shelvora::SqliteDatabase& store;

    VisitorBenchStore()
        : BenchStoreCopy(
              shelvora::bench::pristineBenchStore("shelvora-visitor-reading-room-v1.sqlite", seedVisitorReadingRoomFixture)),
          store(*BenchStoreCopy::store) {
        store.setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string(kTenant));
    }
    // The first member search of a store fills the member full-text index (the copy of the kept
    // store has none); searches are timed after it.
    void warmMemberSearch() { store.members().prepareMemberSearch(std::string(kTenant)); }
};

VisitorBenchStore& visitorBenchStore() {
    static VisitorBenchStore bench;
    return bench;
}

std::string dayText(int daysFromToday) {
    const std::time_t at = std::time(nullptr) + daysFromToday * 86400;
    std::tm fields{};
    gmtime_r(&at, &fields);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &fields);
    return text;
}

void BM_VisitorCardScanToggle(benchmark::State& state) {
    auto& bench = visitorBenchStore();
    int member = 100000;
    for (auto _ : state) {
        char id[16];
        std::snprintf(id, sizeof id, "m%07d", ++member);
        benchmark::DoNotOptimize(bench.store.visitors().toggleVisitorMemberRow(kTenant, kLibrary, id, "card_scan", "other"));
    }
}
BENCHMARK(BM_VisitorCardScanToggle)->Unit(benchmark::kMillisecond);

void BM_VisitorMemberSearchByCard(benchmark::State& state) {
    auto& bench = visitorBenchStore();
    bench.warmMemberSearch();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.store.visitors().lookupVisitorMemberRows(kTenant, kLibrary, "LIB123456", 20));
    }
}
BENCHMARK(BM_VisitorMemberSearchByCard)->Unit(benchmark::kMillisecond);

void BM_VisitorRegisterPage(benchmark::State& state) {
    auto& bench = visitorBenchStore();
    shelvora::VisitorRowsQuery query;
    query.limit = 25;
    for (auto _ : state) benchmark::DoNotOptimize(bench.store.visitors().getVisitorRows(kTenant, kLibrary, query));
}
BENCHMARK(BM_VisitorRegisterPage)->Unit(benchmark::kMillisecond);

// The register's inside view, a page of 25, whose newest visits are 25 guests entered at the desk
// with 120-character names (goal within 5 ms: the store's read of the page the register shows);
// also with the view narrowed to guests. The first read is made outside the timing.
void BM_VisitorRegisterPageOfLongGuestNames(benchmark::State& state, bool guestsOnly) {
    auto& bench = visitorBenchStore();
    static bool entered = false;  // the guests stay in the shared store across runs
    if (!entered) {
        for (int i = 0; i < 25; ++i) {
            bench.store.visitors().createGuestVisitorRow(kTenant, kLibrary, shelvora::testing::longPersonName(120),
                                                         "+8801700000" + std::to_string(100 + i), "study", std::nullopt);
        }
        entered = true;
    }
    shelvora::VisitorRowsQuery query;
    if (guestsOnly) query.visitorType = "guest";
    query.status = "inside";
    query.limit = 25;
    const auto longNamesOf = [](const shelvora::VisitorModule::Json& page) {
        std::size_t count = 0;
        for (const auto& visit : page["items"]) {
            if (visit.value("guest_name", std::string()).size() == 120) ++count;
        }
        return count;
    };
    std::size_t longNames = longNamesOf(bench.store.visitors().getVisitorRows(kTenant, kLibrary, query));
    for (auto _ : state) longNames = longNamesOf(bench.store.visitors().getVisitorRows(kTenant, kLibrary, query));
    state.counters["longGuestNames"] = static_cast<double>(longNames);
    state.counters["goal_ms"] = 5;
}
BENCHMARK_CAPTURE(BM_VisitorRegisterPageOfLongGuestNames, inside, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VisitorRegisterPageOfLongGuestNames, inside_guests, true)->Unit(benchmark::kMillisecond);

// The register's other narrowed views, a page of 25 with its total (within the register page's
// 60 ms): the inside ones read the visits inside alone, the completed one counts the guests inside.
void BM_VisitorRegisterNarrowedPage(benchmark::State& state, const char* status, const char* visitorType,
                                    const char* purpose) {
    auto& bench = visitorBenchStore();
    shelvora::VisitorRowsQuery query;
    query.status = status;
    if (*visitorType) query.visitorType = visitorType;
    if (*purpose) query.purpose = purpose;
    query.limit = 25;
    long long total = 0;
    for (auto _ : state) total = bench.store.visitors().getVisitorRows(kTenant, kLibrary, query)["total"].get<long long>();
    state.counters["total"] = static_cast<double>(total);
    state.counters["goal_ms"] = 60;
}
BENCHMARK_CAPTURE(BM_VisitorRegisterNarrowedPage, inside_members, "inside", "member", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VisitorRegisterNarrowedPage, inside_for_study, "inside", "", "study")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VisitorRegisterNarrowedPage, completed_guests, "completed", "guest", "")
    ->Unit(benchmark::kMillisecond);

// A register page of 25 with a search and its total.
void BM_VisitorRegisterPageWithSearch(benchmark::State& state, const char* search) {
    auto& bench = visitorBenchStore();
    bench.warmMemberSearch();
    shelvora::VisitorRowsQuery query;
    query.search = search;
    query.limit = 25;
    long long total = 0;
    for (auto _ : state) total = bench.store.visitors().getVisitorRows(kTenant, kLibrary, query)["total"].get<long long>();
    state.counters["total"] = static_cast<double>(total);
    state.counters["goal_ms"] = 300;
}
// "Rahman" is the family name of a quarter of the members: half a million visits are found.
BENCHMARK_CAPTURE(BM_VisitorRegisterPageWithSearch, common_family_name, "Rahman")->Unit(benchmark::kMillisecond);
// One member's name, as a librarian looking for someone types it: a few visits over two years.
BENCHMARK_CAPTURE(BM_VisitorRegisterPageWithSearch, one_members_name, "Member 123456 Rahman")
    ->Unit(benchmark::kMillisecond);
// One guest's name: the guests' texts come from their own index, not from every guest visit.
BENCHMARK_CAPTURE(BM_VisitorRegisterPageWithSearch, one_guests_name, "Guest 123450")->Unit(benchmark::kMillisecond);

void BM_VisitorDaySummary(benchmark::State& state) {
    auto& bench = visitorBenchStore();
    const std::string today = dayText(0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.store.visitors().getVisitorSummaryRows(kTenant, kLibrary, today + "T00:00:00.000Z",
                                                                              today + "T23:59:59.999Z"));
    }
}
BENCHMARK(BM_VisitorDaySummary)->Unit(benchmark::kMillisecond);

// Each run starts with exactly the seeded 2,000 visits inside.
void BM_VisitorExitAllOfTwoThousand(benchmark::State& state) {
    auto& bench = visitorBenchStore();
    for (auto _ : state) {
        state.PauseTiming();
        bench.store.executeTransaction([](shelvora::sqlite::Connection& db) {
            db.execute("UPDATE visitor_visits SET exited_at = entered_at, open_member_key = NULL "
                       "WHERE exited_at IS NULL");
            db.execute("UPDATE visitor_visits SET exited_at = NULL, exit_method = NULL, exited_by = NULL, "
                       "open_member_key = CASE WHEN member_id IS NOT NULL THEN 'org-1:lib-1:' || member_id END "
                       "WHERE id BETWEEN 'v00000001' AND 'v00002000'");
        });
        state.ResumeTiming();
        const auto result = bench.store.visitors().exitAllVisitorRows(kTenant, kLibrary);
        if (result["exited"] != kVisitorBenchInside) {
            state.SkipWithError(("not every visit was closed: " + result.dump()).c_str());
            break;
        }
    }
}
BENCHMARK(BM_VisitorExitAllOfTwoThousand)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadingRoomDayOfThreeHundredSeats(benchmark::State& state) {
    auto& bench = visitorBenchStore();
    const std::string day = dayText(3);
    for (auto _ : state) {
        const auto answer = bench.store.readingRooms().getReadingRoomAvailabilityData(kTenant, kLibrary, "room-1", 60, day);
        if (answer["slots"].size() != 12) {
            state.SkipWithError("the day should offer twelve slots");
            break;
        }
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_ReadingRoomDayOfThreeHundredSeats)->Unit(benchmark::kMillisecond);

// The reservations page of 25 (goal of the reservation desk: within 80 ms), newest first.
void BM_ReadingRoomReservationsPage(benchmark::State& state) {
    auto& bench = visitorBenchStore();
    shelvora::ReservationRowsQuery query;
    query.offset = 50;
    // The first read turns the seeded past bookings into no-shows; the page is timed after it.
    bench.store.readingRooms().getReadingRoomReservationRows(kTenant, kLibrary, query);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.store.readingRooms().getReadingRoomReservationRows(kTenant, kLibrary, query));
    }
}
BENCHMARK(BM_ReadingRoomReservationsPage)->Unit(benchmark::kMillisecond);

// The desk's overview of all 2,500 positions, timed after the first read expired the seeded
// past bookings.
void BM_ReadingRoomDashboard(benchmark::State& state) {
    auto& bench = visitorBenchStore();
    bench.store.readingRooms().getReadingRoomDashboardData(kTenant, kLibrary);
    for (auto _ : state) {
        const auto answer = bench.store.readingRooms().getReadingRoomDashboardData(kTenant, kLibrary);
        if (answer["positions"].size() != 2500) {
            state.SkipWithError("the dashboard should list 2,500 positions");
            break;
        }
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_ReadingRoomDashboard)->Unit(benchmark::kMillisecond);

// A room open all day with one table and one seat: "room-<key>", "table-<key>", "seat-<key>".
void addAllDayHallSeat(VisitorBenchStore& bench, const std::string& key, const std::string& name) {
    bench.store.executeTransaction([&](shelvora::sqlite::Connection& db) {
        db.execute("INSERT OR IGNORE INTO reading_rooms (id, tenant_id, library_id, name, opens_at, closes_at, "
                   "created_at, updated_at) VALUES (?, 'org-1', 'lib-1', ?, '00:00', '23:59', '2025-01-01', "
                   "'2025-01-01')",
                   {"room-" + key, name});
        db.execute("INSERT OR IGNORE INTO reading_room_tables (id, tenant_id, library_id, room_id, identifier, "
                   "created_at, updated_at) VALUES (?, 'org-1', 'lib-1', ?, ?, '2025-01-01', '2025-01-01')",
                   {"table-" + key, "room-" + key, std::string(1, static_cast<char>(std::toupper(key[0])))});
        db.execute("INSERT OR IGNORE INTO reading_room_seats (id, tenant_id, library_id, room_id, table_id, identifier, "
                   "created_at, updated_at) VALUES (?, 'org-1', 'lib-1', ?, ?, 'A', '2025-01-01', '2025-01-01')",
                   {"seat-" + key, "room-" + key, "table-" + key});
    });
}

// A walk-in at a free seat of a room open all day; the seat is freed again between runs.
void BM_ReadingRoomWalkInCheckIn(benchmark::State& state) {
    auto& bench = visitorBenchStore();
    addAllDayHallSeat(bench, "walk-in", "Walk-in hall");
    int member = 120000;
    for (auto _ : state) {
        char id[16];
        std::snprintf(id, sizeof id, "m%07d", ++member);
        const auto session = bench.store.readingRooms().checkInReadingRoomMemberData(
            kTenant, kLibrary,
            {{"member_id", id}, {"room_id", "room-walk-in"}, {"table_id", "table-walk-in"}, {"seat_id", "seat-walk-in"}});
        state.PauseTiming();
        bench.store.readingRooms().checkOutReadingRoomData(kTenant, kLibrary, session["id"].get<std::string>());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadingRoomWalkInCheckIn)->Unit(benchmark::kMillisecond);

// A member arriving for a confirmed booking that started five minutes ago: the session opens,
// the booking turns "checked_in" and both are audited in one transaction (goal within 10 ms). The
// booking is made and the member checked out again outside the timing.
void BM_ReadingRoomReservationCheckIn(benchmark::State& state) {
    auto& bench = visitorBenchStore();
    addAllDayHallSeat(bench, "booked", "Booked hall");
    static int member = 130000;  // bookings stay in the shared store across runs
    std::size_t audits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        char id[16];
        std::snprintf(id, sizeof id, "m%07d", ++member);
        const std::string reservation = std::string("bench-booking-") + id;
        bench.store.executeTransaction([&](shelvora::sqlite::Connection& db) {
            db.execute("INSERT INTO reading_room_reservations (id, tenant_id, library_id, room_id, table_id, seat_id, "
                       "member_id, starts_at, ends_at, status, created_at, updated_at) VALUES (?, 'org-1', 'lib-1', "
                       "'room-booked', 'table-booked', 'seat-booked', ?, strftime('%Y-%m-%dT%H:%M:%fZ', 'now', "
                       "'-5 minutes'), strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '+55 minutes'), 'confirmed', "
                       "'2025-01-01', '2025-01-01')",
                       {reservation, std::string(id)});
        });
        state.ResumeTiming();
        const auto answer = bench.store.readingRooms().checkInReadingRoomData(kTenant, kLibrary, reservation, false);
        state.PauseTiming();
        const std::string session = answer["session"]["id"].get<std::string>();
        audits += bench.store.withConnection([&](shelvora::sqlite::Connection& db) {
            const auto row = db.queryOne(
                "SELECT COUNT(*) AS n FROM audit_logs WHERE auditable_id = ? AND event = 'CHECK_IN'", {session});
            return row ? (*row)["n"].get<std::size_t>() : std::size_t{0};
        });
        bench.store.readingRooms().checkOutReadingRoomData(kTenant, kLibrary, session);
        state.ResumeTiming();
    }
    state.counters["checkInAuditsPerRun"] =
        static_cast<double>(audits) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(BM_ReadingRoomReservationCheckIn)->Unit(benchmark::kMillisecond);

// Part of a card number, as typed at the check-in desk: ten cards match, then the member search's
// own fields are asked for the rest, and every member found gets their reading-room context.
void BM_ReadingRoomMemberSearchWithContexts(benchmark::State& state) {
    auto& bench = visitorBenchStore();
    shelvora::SqliteReadingRoomService service(bench.store);
    service.searchMembers(kTenant, kLibrary, "12345");
    for (auto _ : state) {
        const auto found = service.searchMembers(kTenant, kLibrary, "B12345");
        if (found.empty()) {
            state.SkipWithError("the search should find members");
            break;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ReadingRoomMemberSearchWithContexts)->Unit(benchmark::kMillisecond);

}  // namespace

