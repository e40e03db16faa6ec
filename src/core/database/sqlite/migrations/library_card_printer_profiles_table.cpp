#include "core/database/sqlite/migrations/library_card_printer_profiles_table.h"

#include <string>

#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/modules/members/member_schema.h"

namespace shelvora::migrations {
namespace {

const std::vector<SqliteSchema::ColumnDeclaration>& profileColumns() {
    static const std::vector<SqliteSchema::ColumnDeclaration> columns = {
        {"tenant_id", "TEXT NOT NULL DEFAULT 'local-organization'"},
        {"user_id", "TEXT"},
        {"name", "TEXT NOT NULL DEFAULT 'Default Printer Profile'"},
        {"printer_fingerprint", "TEXT"},
        {"media_type", "TEXT DEFAULT 'finite'"},
        {"page_size", "TEXT DEFAULT 'A4'"},
        {"page_orientation", "TEXT DEFAULT 'portrait'"},
        {"dimension_unit", "TEXT DEFAULT 'mm'"},
        {"paper_width_mm", "REAL"},
        {"paper_height_mm", "REAL"},
        {"start_position", "TEXT DEFAULT 'top_left'"},
        {"duplex_mode", "TEXT DEFAULT 'single_sided'"},
        {"flip_direction", "TEXT DEFAULT 'horizontal'"},
        {"x_offset_mm", "REAL DEFAULT 0"},
        {"y_offset_mm", "REAL DEFAULT 0"},
        {"back_rotation_deg", "INTEGER DEFAULT 0"},
        {"scale_x_percent", "REAL DEFAULT 100"},
        {"scale_y_percent", "REAL DEFAULT 100"},
        {"printer_rotation_deg", "INTEGER DEFAULT 0"},
        {"mirror_print", "INTEGER DEFAULT 0"},
        {"media_detection", "TEXT DEFAULT 'continuous'"},
        {"dpi", "INTEGER DEFAULT 300"},
        {"print_density", "INTEGER DEFAULT 0"},
        {"show_cutting_guides", "INTEGER DEFAULT 1"},
        {"show_registration_marks", "INTEGER DEFAULT 1"},
        {"calibration_data", "TEXT"},
        {"created_at", "TEXT"},
        {"updated_at", "TEXT"},
        {"deleted_at", "TEXT"},
    };
    return columns;
}

// The table made new: the columns above, where tenant_id and name need no default.
std::string createProfilesStatement() {
    std::string sql = "CREATE TABLE IF NOT EXISTS library_card_printer_calibration_profiles (\n    id TEXT PRIMARY KEY";
    for (const auto& [name, declaration] : profileColumns()) {
        sql += ",\n    ";
        sql += name;
        sql += ' ';
        sql += name == "tenant_id" || name == "name" ? std::string_view("TEXT NOT NULL") : declaration;
    }
    return sql + "\n)";
}

}  // namespace

void createLibraryCardPrinterProfileStorage(sqlite::Connection& db) {
    db.execute(createProfilesStatement());
    addMissingColumns(db, "library_card_printer_calibration_profiles", profileColumns());
    db.execute(
        "CREATE INDEX IF NOT EXISTS idx_library_card_calibration_tenant_user "
        "ON library_card_printer_calibration_profiles(tenant_id, user_id, updated_at)");
    db.execute(
        "CREATE INDEX IF NOT EXISTS idx_library_card_calibration_printer "
        "ON library_card_printer_calibration_profiles(tenant_id, user_id, printer_fingerprint)");
    const bool fellBack =
        db.queryValue("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ?",
                      {"idx_library_card_calibration_unique_lookup"})
            .has_value();
    if (!fellBack) {
        createUniqueIndexOrLookup(db, "idx_library_card_calibration_unique", "library_card_printer_calibration_profiles",
                                  "tenant_id, user_id, name COLLATE NOCASE");
    }
    members::ensureMemberIdKeyIndex(db);
}

}  // namespace shelvora::migrations
