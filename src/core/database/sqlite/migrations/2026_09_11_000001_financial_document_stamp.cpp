#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// An optional stamp image for financial documents, stored as a reference to the image.
class FinancialDocumentStampMigration final : public SqliteMigration {
public:
    FinancialDocumentStampMigration()
        : SqliteMigration("2026_09_11_000001_financial_document_stamp",
                          "Add optional financial document stamp image") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        addMissingColumns(executor, "financial_document_settings", {{"stamp_image_reference", "TEXT"}});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(FinancialDocumentStampMigration)

}  // namespace shelvora::migrations
