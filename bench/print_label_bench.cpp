// The label store at library size: one library of 1M copies (50k titles of 20 copies, each title
// with an author and a call number, and the local metadata the import jobs write for a record),
// 500 label lists (one of 10,000 copies), 200 saved templates and 50 printer profiles. The store is
// built once and kept in the temporary folder ("shelvora-print-labels-v2.sqlite"); each run works
// on a copy. Goals: the detail of the 10,000-copy list spread over the library within 300 ms and
// that of every copy of 500 records within 100 ms, neither holding the store above 100 ms at a
// time ("hold_ms": the longest a one-row read waited meanwhile); the workspace within 150 ms, a
// list of 5,000 copies created within 500 ms, and 100 processing calls of one job within 200 ms
// in all.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_store.h"
#include "store_lock_probe.h"
#include "core/database/sqlite/modules/print_label_module.h"
#include "core/services/implementations/sqlite/sqlite_print_label_service.h"

namespace {

namespace fs = std::filesystem;
using namespace shelvora;
using sqlite::Connection;
using Json = nlohmann::ordered_json;

constexpr const char* kTenant = "org-labels";
constexpr const char* kLibrary = "LL";
constexpr const char* kActor = "bench-labels";
constexpr int kTitles = 50000;
constexpr int kCopiesPerTitle = 20;
constexpr const char* kBigList = "local-print-label-list-big";
constexpr const char* kRecordsList = "local-print-label-list-records";

void seedLabelLibrary(Connection& db) {
    db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES (?, ?, 'Labels', 'x')", {kLibrary, kTenant});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO catalogs (id, catalog_uuid, primary_title, isbn_13, created_at, updated_at) "
        "SELECT 'r' || i, 'r' || i, 'Title ' || i, printf('978%010d', i), 'x', 'x' FROM n",
        {kTitles});
    db.execute(
        "INSERT INTO catalog_contributors (id, catalog_id, name, role, display_order, created_at, updated_at) "
        "SELECT 'a' || id, id, 'Author ' || id, 'author', 0, 'x', 'x' FROM catalogs");
    db.execute(
        "INSERT INTO catalog_classifications (id, catalog_id, scheme, value, source, created_at, updated_at) "
        "SELECT 'cl' || id, id, 'call', printf('%03d.%d AUT', abs(random()) % 1000, abs(random()) % 100), 'x', 'x', "
        "'x' FROM catalogs");
    db.execute(
        "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, material_type_key, "
        "created_at, updated_at) SELECT 'h' || substr(id, 2), 'h' || substr(id, 2), ?1, ?2, id, 'book', 'x', 'x' "
        "FROM catalogs",
        {kTenant, kLibrary});
    // What an import writes beside a record: its type's name and the data fields it brought.
    db.execute(
        "UPDATE library_catalogs SET local_metadata_json = json_object('materialTypeName', 'Book', 'dataFields', "
        "json_object('basic', json_object('title', 'Title ' || substr(id, 2), 'subtitle', 'A study', 'author', "
        "'Author ' || substr(id, 2)), 'publication', json_object('publicationYear', '1990', 'publisher', 'Press', "
        "'edition', '2nd'), 'identifiers', json_object('isbn13', printf('978%010d', substr(id, 2))), "
        "'classification', json_object('callNumber', '520 AUT')))");
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1 * ?2) "
        "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, barcode, "
        "shelf_location, status, copy_metadata_json, created_at, updated_at) "
        "SELECT 'k' || i, 'ku' || i, ?3, ?4, 'h' || (i / ?2 + 1), printf('ACC%07d', i), printf('BC%07d', i), 'A-1', "
        "'Available', '{}', '2026-01-01', '2026-01-01' FROM n",
        {kTitles, kCopiesPerTitle, kTenant, kLibrary});
    // 499 small lists and one of 10,000 copies spread over the library.
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 499) "
        "INSERT INTO print_label_lists (id, tenant_id, name, status, items_count, created_at, updated_at) "
        "SELECT 'local-print-label-list-' || i, ?1, 'List ' || i, 'active', 5, printf('2026-01-01T00:%02d:%02d.000Z', "
        "i / 60 % 60, i % 60), 'x' FROM n",
        {kTenant});
    db.execute(
        "INSERT INTO print_label_list_items (id, tenant_id, list_id, copy_id, created_at, updated_at) "
        "SELECT l.id || '-' || k.value, ?1, l.id, 'k' || (k.value * 997 + substr(l.id, 24)), 'x', 'x' "
        "FROM print_label_lists l, json_each('[1,2,3,4,5]') k",
        {kTenant});
    db.execute(
        "INSERT INTO print_label_lists (id, tenant_id, name, status, items_count, created_at, updated_at) "
        "VALUES (?1, ?2, 'Big', 'active', 10000, '2026-01-02T00:00:00.000Z', 'x')",
        {kBigList, kTenant});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 10000) "
        "INSERT INTO print_label_list_items (id, tenant_id, list_id, copy_id, created_at, updated_at) "
        "SELECT 'big-' || i, ?1, ?2, 'k' || (i * 97), 'x', 'x' FROM n",
        {kTenant, kBigList});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
        "INSERT INTO print_label_templates (id, tenant_id, name, label_type, status, is_default, template_json, "
        "updated_at) SELECT 'local-print-label-template-' || i, ?1, 'Template ' || i, 'barcode', 'active', 0, "
        "json_object('canvas', json_object('width_mm', 50, 'height_mm', 25), 'design', json_object('elements', "
        "json_array(json_object('type', 'data_text', 'binding', 'title', 'x', 2, 'y', 2, 'w', 40, 'h', 6), "
        "json_object('type', 'barcode', 'binding', 'barcodeValue', 'x', 5, 'y', 10, 'w', 40, 'h', 8)))), "
        "printf('2026-01-01T00:00:%02d.000Z', i % 60) FROM n",
        {kTenant});
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
        "INSERT INTO print_label_printer_calibration_profiles (id, tenant_id, user_id, name, profile_json, is_default, "
        "updated_at) SELECT 'local-print-label-printer-' || i, ?1, 'user-' || (i % 10), 'Profile ' || i, "
        "json_object('dpi', 300, 'x_offset_mm', 0.5), CASE WHEN i <= 10 THEN 1 ELSE 0 END, "
        "printf('2026-01-01T00:00:%02d.000Z', i) FROM n",
        {kTenant});
}

