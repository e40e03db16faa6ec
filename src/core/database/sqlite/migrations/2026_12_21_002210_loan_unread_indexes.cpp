#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Indexes of the loans that no statement reads through, even over a large library: nothing looks
// loans up by status within a library, by open-loan key within a library, by the actor who made or
// last changed them, nor by member and status within an organization (the member's opened-order
// index serves those reads); the copy-uuid reads all go through the copy-uuid and status index.
// Every loan written updated each of them, and a large import built each again over the table.
class LoanUnreadIndexesMigration final : public SqliteMigration {
public:
    LoanUnreadIndexesMigration()
        : SqliteMigration("2026_12_21_002210_loan_unread_indexes", "Drop loan indexes that no lookup uses") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        dropIndexesIfPresent(executor, {"idx_circulation_transactions_library_status_lookup",
                                        "idx_circulation_transactions_copy_uuid_active_lookup",
                                        "idx_circulation_transactions_tenant_copy_uuid_active_lookup",
                                        "idx_circulation_transactions_tenant_active_copy_key_lookup",
                                        "idx_circulation_transactions_tenant_member_status_lookup",
                                        "idx_circulation_transactions_created_actor_timeline",
                                        "idx_circulation_transactions_updated_actor_timeline"});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(LoanUnreadIndexesMigration)

}  // namespace shelvora::migrations
