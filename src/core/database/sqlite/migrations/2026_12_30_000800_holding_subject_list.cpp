#include "core/database/sqlite/modules/collection_items/holding_subjects.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The subject each live holding is listed under, kept for the collection reports' subject filter
// and filled once from the existing holdings.
class HoldingSubjectListMigration final : public SqliteMigration {
public:
    HoldingSubjectListMigration()
        : SqliteMigration("2026_12_30_000800_holding_subject_list",
                          "Keep each holding's subject for the collection reports' subject filter") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collection::ensureHoldingSubjects(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(HoldingSubjectListMigration)

}  // namespace shelvora::migrations
