#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/bulk_refresh.h"
#include "core/database/sqlite/sqlite_connection.h"

// The set-based generator of the catalogue benchmarks: `holdings` records, each held once by
// one of the libraries L0..L3 of the local organization, and `copies` copies spread over them.
namespace shelvora::bench {

inline void seedHoldings(sqlite::Connection& db, int holdings, int copies) {
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) "
        "SELECT 'cat-' || i, 'cat-' || i, 'Title ' || i, '2026-01-01', '2026-01-01' FROM n",
        {holdings});
    db.execute(
        "INSERT INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, created_at, updated_at) "
        "SELECT 'tc-' || id, 'tc-' || id, 'local-organization', id, '2026-01-01', '2026-01-01' FROM catalogs");
    db.execute(
        "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, tenant_catalog_id, "
        "catalog_id, created_at, updated_at) SELECT 'lc-' || id, 'lc-' || id, 'local-organization', "
        "'L' || (rowid % 4), 'tc-' || id, id, '2026-01-01', '2026-01-01' FROM catalogs");
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, status, created_at, "
        "updated_at) SELECT 'cp-' || i, 'cp-' || i, 'local-organization', 'L' || ((i % ?2 + 1) % 4), "
        "'lc-cat-' || (i % ?2 + 1), 'available', '2026-01-01', '2026-01-01' FROM n",
        {copies, holdings});
}

// The libraries L0..L3 of the local organization, its accession numbers drawn automatically, and
// `holdings` holdings with `copies` copies over them: the bulk import's store.
inline void seedLibrariesWithHoldings(sqlite::Connection& db, int holdings, int copies) {
    for (int i = 0; i < 4; ++i) {
        db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES (?, 'local-organization', ?, "
                   "'2026-01-01T00:00:00Z')",
                   {"L" + std::to_string(i), "Library " + std::to_string(i)});
    }
    db.execute("INSERT INTO collection_accession_settings (id, tenant_id, mode, revision, created_at, updated_at) "
               "VALUES ('AS1', 'local-organization', 'auto', 1, '2026-01-01', '2026-01-01') ON CONFLICT(tenant_id) DO "
               "UPDATE SET mode = 'auto'");
    seedHoldings(db, holdings, copies);
}

// The copy summary and search-index row of every holding, written by the application's bulk
// refresh as an import or a migration leaves them. The generator above writes neither, so on its
// stores every holding reads as having no copies wherever a list counts, filters or sorts by them
// (the "no copies" list, the status filter, the copies column's order). A bench calls this on its
// private copy inside a transaction; the kept stores stay as built.
inline void refreshHoldingSummaries(sqlite::Connection& db) {
    std::vector<std::string> ids;
    for (const auto& row : db.query("SELECT id FROM library_catalogs ORDER BY rowid")) {
        ids.push_back(row["id"].get<std::string>());
    }
    collection::refreshLegacyMigrationCollectionDerivedData(db, ids);
}

}  // namespace shelvora::bench
