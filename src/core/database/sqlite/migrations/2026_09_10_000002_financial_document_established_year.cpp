#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The year the organization was established, printed on its financial documents when set.
class FinancialDocumentEstablishedYearMigration final : public SqliteMigration {
public:
    FinancialDocumentEstablishedYearMigration()
        : SqliteMigration("2026_09_10_000002_financial_document_established_year",
                          "Add the organization established year to financial document settings") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        addMissingColumns(executor, "financial_document_settings", {{"established_year", "INTEGER"}});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(FinancialDocumentEstablishedYearMigration)

}  // namespace shelvora::migrations
