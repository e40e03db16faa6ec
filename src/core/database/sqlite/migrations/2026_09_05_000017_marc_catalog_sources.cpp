#include "core/database/sqlite/migrations/collection_catalogue_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {

void marcCatalogSourcesStep(sqlite::Connection& db) {
    db.execute(
        "CREATE TABLE IF NOT EXISTS collection_marc_sources ("
        "id TEXT PRIMARY KEY, "
        "tenant_id TEXT NOT NULL, "
        "library_id TEXT NOT NULL, "
        "library_catalog_id TEXT NOT NULL UNIQUE, "
        "tenant_catalog_id TEXT NOT NULL, "
        "catalog_id TEXT NOT NULL, "
        "record_index INTEGER NOT NULL, "
        "format TEXT NOT NULL, "
        "encoding TEXT NOT NULL, "
        "mapping_version INTEGER NOT NULL, "
        "source_hash TEXT NOT NULL, "
        "raw_base64 TEXT NOT NULL, "
        "record_json TEXT NOT NULL, "
        "created_by TEXT, "
        "created_at TEXT NOT NULL, "
        "updated_at TEXT NOT NULL, "
        "FOREIGN KEY (tenant_id) REFERENCES tenants(id) ON DELETE CASCADE, "
        "FOREIGN KEY (library_catalog_id) REFERENCES library_catalogs(id) ON DELETE CASCADE)");
    // A source is read by its holding alone (the column's own unique index).
}

namespace {

class MarcCatalogSourcesMigration final : public SqliteMigration {
public:
    MarcCatalogSourcesMigration()
        : SqliteMigration("2026_09_05_000017_marc_catalog_sources", "Preserve original library MARC catalog sources") {}

protected:
    void runUp(sqlite::Connection& executor) const override { marcCatalogSourcesStep(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MarcCatalogSourcesMigration)

}  // namespace shelvora::migrations
