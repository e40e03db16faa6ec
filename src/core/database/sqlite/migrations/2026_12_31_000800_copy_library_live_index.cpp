#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The copies' index by organization, library and deletion held every copy, and each copy written
// paid for an entry in it. A library's live copies are read through any of the partial indexes
// of live copies that begin with the organization and library (the identifier keys, the live
// accession numbers): the same entries, no more; and a read of a library's copies of every state
// begins any of the full identifier indexes.
class CopyLibraryLiveIndexMigration final : public SqliteMigration {
public:
    CopyLibraryLiveIndexMigration()
        : SqliteMigration("2026_12_31_000800_copy_library_live_index",
                          "Drop the copies index by library and deletion that the live-copy indexes repeat") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        dropIndexesIfPresent(executor, {"idx_copies_tenant_library_active_lookup"});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CopyLibraryLiveIndexMigration)

}  // namespace shelvora::migrations
