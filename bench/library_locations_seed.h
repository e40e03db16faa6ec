#pragma once

// The kept store of the shelf location benchmarks: one library of 1M copies on 5,000 shelves.
#include <filesystem>

#include "bench_store.h"

namespace shelvora::bench {

// 200k records and holdings of five copies each. Copies 0..49,999 stand on "BIG", the next
// 100,000 on "S-0".."S-19" (5,000 each), the rest spread over 4,979 more shelves; every tenth
// copy of the checked shelves is on loan. The copy triggers register the 5,000 locations.
inline void seedShelves(sqlite::Connection& db) {
    db.execute("CREATE TEMP TABLE n (i INTEGER PRIMARY KEY)");
    db.execute("WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 999999) INSERT INTO n SELECT i FROM c");
    db.execute("INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) SELECT 'C' || i, 'C' || i, "
               "'Title ' || i, '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z' FROM n WHERE i < 200000");
    db.execute("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, "
               "material_type_key, created_at, updated_at) SELECT printf('H%06d', i), 'H' || i, 'local-organization', "
               "'L1', 'C' || i, 'book', '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z' FROM n WHERE i < 200000");
    db.execute("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, barcode, "
               "shelf_location, status, copy_metadata_json, created_at, updated_at) SELECT printf('K%07d', i), "
               "'K' || i, 'local-organization', 'L1', printf('H%06d', i / 5), printf('ACC-%07d', i), 'BC-' || i, "
               "CASE WHEN i < 50000 THEN 'BIG' WHEN i < 150000 THEN 'S-' || ((i - 50000) / 5000) "
               "ELSE 'R-' || (i % 4979) END, 'Available', '{\"shelfLocation\":\"x\"}', '2026-01-01T00:00:00Z', "
               "'2026-01-01T00:00:00Z' FROM n");
    db.execute("INSERT INTO circulation_transactions (id, tenant_id, library_id, copy_id, library_catalog_id, "
               "transaction_type, status, active_copy_lookup_key, created_at, updated_at) SELECT 'T' || i, "
               "'local-organization', 'L1', printf('K%07d', i), printf('H%06d', i / 5), 'issue', 'issued', "
               "'local-organization:L1:' || printf('K%07d', i), '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z' "
               "FROM n WHERE i >= 50000 AND i < 150000 AND i % 10 = 0");
    db.execute("DROP TABLE n");
}

inline const std::filesystem::path& shelfLocationsStore() {
    static const auto file = pristineBenchStore("library_locations_1m_v1.sqlite", seedShelves);
    return file;
}

}  // namespace shelvora::bench
