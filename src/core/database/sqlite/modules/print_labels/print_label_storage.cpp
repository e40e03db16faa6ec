#include "core/database/sqlite/modules/print_labels/print_label_storage.h"

#include "core/database/sqlite/modules/print_labels/print_label_tables.h"

namespace shelvora::print_labels {

void PrintLabelStorage::ensureColumn(sqlite::Connection& db, const char* table, const char* column,
                                     const char* definition) {
    for (const auto& info : db.query("PRAGMA table_info(" + sqlite::quoteIdentifier(table) + ")")) {
        const auto name = info.find("name");
        if (name != info.end() && name->is_string() && name->get<std::string>() == column) return;
    }
    db.execute("ALTER TABLE " + sqlite::quoteIdentifier(table) + " ADD COLUMN " + sqlite::quoteIdentifier(column) +
               " " + definition);
}

void PrintLabelStorage::ensure(sqlite::Connection& db) {
    std::lock_guard lock(_mutex);
    if (_ready) return;
    for (const auto create : createTableStatements()) db.execute(create);
    ensureColumn(db, "print_label_lists", "deleted_at", "TEXT");
    ensureColumn(db, "print_label_templates", "is_default", "INTEGER DEFAULT 0");
    ensureColumn(db, "print_label_printer_calibration_profiles", "deleted_at", "TEXT");
    db.execute(
        "CREATE INDEX IF NOT EXISTS idx_print_label_printer_profiles_scope "
        "ON print_label_printer_calibration_profiles(tenant_id, user_id, deleted_at)");
    db.execute(
        "CREATE INDEX IF NOT EXISTS idx_print_label_jobs_scope ON print_label_jobs(tenant_id, status, created_at)");
    _ready = true;
}

}  // namespace shelvora::print_labels
