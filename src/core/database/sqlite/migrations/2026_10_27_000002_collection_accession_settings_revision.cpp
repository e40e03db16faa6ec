#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

class CollectionAccessionSettingsRevisionMigration final : public SqliteMigration {
public:
    CollectionAccessionSettingsRevisionMigration()
        : SqliteMigration("2026_10_27_000002_collection_accession_settings_revision",
                          "Add revision compare-and-set support to accession settings") {}

protected:
    void runUp(sqlite::Connection& db) const override {
        addMissingColumns(db, "collection_accession_settings", {{"revision", "INTEGER NOT NULL DEFAULT 1"}});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CollectionAccessionSettingsRevisionMigration)

}  // namespace shelvora::migrations
