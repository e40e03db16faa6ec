// Money, desk and purchasing reports at the scale of one large library, all in library L1: 1M
// ledger transactions, 2M visits, 200k reading-room reservations, 100k acquisition documents and
// 100k interlibrary-loan requests. Goals: "accounts.revenue_summary" first page with figures and
// chart <= 600 ms; "visitors.daily" for a month <= 400 ms; "reading_room.occupancy" <= 400 ms; an
// acquisition or interlibrary-loan report page <= 200 ms.
// SHELVORA_REPORT_BENCH_SCALE=N divides every count by N; the goals hold for the full store, which
// takes about 2.4 GB in the temporary folder (delete "shelvora-report-money-v1*.sqlite" when done).
// Rows are seeded at a fixed rate, so the month each report reads holds the same rows at any scale.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "bench_store.h"
#include "core/database/sqlite/modules/reporting_module.h"
#include "report_bench_store.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kTenant = "local-organization";
constexpr const char* kActor = "report-admin";

using bench::reportBenchScale;

std::string count(long long full) { return std::to_string(full / reportBenchScale()); }

std::string numbers(const std::string& last) {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + last + ") ";
}

// Rows spread over 2025 and 2026, one every `step` seconds from 1 January 2025.
std::string instant(const std::string& step) {
    return "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735689600 + i * " + step + ", 'unixepoch')";
}

void seed(sqlite::Connection& db) {
    db.execute("INSERT INTO library_info (name, timezone) SELECT 'Central', 'Asia/Dhaka' WHERE NOT EXISTS "
               "(SELECT 1 FROM library_info)");
    db.execute("UPDATE library_info SET currency_code = 'BDT', timezone = 'Asia/Dhaka'");
    db.execute("INSERT INTO libraries (id, tenant_id, name) VALUES ('L1', ?, 'Central Library')", {kTenant});
    db.execute("INSERT INTO users (uuid, name, role, is_system_admin) VALUES (?, 'Admin', 'owner', 0)", {kActor});
    db.execute(numbers(count(1000000)) +
                   "INSERT INTO account_transactions (id, tenant_id, library_id, transaction_type, direction, "
                   "amount_minor, currency_code, transaction_date, source_type, source_id, description, status, "
                   "responsible_by, occurred_at, created_at, updated_at) SELECT 'at-' || i, ?, 'L1', CASE i % 4 WHEN 0 "
                   "THEN 'membership' WHEN 1 THEN 'circulation_fine' WHEN 2 THEN 'book_rental' ELSE 'expense' END, "
                   "CASE WHEN i % 4 = 3 THEN 'expense' ELSE 'income' END, 100 + i % 900, CASE WHEN i % 50 = 0 THEN "
                   "'USD' ELSE 'BDT' END, date(1735689600 + i * 60, 'unixepoch'), 'payment', 'p-' || i, 'Entry', "
                   "CASE WHEN i % 100 = 0 THEN 'cancelled' ELSE 'posted' END, 'u', 'x', 'x', 'x' FROM n",
               {kTenant});
    db.execute(numbers(count(2000000)) +
                   "INSERT INTO visitor_visits (id, tenant_id, library_id, visitor_type, guest_name, purpose, "
                   "entered_at, exited_at, entry_method, created_at, updated_at) SELECT 'v-' || i, ?, 'L1', CASE i % 3 "
                   "WHEN 0 THEN 'member' ELSE 'guest' END, 'Guest ' || i, CASE i % 5 WHEN 0 THEN 'study' ELSE 'reading' "
                   "END, " + instant("30") + ", strftime('%Y-%m-%dT%H:%M:%S.000Z', 1735689600 + i * 30 + 3600, "
                   "'unixepoch'), 'desk', 'x', 'x' FROM n",
               {kTenant});
    db.execute("INSERT INTO reading_rooms (id, tenant_id, library_id, name, created_at, updated_at) SELECT 'room-' || "
               "value, ?, 'L1', 'Room ' || value, 'x', 'x' FROM "
               "(WITH RECURSIVE s(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM s WHERE value < 8) SELECT value FROM s)",
               {kTenant});
    db.execute("INSERT INTO reading_room_tables (id, tenant_id, library_id, room_id, identifier, created_at, "
               "updated_at) SELECT 'tab-' || value, ?, 'L1', 'room-' || (value % 8 + 1), 'T' || value, 'x', 'x' FROM "
               "(WITH RECURSIVE s(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM s WHERE value < 80) SELECT value FROM s)",
               {kTenant});
    db.execute(numbers(count(200000)) +
                   "INSERT INTO reading_room_reservations (id, tenant_id, library_id, room_id, table_id, member_id, "
                   "starts_at, ends_at, status, total_amount, currency, created_at, updated_at) SELECT 'r-' || i, ?, "
                   "'L1', 'room-' || (i % 80 % 8 + 1), 'tab-' || (i % 80 + 1), 'm-' || (i % 5000), " + instant("300") +
                   ", " + instant("300") + ", CASE WHEN i % 10 = 0 THEN 'cancelled' ELSE 'completed' END, 2.5, "
                   "'BDT', 'x', 'x' FROM n",
               {kTenant});
    db.execute(numbers(count(100000)) +
                   "INSERT INTO acquisition_documents (id, tenant_id, library_id, kind, number, title, status, "
                   "currency_code, total_minor, document_date, created_by, created_at, updated_at) SELECT 'd-' || i, ?, "
                   "'L1', CASE i % 3 WHEN 0 THEN 'order' WHEN 1 THEN 'request' ELSE 'bill' END, 'N-' || i, 'Title ' || "
                   "i, 'open', 'BDT', 1000 + i, date(1735689600 + i * 600, 'unixepoch'), 'u', 'x', 'x' FROM n",
               {kTenant});
    db.execute("INSERT INTO ill_partners (id, tenant_id, library_id, name, code, created_by, updated_by, created_at, "
               "updated_at) SELECT 'par-' || value, ?, 'L1', 'Partner ' || value, 'P' || value, 'u', 'u', 'x', 'x' FROM "
               "(WITH RECURSIVE s(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM s WHERE value < 50) SELECT value FROM s)",
               {kTenant});
    db.execute(numbers(count(100000)) +
                   "INSERT INTO ill_requests (id, tenant_id, library_id, request_number, direction, partner_id, "
                   "item_title, status, created_by, updated_by, created_at, updated_at) SELECT 'q-' || i, ?, 'L1', "
                   "'ILL-' || i, CASE WHEN i % 2 = 0 THEN 'borrowing' ELSE 'lending' END, 'par-' || (i % 50 + 1), "
                   "'Item ' || i, 'requested', 'u', 'u', " + instant("600") + ", 'x' FROM n",
               {kTenant});
    db.execute("INSERT INTO ill_fees (id, tenant_id, library_id, request_id, fee_type, amount_minor, currency_code, "
               "status, created_by, updated_by, created_at, updated_at) SELECT 'f-' || rowid, tenant_id, library_id, "
               "id, 'postage', 1234, 'BDT', 'pending', 'u', 'u', created_at, 'x' FROM ill_requests WHERE rowid % 4 = 0");
}

