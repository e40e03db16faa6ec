#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Donations of items (books, equipment) beside money. Tables made by the accounts migration of
// this build already have these columns; older ones gain them, and their rows read "monetary".
class AccountItemDonationsMigration final : public SqliteMigration {
public:
    AccountItemDonationsMigration()
        : SqliteMigration("2026_09_23_000001_account_item_donations",
                          "Add item donation details to account donations") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        addMissingColumns(executor, "account_donations",
                          {
                              {"donation_kind", "TEXT NOT NULL DEFAULT 'monetary'"},
                              {"item_type", "TEXT"},
                              {"quantity", "INTEGER"},
                          });
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(AccountItemDonationsMigration)

}  // namespace shelvora::migrations
