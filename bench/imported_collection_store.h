#pragma once

#include <algorithm>
#include <filesystem>
#include <string>

#include "collection_import_bench_store.h"
#include "core/database/sqlite/modules/collection_items/collection_import_jobs.h"

namespace shelvora::bench {

inline constexpr int kImportedCollectionItems = 100'000;

// One imported row: a new title with one copy of library L1, shelved and numbered by the store.
inline collection::Json importedCollectionRow(int i) {
    return collection::Json{
        {"libraryIds", collection::Json::array({"L1"})},
        {"materialTypeKey", "book"},
        {"materialTypeName", "Book"},
        {"dataFields",
         {{"basic", {{"title", "Imported title " + std::to_string(i)}, {"author", "Author " + std::to_string(i % 977)}}},
          {"publication", {{"publicationYear", std::to_string(1950 + i % 70)}, {"publisher", "Press"}}}}},
        {"copyRows", collection::Json::array({{{"status", "Available"}, {"shelfLocation", "S-" + std::to_string(i % 40)}}})}};
}

// A new library's store after its first import: the import run store with 100,000 rows brought in
// through the import jobs, as the collections page's import does, and never analysed (a new store
// has no statistics). Built once on the build cores (minutes) and kept under its name; a
// half-built store is never kept.
inline std::filesystem::path importedCollectionStore() {
    const auto file = std::filesystem::temp_directory_path() / "shelvora-collection-list-import-100k-v1.sqlite";
    if (std::filesystem::exists(file)) return file;
    const auto building = buildingPathFor(file);
    std::filesystem::remove(building);
    std::filesystem::copy_file(collectionImportRunStore(), building);
    {
        auto store = openBenchStore(building);
        store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt,
                                      std::string("local-organization"));
        store->withConnection([](sqlite::Connection& db) { db.execute("DROP TABLE IF EXISTS sqlite_stat1"); });
        auto& jobs = store->collectionItems().importJobs();
        const std::string tenant = "local-organization";
        const std::string id =
            jobs.createCollectionImportJob(tenant, false, kImportedCollectionItems, "", "create")["job"]["id"];
        for (int start = 1; start <= kImportedCollectionItems; start += 1000) {
            collection::Json rows = collection::Json::array();
            for (int i = start; i < std::min(kImportedCollectionItems + 1, start + 1000); ++i) {
                rows.push_back(importedCollectionRow(i));
            }
            jobs.appendCollectionImportJobRows(tenant, id, rows, start);
        }
        jobs.startCollectionImportJob(tenant, id);
        while (jobs.processCollectionImportJob(tenant, id, 2000)["hasMore"] == true) {
        }
        store->close();
    }
    std::filesystem::rename(building, file);
    return file;
}

}  // namespace shelvora::bench
