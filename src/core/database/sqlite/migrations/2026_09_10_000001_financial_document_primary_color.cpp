#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The accent colour of printed financial documents; rows that exist take the default colour.
class FinancialDocumentColorMigration final : public SqliteMigration {
public:
    FinancialDocumentColorMigration()
        : SqliteMigration("2026_09_10_000001_financial_document_primary_color",
                          "Add financial document accent color") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        addMissingColumns(executor, "financial_document_settings",
                          {{"primary_color", "TEXT NOT NULL DEFAULT '#087f72'"}});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(FinancialDocumentColorMigration)

}  // namespace shelvora::migrations
