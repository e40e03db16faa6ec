#include <benchmark/benchmark.h>

#include <string>

#include "bench_store.h"
#include "core/database/sqlite/modules/accounts/ledger_list_query.h"
#include "core/database/sqlite/modules/accounts_module.h"

// The accounts desk's reads in one library at scale: 500k ledger transactions over three years
// and 100k invoices, as the accounts manager page asks for them (pages of 50).
namespace shelvora {
namespace {

constexpr const char* kDeskTenant = "local-organization";

std::filesystem::path deskPristineStore() {
    return bench::pristineBenchStore("shelvora-accounts-desk-v1.sqlite", [](sqlite::Connection& db) {
        db.execute("INSERT OR IGNORE INTO tenants (id, name) VALUES (?, 'Bench')", {kDeskTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500000) INSERT INTO "
            "account_transactions (id, tenant_id, library_id, transaction_type, direction, amount_minor, currency_code, "
            "transaction_date, source_type, source_id, description, reference, party_name_snapshot, "
            "category_name_snapshot, status, responsible_by, occurred_at, created_at, updated_at) SELECT 'at-' || i, ?, "
            "'L1', CASE i % 3 WHEN 0 THEN 'expense' ELSE 'payment' END, CASE i % 3 WHEN 0 THEN 'expense' ELSE 'income' "
            "END, 100 + i % 5000, 'USD', date(1704067200 + i * 189, 'unixepoch'), 'manual', 'at-' || i, "
            "'Entry ' || i, 'REF-' || i, 'Party ' || (i % 20000), CASE i % 6 WHEN 0 THEN 'Fines' WHEN 1 THEN "
            "'Membership' WHEN 2 THEN 'Supplies' ELSE NULL END, CASE i % 50 WHEN 0 THEN 'cancelled' ELSE 'posted' END, "
            "'bench-admin', strftime('%Y-%m-%dT%H:%M:%S.000Z', 1704067200 + i * 189, 'unixepoch'), 'x', 'x' FROM n",
            {kDeskTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) INSERT INTO "
            "account_invoices (id, tenant_id, library_id, invoice_number, party_name, invoice_date, currency_code, "
            "subtotal_minor, total_minor, paid_minor, balance_minor, status, description, created_by, updated_by, "
            "created_at, updated_at) SELECT 'inv-' || i, ?, 'L1', printf('INV-%06d', i), 'Member ' || (i % 30000), "
            "date(1704067200 + i * 945, 'unixepoch'), 'USD', 1000, 1000, CASE i % 4 WHEN 0 THEN 1000 ELSE 0 END, "
            "CASE i % 4 WHEN 0 THEN 0 ELSE 1000 END, CASE i % 4 WHEN 0 THEN 'paid' WHEN 1 THEN 'partially_paid' ELSE "
            "'unpaid' END, 'Invoice ' || i, 'bench-admin', 'bench-admin', strftime('%Y-%m-%dT%H:%M:%S.000Z', "
            "1704067200 + i * 945, 'unixepoch'), 'x' FROM n",
            {kDeskTenant});
    });
}

struct DeskStore : bench::BenchStoreCopy {
    DeskStore() : BenchStoreCopy(deskPristineStore()) {
        store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string(kDeskTenant));
        store->accounts().getAccountsSummary(kDeskTenant, std::nullopt, std::nullopt, std::string("L1"));
    }
    static DeskStore& instance() {
        static DeskStore desk;
        return desk;
    }
};

// Goal: the desk's summary and first page of 50 within 300 ms after a period change.
void BM_AccountsDeskAfterFilterChange(benchmark::State& state) {
    auto& accounts = DeskStore::instance().store->accounts();
    const std::optional<std::string> from = state.range(0) == 0 ? std::nullopt : std::optional<std::string>("2025-01-01");
    const std::optional<std::string> to = state.range(0) == 0 ? std::nullopt : std::optional<std::string>("2025-12-31");
    for (auto _ : state) {
        benchmark::DoNotOptimize(accounts.getAccountsSummary(kDeskTenant, from, to, std::string("L1")));
        LedgerListQuery query;
        query.libraryId = "L1";
        query.dateFrom = from;
        query.dateTo = to;
        benchmark::DoNotOptimize(accounts.listAccountTransactions(kDeskTenant, query));
    }
}
BENCHMARK(BM_AccountsDeskAfterFilterChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Goal: a page of invoices found by a search within 150 ms.
void BM_AccountsInvoiceSearch(benchmark::State& state) {
    auto& accounts = DeskStore::instance().store->accounts();
    for (auto _ : state) {
        LedgerListQuery query;
        query.libraryId = "L1";
        query.search = "Member 1234";
        benchmark::DoNotOptimize(accounts.listAccountRecords(kDeskTenant, "invoice", query));
    }
}
BENCHMARK(BM_AccountsInvoiceSearch)->Unit(benchmark::kMillisecond);

// Goal: a page change within 150 ms, near the start and deep in the list.
void BM_AccountsInvoicePageChange(benchmark::State& state) {
    auto& accounts = DeskStore::instance().store->accounts();
    for (auto _ : state) {
        LedgerListQuery query;
        query.libraryId = "L1";
        query.offset = state.range(0);
        benchmark::DoNotOptimize(accounts.listAccountRecords(kDeskTenant, "invoice", query));
    }
}
BENCHMARK(BM_AccountsInvoicePageChange)->Arg(50)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
