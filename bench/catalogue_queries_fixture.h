#pragma once

// The catalogue-query store the catalogue and register benchmarks share: 250k holdings and 600k
// copies in four libraries of one organization, with accession numbers ACC-0000001... per
// library, barcodes, identifier rows and the derived summary and search rows. Built once and kept
// in the temporary folder.
#include <filesystem>
#include <string>

#include "bench_store.h"
#include "core/database/sqlite/sqlite_text_index.h"
#include "holdings_fixture.h"

namespace shelvora::bench {

inline constexpr int kCatalogueQueryHoldings = 250000;
inline constexpr int kCatalogueQueryCopies = 600000;
inline constexpr const char* kCatalogueQueryTenant = "local-organization";

// Libraries, per-library accession numbers ACC-0000001..., barcodes, current identifier rows and
// the derived summary and search rows, all set-based.
inline void completeCatalogueQueryFixture(sqlite::Connection& db) {
    for (int i = 0; i < 4; ++i) {
        db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES (?, ?, ?, '2026-01-01T00:00:00Z')",
                   {"L" + std::to_string(i), kCatalogueQueryTenant, "Library " + std::to_string(i)});
    }
    db.execute("CREATE TEMP TABLE numbering (id TEXT PRIMARY KEY, rn INTEGER)");
    db.execute("INSERT INTO numbering SELECT id, ROW_NUMBER() OVER (PARTITION BY library_id ORDER BY rowid) FROM copies");
    db.execute("UPDATE copies SET accession_number = 'ACC-' || printf('%07d', (SELECT rn FROM numbering WHERE "
               "numbering.id = copies.id)), barcode = 'BC-' || substr(id, 4), shelf_location = 'Shelf ' || (rowid % 40)");
    db.execute("DROP TABLE numbering");
    db.execute(
        "INSERT INTO copy_identifiers (id, copy_id, copy_uuid, tenant_id, library_id, library_catalog_id, "
        "identifier_type, value, normalized_value, current_lookup_key, is_current, assigned_at, created_at, "
        "updated_at) SELECT id || ':a', id, copy_uuid, tenant_id, library_id, library_catalog_id, 'accession', "
        "accession_number, UPPER(accession_number), UPPER(accession_number), 1, '2026-01-01', '2026-01-01', "
        "'2026-01-01' FROM copies UNION ALL SELECT id || ':b', id, copy_uuid, tenant_id, library_id, "
        "library_catalog_id, 'barcode_qr', barcode, UPPER(barcode), UPPER(barcode), 1, '2026-01-01', '2026-01-01', "
        "'2026-01-01' FROM copies");
    db.execute(
        "INSERT INTO library_catalog_copy_summary (library_catalog_id, tenant_id, library_id, total_copies, "
        "available_count, current_identifier_count, status_summary, status_text) SELECT library_catalog_id, "
        "tenant_id, library_id, COUNT(*), COUNT(*), COUNT(*), 'available', '|available|' FROM copies GROUP BY "
        "library_catalog_id");
    db.execute(
        "INSERT INTO copy_search_index (library_catalog_id, tenant_id, library_id, catalog_id, material_type_key, "
        "title_text, copy_identifier_text, search_text) SELECT lc.id, lc.tenant_id, lc.library_id, lc.catalog_id, "
        "'book', c.primary_title, (SELECT group_concat(accession_number || ' ' || barcode, ' ') FROM copies cp WHERE "
        "cp.library_catalog_id = lc.id), c.primary_title FROM library_catalogs lc JOIN catalogs c ON c.id = "
        "lc.catalog_id");
    // The seed writes every holding's search text through the per-row triggers in one pass; an
    // import through the store (or the upgrade of a kept store) leaves the indexes merged.
    sqlite::mergeTextIndexSegments(db, "holding_search_fts");
    sqlite::mergeTextIndexSegments(db, "catalog_search_fts");
}

inline std::filesystem::path catalogueQueryStore() {
    return bench::pristineBenchStore("shelvora-catalogue-queries-v1.sqlite", [](sqlite::Connection& db) {
        bench::seedHoldings(db, kCatalogueQueryHoldings, kCatalogueQueryCopies);
        completeCatalogueQueryFixture(db);
    });
}

}  // namespace shelvora::bench
