#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"
#include "core/database/sqlite/modules/print_labels/print_label_tables.h"

namespace shelvora::migrations {
namespace {

class PrintLabelStorageMigration final : public SqliteMigration {
public:
    PrintLabelStorageMigration()
        : SqliteMigration("2026_07_04_000010_print_label_storage",
                          "Add local print label lists, jobs, templates, settings, and printer profiles") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        for (auto create : print_labels::createTableStatements()) executor.execute(create);
        executor.execute(
            "CREATE INDEX IF NOT EXISTS idx_print_label_lists_tenant "
            "ON print_label_lists(tenant_id, status, created_at)");
        executor.execute(
            "CREATE INDEX IF NOT EXISTS idx_print_label_items_list ON print_label_list_items(list_id, copy_id)");
        executor.execute(
            "CREATE INDEX IF NOT EXISTS idx_print_label_templates_tenant "
            "ON print_label_templates(tenant_id, status, updated_at)");
        executor.execute(
            "CREATE INDEX IF NOT EXISTS idx_print_label_printer_profiles_tenant "
            "ON print_label_printer_calibration_profiles(tenant_id, user_id, is_default)");
        executor.execute(
            "CREATE INDEX IF NOT EXISTS idx_print_label_jobs_scope ON print_label_jobs(tenant_id, status, created_at)");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(PrintLabelStorageMigration)

}  // namespace shelvora::migrations