std::filesystem::path pristineStore() {
    const long long scale = reportBenchScale();
    return bench::pristineBenchStore(scale == 1 ? "shelvora-report-money-v1.sqlite"
                                                : "shelvora-report-money-v1-scale-" + std::to_string(scale) + ".sqlite",
                                     seed, kActor);
}

struct MoneyStore {
    testing::IsolatedDataFolder folder;
    std::unique_ptr<SqliteDatabase> store;

    MoneyStore() {
        const auto file = folder.root() / "reports.sqlite";
        std::filesystem::copy_file(pristineStore(), file);
        store = bench::openBenchStore(file, kActor);
    }
};

void runReport(benchmark::State& state, const std::string& module, Json request) {
    MoneyStore fixture;
    request["_defer_audit"] = true;
    const auto run = [&] { return fixture.store->reporting().runLocalReport(kTenant, kActor, module, request); };
    run();  // the catalogue step and the first statement preparations
    for (auto _ : state) {
        const Json result = run();
        if (result["rows"].empty()) state.SkipWithError("no rows");
        benchmark::DoNotOptimize(result);
    }
}

// A month with rows in every store.
Json month(const char* key) {
    return {{"report_key", key}, {"date_preset", "custom"}, {"date_from", "2025-03-01"}, {"date_to", "2025-03-31"}};
}

void BM_ReportRevenueSummaryFirstPage(benchmark::State& state) {
    runReport(state, "accounts", month("accounts.revenue_summary"));
}
BENCHMARK(BM_ReportRevenueSummaryFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReportVisitorsDailyForAMonth(benchmark::State& state) { runReport(state, "visitors", month("visitors.daily")); }
BENCHMARK(BM_ReportVisitorsDailyForAMonth)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReportReadingRoomOccupancy(benchmark::State& state) {
    runReport(state, "reading_room", month("reading_room.occupancy"));
}
BENCHMARK(BM_ReportReadingRoomOccupancy)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReportAcquisitionOrders(benchmark::State& state) {
    runReport(state, "acquisitions", month("acquisitions.vendor_orders"));
}
BENCHMARK(BM_ReportAcquisitionOrders)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReportInterlibraryFees(benchmark::State& state) { runReport(state, "ill", month("ill.fees")); }
BENCHMARK(BM_ReportInterlibraryFees)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReportInterlibraryPartners(benchmark::State& state) { runReport(state, "ill", month("ill.partners")); }
BENCHMARK(BM_ReportInterlibraryPartners)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace shelvora
