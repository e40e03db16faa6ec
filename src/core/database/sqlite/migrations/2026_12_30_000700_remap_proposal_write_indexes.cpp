#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Every finding an analysis writes paid for two indexes at random places that no read needs: the
// status pages read the status order index, and the ambiguity pass reads a partial index of the
// recoveries only (made with the remap's other lookup indexes).
class RemapProposalWriteIndexesMigration final : public SqliteMigration {
public:
    RemapProposalWriteIndexesMigration()
        : SqliteMigration("2026_12_30_000700_remap_proposal_write_indexes",
                          "Drop the remap finding indexes no read needs, so each finding written updates fewer") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        executor.execute("DROP INDEX IF EXISTS migration_remap_proposal_page");
        executor.execute("DROP INDEX IF EXISTS migration_remap_proposal_field");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(RemapProposalWriteIndexesMigration)

}  // namespace shelvora::migrations
