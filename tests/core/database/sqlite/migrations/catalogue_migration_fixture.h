#pragma once

#include "core/database/sqlite/sqlite_connection.h"
#include "schema_probe.h"

// Shared by the catalogue, backfill and shelf inventory migration tests: the catalogue tables as an
// older build of the catalogue store left them. The general helpers live in schema_probe.h.
namespace shelvora::testing::catalogue_fixture {

// The baseline plus the catalogue tables of an older catalogue store: no derived category or
// department columns, no periodical issue cache.
inline sqlite::Connection olderCatalogueDatabase() {
    auto db = schema_probe::baseline();
    db.execute(R"sql(
        CREATE TABLE tenant_catalogs (
            id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, catalog_id TEXT,
            material_type_key TEXT DEFAULT 'book', local_metadata_json TEXT, detached_at TEXT,
            created_at TEXT, updated_at TEXT);
        CREATE TABLE library_catalogs (
            id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, library_id TEXT NOT NULL,
            tenant_catalog_id TEXT, catalog_id TEXT, material_type_key TEXT DEFAULT 'book',
            local_metadata_json TEXT, acquisition_defaults_json TEXT,
            created_at TEXT, updated_at TEXT, deleted_at TEXT);
        CREATE TABLE copies (
            id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, library_id TEXT NOT NULL,
            library_catalog_id TEXT NOT NULL, accession_number TEXT, shelf_location TEXT,
            status TEXT DEFAULT 'Available', copy_metadata_json TEXT, created_by TEXT,
            created_at TEXT, updated_at TEXT, deleted_at TEXT);
        CREATE TABLE library_catalog_copy_summary (
            library_catalog_id TEXT PRIMARY KEY, tenant_id TEXT, library_id TEXT,
            total_copies INTEGER DEFAULT 0);
    )sql");
    return db;
}

}  // namespace shelvora::testing::catalogue_fixture
