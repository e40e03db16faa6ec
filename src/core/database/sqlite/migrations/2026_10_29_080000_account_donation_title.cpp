#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The title of a donated item, kept apart from the donation's description.
class AccountDonationTitleMigration final : public SqliteMigration {
public:
    AccountDonationTitleMigration()
        : SqliteMigration("2026_10_29_080000_account_donation_title", "Add a separate material donation title") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        addMissingColumns(executor, "account_donations", {{"item_title", "TEXT"}});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(AccountDonationTitleMigration)

}  // namespace shelvora::migrations
