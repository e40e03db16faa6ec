#include "core/database/sqlite/modules/material_types/material_type_tables.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace shelvora::material_types {
namespace {

using Column = std::pair<const char*, const char*>;

// Every column in table order with the definition an ALTER TABLE adds it with.
const std::vector<Column> kTypeColumns = {
    {"id", "TEXT"},
    {"tenant_id", "TEXT"},
    {"material_key", "TEXT"},
    {"name", "TEXT"},
    {"nature", "TEXT DEFAULT 'Physical'"},
    {"record_flow", "TEXT DEFAULT 'Non-periodical'"},
    {"format", "TEXT DEFAULT 'Print'"},
    {"identifiers", "TEXT DEFAULT 'Accession, Barcode/QR'"},
    {"workflow", "TEXT DEFAULT 'Catalog record with item copies'"},
    {"behavior_json", "TEXT"},
    {"field_groups_json", "TEXT"},
    {"display_order", "INTEGER DEFAULT 0"},
    {"created_at", "TEXT"},
    {"updated_at", "TEXT"},
    {"description", "TEXT"},
    {"icon_key", "TEXT"},
    {"data_fields_json", "TEXT"},
    {"copy_fields_json", "TEXT"},
    {"category_config_json", "TEXT"},
    {"cataloging_config_json", "TEXT"},
    {"advanced_config_json", "TEXT"},
};

const std::vector<Column> kSettingsColumns = {
    {"id", "TEXT"},
    {"tenant_id", "TEXT"},
    {"default_key", "TEXT DEFAULT 'book'"},
    {"visible_keys_json", "TEXT"},
    {"created_at", "TEXT"},
    {"updated_at", "TEXT"},
};

// Names and definitions come from the fixed lists above.
void addMissingColumns(sqlite::Connection& db, const char* table, const std::vector<Column>& columns) {
    const auto existing = db.columnNames(table);
    for (const auto& [name, definition] : columns) {
        if (std::find(existing.begin(), existing.end(), name) != existing.end()) continue;
        db.execute(std::string("ALTER TABLE ") + table + " ADD COLUMN " + name + " " + definition);
    }
}

}  // namespace

void ensureMaterialTypeTables(sqlite::Connection& db) {
    // The columns added since the table's first form close its last line the way ADD COLUMN
    // writes them, so a new table has the same definition text as an older one after
    // addMissingColumns, without the engine reloading the whole schema once per added column.
    db.execute(R"(CREATE TABLE IF NOT EXISTS collection_material_types (
        id TEXT PRIMARY KEY,
        tenant_id TEXT NOT NULL,
        material_key TEXT NOT NULL,
        name TEXT NOT NULL,
        nature TEXT DEFAULT 'Physical',
        record_flow TEXT DEFAULT 'Non-periodical',
        format TEXT DEFAULT 'Print',
        identifiers TEXT DEFAULT 'Accession, Barcode/QR',
        workflow TEXT DEFAULT 'Catalog record with item copies',
        behavior_json TEXT,
        field_groups_json TEXT,
        display_order INTEGER DEFAULT 0,
        created_at TEXT,
        updated_at TEXT
    , description TEXT, icon_key TEXT, data_fields_json TEXT, copy_fields_json TEXT, category_config_json TEXT, )"
               R"(cataloging_config_json TEXT, advanced_config_json TEXT))");
    addMissingColumns(db, "collection_material_types", kTypeColumns);
    db.execute(
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_collection_material_types_tenant_key "
        "ON collection_material_types(tenant_id, material_key)");
    db.execute(
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_collection_material_types_tenant_name "
        "ON collection_material_types(tenant_id, name)");
    db.execute(R"(CREATE TABLE IF NOT EXISTS collection_material_type_settings (
        id TEXT PRIMARY KEY,
        tenant_id TEXT NOT NULL UNIQUE,
        default_key TEXT DEFAULT 'book',
        visible_keys_json TEXT,
        created_at TEXT,
        updated_at TEXT
    ))");
    addMissingColumns(db, "collection_material_type_settings", kSettingsColumns);
}

}  // namespace shelvora::material_types