fs::path pristine() {
    static const fs::path file = bench::pristineBenchStore("shelvora-print-labels-v2.sqlite", seedLabelLibrary, kActor);
    return file;
}

struct LabelStoreCopy {
    testing::IsolatedDataFolder data;
    fs::path file;
    std::unique_ptr<SqliteDatabase> store;
    LabelStoreCopy() : file(data.root() / "store" / "bench.sqlite") {
        fs::create_directories(file.parent_path());
        fs::copy_file(pristine(), file);
        store = std::make_unique<SqliteDatabase>(
            testing::storeOptions(file, std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
        store->init();
        store->setCurrentActorContext(true, {}, std::string(kActor), std::nullopt, std::string(kTenant));
        // The list a librarian makes from the collections page: every copy of 500 records.
        store->withConnection([](Connection& db) {
            db.execute("INSERT INTO print_label_lists (id, tenant_id, name, status, items_count, created_at, updated_at) "
                       "VALUES (?1, ?2, 'Records', 'active', 10000, '2026-01-03T00:00:00.000Z', 'x')",
                       {kRecordsList, kTenant});
            db.execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 10000) "
                       "INSERT INTO print_label_list_items (id, tenant_id, list_id, copy_id, created_at, updated_at) "
                       "SELECT 'records-' || i, ?1, ?2, 'k' || (i + 200000), 'x', 'x' FROM n",
                       {kTenant, kRecordsList});
        });
    }
};

LabelStoreCopy& labelStore() {
    static LabelStoreCopy copy;
    return copy;
}

// Arg 0: every copy of 500 records; Arg 1: 10,000 copies of as many records spread over the
// library (each copy, record, author and call number on a page of its own, more pages than the
// store's page cache holds).
void BM_ListDetailOf10000Copies(benchmark::State& state) {
    auto& labels = labelStore().store->printLabels();
    const char* list = state.range(0) == 0 ? kRecordsList : kBigList;
    labels.getPrintLabelListDetailRow(list);
    double held = 0;
    for (auto _ : state) {
        const bench::LockWaitProbe probe(*labelStore().store);
        const Json detail = labels.getPrintLabelListDetailRow(list);
        if (detail["items"].size() != 10000) state.SkipWithError("the list lost copies");
        held = std::max(held, probe.longest());
    }
    state.counters["hold_ms"] = held;
}
BENCHMARK(BM_ListDetailOf10000Copies)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_WorkspaceOf500Lists200Templates50Profiles(benchmark::State& state) {
    SqlitePrintLabelService service(*labelStore().store);
    service.getWorkspace(kTenant);
    for (auto _ : state) {
        const Json workspace = service.getWorkspace(kTenant);
        if (workspace["label_lists"].size() < 500 || workspace["templates"].size() != 200) {
            state.SkipWithError("the workspace is incomplete");
        }
    }
}
BENCHMARK(BM_WorkspaceOf500Lists200Templates50Profiles)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CreateListOf5000Copies(benchmark::State& state) {
    SqlitePrintLabelService service(*labelStore().store);
    std::vector<std::string> copyIds;
    for (int i = 0; i < 5000; ++i) copyIds.push_back("k" + std::to_string(i * 199));
    for (auto _ : state) {
        const Json list = service.createLabelList(kTenant, "Bench", "", "collections", copyIds);
        if (list["items_count"] != 5000) state.SkipWithError("the list lost copies");
    }
}
BENCHMARK(BM_CreateListOf5000Copies)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HundredProcessingCallsOfOneJob(benchmark::State& state) {
    SqlitePrintLabelService service(*labelStore().store);
    for (auto _ : state) {
        state.PauseTiming();
        const std::string job = service.createGenerationJob(kTenant, "starter-barcode-label", kBigList, "pdf", "list")["id"];
        state.ResumeTiming();
        for (int call = 0; call < 100; ++call) service.processGenerationJob(job, 100);
    }
}
BENCHMARK(BM_HundredProcessingCallsOfOneJob)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
