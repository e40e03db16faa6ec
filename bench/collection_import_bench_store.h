#pragma once

#include <filesystem>
#include <string>

#include "bench_store.h"
#include "core/models/library.h"

namespace shelvora::bench {

// The one library of the import benchmarks' rows and store.
inline Library collectionImportRunLibrary() {
    Library main;
    main.id = "L1";
    main.name = "Main Library";
    return main;
}

// The store a collection import runs into: library L1 ("Main Library") of the local organization,
// which numbers copies itself (the rows bring no accessions). Kept under its name, copied per run.
inline std::filesystem::path collectionImportRunStore() {
    return pristineBenchStore("shelvora-import-screens-v2.sqlite", [](sqlite::Connection& db) {
        db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES ('L1', 'local-organization', "
                   "'Main Library', 'x')");
        db.execute("INSERT INTO collection_accession_settings (id, tenant_id, mode, revision, created_at, updated_at) "
                   "VALUES ('AS1', 'local-organization', 'auto', 1, 'x', 'x') ON CONFLICT(tenant_id) DO UPDATE SET mode = 'auto'");
    });
}

// Readies a copy of that store for a run, untimed: an administrator of the organization signed in,
// and no statistics. The kept store was analysed with its catalogue empty, and statistics of empty
// tables would steer the queries over the imported rows (the page's list after a run among them)
// onto plans that read every row; a new store has none.
inline void readyCollectionImportRun(BenchStoreCopy& copy) {
    copy.store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt,
                                       std::string("local-organization"));
    copy.store->withConnection([](sqlite::Connection& db) { db.execute("DROP TABLE IF EXISTS sqlite_stat1"); });
    copy.flushToDisk();
}

}  // namespace shelvora::bench
