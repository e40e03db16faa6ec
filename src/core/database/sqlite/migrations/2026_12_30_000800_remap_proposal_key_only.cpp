#include <string>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// A finding's id is the hash of the run, source record, target record and field, the very columns
// the table's UNIQUE constraint names: its index refuses nothing the key does not, and costs every
// finding written one more index write. A table constraint goes only with a rebuild of its table,
// made here from the table's own definition less that constraint; the remap makes the table's
// indexes, counts and their triggers again when it next opens.
constexpr const char* kIdColumnsConstraint = ", UNIQUE (run_id, source_table, source_key, target_table, target_id, field)";

class RemapProposalKeyOnlyMigration final : public SqliteMigration {
public:
    RemapProposalKeyOnlyMigration()
        : SqliteMigration("2026_12_30_000800_remap_proposal_key_only",
                          "Keep remap findings unique by their id alone, so each finding written updates one index less") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        const auto stored = executor.queryValue(
            "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'migration_remap_proposals'");
        if (!stored) return;
        std::string definition = stored->toJson().get<std::string>();
        const auto constraint = definition.find(kIdColumnsConstraint);
        if (constraint == std::string::npos) return;
        definition.erase(constraint, std::string(kIdColumnsConstraint).size());
        const std::string name = "migration_remap_proposals";
        definition.replace(definition.find(name), name.size(), "migration_remap_proposals_key_only");
        executor.execute("DROP TABLE IF EXISTS migration_remap_proposals_key_only");
        executor.execute(definition);
        executor.execute("INSERT INTO migration_remap_proposals_key_only SELECT * FROM migration_remap_proposals");
        executor.execute("DROP TABLE migration_remap_proposals");
        executor.execute("ALTER TABLE migration_remap_proposals_key_only RENAME TO migration_remap_proposals");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(RemapProposalKeyOnlyMigration)

}  // namespace shelvora::migrations
