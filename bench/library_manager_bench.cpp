// The library manager's list at scale: 50 libraries of one organization, one of them the start-up
// fixture's library (1M copies, 200k members) grown to 300k catalogue records, the others with a
// few records, members and staff each. Goal: the whole list with every library's totals within
// 400 ms. The store is built once and kept in the temporary folder
// ("shelvora-library-manager-v1.sqlite"); each run works on a copy.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_store.h"
#include "library_startup_fixture.h"
#include "core/services/implementations/sqlite/sqlite_library_service.h"

namespace {

using namespace shelvora;
using namespace shelvora::bench::startup;
using sqlite::Connection;

constexpr const char* kActor = "bench-library-manager";
constexpr int kCatalogueRecords = 300000;
constexpr int kOtherLibraries = 49;

void seedLibraryManagerStore(Connection& db) {
    seedStartupLibrary(db);
    // The big library's further catalogue records (without copies of their own).
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT ?1 + 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?2) "
        "INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) "
        "SELECT 'r' || i, 'r' || i, 'Title ' || i, 'x', 'x' FROM n",
        {kTitles, kCatalogueRecords});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT ?1 + 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?2) "
        "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, material_type_key, "
        "created_at, updated_at) SELECT 'h' || i, 'h' || i, ?3, ?4, 'r' || i, 'book', 'x', 'x' FROM n",
        {kTitles, kCatalogueRecords, kTenant, kLibrary});
    db.execute("UPDATE libraries SET is_main = 1, created_at = '2024-01-01T00:00:00.000Z' WHERE id = ?", {kLibrary});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO libraries (id, tenant_id, name, is_main, created_at, updated_at) "
        "SELECT 'lib-' || i, ?2, 'Branch ' || i, 0, printf('2024-02-%02dT00:00:00.000Z', i % 28 + 1), 'x' FROM n",
        {kOtherLibraries, kTenant});
    // Each branch shares ten titles, ten members and one staff account.
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1 * 10) "
        "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, material_type_key, "
        "created_at, updated_at) SELECT 'bh' || i, 'bh' || i, ?2, 'lib-' || ((i - 1) / 10 + 1), 'r' || i, 'book', "
        "'x', 'x' FROM n",
        {kOtherLibraries, kTenant});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1 * 10) "
        "INSERT INTO member_libraries (id, tenant_id, member_id, library_id) "
        "SELECT 'bm' || i, ?2, 'm' || i, 'lib-' || ((i - 1) / 10 + 1) FROM n",
        {kOtherLibraries, kTenant});
}

std::filesystem::path libraryManagerStore() {
    return bench::pristineBenchStore("shelvora-library-manager-v1.sqlite", seedLibraryManagerStore, kActor);
}

void BM_LibraryManagerListWithTotals(benchmark::State& state) {
    bench::BenchStoreCopy copy(libraryManagerStore(), kActor);
    // The signed-in administrator, as the page names the current user.
    copy.store->withConnection([](Connection& db) {
        db.execute("INSERT INTO users (uuid, name, email, role) VALUES (?, 'Bench', 'bench@example.org', 'admin')",
                   {kActor});
    });
    SqliteLibraryService service(*copy.store);
    std::size_t listed = 0;
    long long biggest = 0;
    for (auto _ : state) {
        const auto libraries = service.getLibraries(kTenant, std::string(kActor), std::nullopt);
        listed = libraries.size();
        for (const auto& library : libraries) biggest = std::max(biggest, library.totalCollection);
        benchmark::DoNotOptimize(libraries.data());
    }
    state.counters["libraries"] = static_cast<double>(listed);
    state.counters["largest_collection"] = static_cast<double>(biggest);
}
BENCHMARK(BM_LibraryManagerListWithTotals)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
