#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The register shows how many visits a library has at every load of its history, newest first.
// Over the entry index each visit needs a read of its row for the deletion mark; this index is the
// entry index with the mark, so the count of a whole library and the page both come from the index
// alone. Reads that name a visitor type, purpose, member or open state keep their own indexes.
class VisitorRegisterCountIndexMigration final : public SqliteMigration {
public:
    VisitorRegisterCountIndexMigration()
        : SqliteMigration("2026_12_19_000300_visitor_register_count_index",
                          "Index the visits by entry with their deletion mark, for the register's count") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("visitor_visits")) return;
        executor.execute(
            "CREATE INDEX IF NOT EXISTS visitor_visit_scope_entry_live ON visitor_visits (tenant_id, library_id, "
            "entered_at DESC, id, deleted_at)");
        if (executor.tableExists("sqlite_stat1")) executor.execute("ANALYZE visitor_visit_scope_entry_live");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(VisitorRegisterCountIndexMigration)

}  // namespace shelvora::migrations
