#include "core/database/sqlite/migrations/library_card_templates_table.h"

#include <algorithm>
#include <string>

#include "core/database/sqlite/migrations/migration_steps.h"

namespace shelvora::migrations {

const std::vector<SqliteSchema::ColumnDeclaration>& libraryCardTemplateColumns() {
    static const std::vector<SqliteSchema::ColumnDeclaration> columns = {
        {"description", "TEXT"},
        {"category", "TEXT DEFAULT 'general'"},
        {"template_type", "TEXT DEFAULT 'horizontal'"},
        {"orientation", "TEXT DEFAULT 'landscape'"},
        {"status", "TEXT DEFAULT 'active'"},
        {"is_default", "INTEGER DEFAULT 0"},
        {"is_protected", "INTEGER DEFAULT 0"},
        {"is_favorite", "INTEGER DEFAULT 0"},
        {"tags", "TEXT"},
        {"template_json", "TEXT"},
        {"canvas", "TEXT"},
        {"front_design", "TEXT"},
        {"back_design", "TEXT"},
        {"print_settings", "TEXT"},
        {"thumbnail_path", "TEXT"},
        {"version", "INTEGER DEFAULT 1"},
        {"created_at", "TEXT"},
        {"updated_at", "TEXT"},
        {"deleted_at", "TEXT"},
    };
    return columns;
}

std::vector<SqliteSchema::ColumnDeclaration> libraryCardTemplateColumnsExcept(
    const std::vector<std::string_view>& leftOut) {
    std::vector<SqliteSchema::ColumnDeclaration> columns;
    for (const auto& column : libraryCardTemplateColumns()) {
        if (std::find(leftOut.begin(), leftOut.end(), column.first) == leftOut.end()) {
            columns.push_back(column);
        }
    }
    return columns;
}

void createLibraryCardTemplatesTable(sqlite::Connection& db,
                                     const std::vector<SqliteSchema::ColumnDeclaration>& columns) {
    std::string sql =
        "CREATE TABLE IF NOT EXISTS library_card_templates (\n"
        "    id TEXT PRIMARY KEY,\n"
        "    tenant_id TEXT NOT NULL,\n"
        "    name TEXT NOT NULL";
    for (const auto& [name, declaration] : columns) {
        sql += ",\n    ";
        sql += name;
        sql += ' ';
        sql += declaration;
    }
    sql += "\n)";
    db.execute(sql);
}

void createLibraryCardTemplateIndexes(sqlite::Connection& db) {
    db.execute(
        "CREATE INDEX IF NOT EXISTS idx_library_card_templates_tenant "
        "ON library_card_templates(tenant_id, status, updated_at)");
    db.execute(
        "CREATE INDEX IF NOT EXISTS idx_library_card_templates_type "
        "ON library_card_templates(tenant_id, status, template_type)");
}

void createLibraryCardTemplateNameIndex(sqlite::Connection& db) {
    createUniqueIndexOrLookup(db, "idx_library_card_templates_tenant_name", "library_card_templates",
                              "tenant_id, name COLLATE NOCASE");
}

}  // namespace shelvora::migrations
