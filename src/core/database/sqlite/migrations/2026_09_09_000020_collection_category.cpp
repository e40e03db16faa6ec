#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/migrations/collection_catalogue_steps.h"
#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/modules/collection_items/holding_upkeep_deferral.h"
#include "core/database/sqlite/modules/collection_items/record_holdings_condition.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The recorded category of the catalogue metadata `json` (an SQL expression): the category group's
// `category` member when it is a text or a number, else a category group that is itself a text or
// a number, else ''. Text that is not valid JSON counts as an empty object.
std::string categoryExpression(const std::string& json) {
    const std::string object = "(CASE WHEN json_valid(" + json + ") THEN " + json + " ELSE '{}' END)";
    const auto scalarAt = [&](std::string_view path) {
        return "CASE WHEN json_type(" + object + ", '" + std::string(path) +
               "') IN ('text', 'integer', 'real') THEN CAST(json_extract(" + object + ", '" + std::string(path) +
               "') AS TEXT) END";
    };
    return "TRIM(COALESCE(" + scalarAt("$.dataFields.category.category") + ", " + scalarAt("$.dataFields.category") +
           ", ''))";
}

// A library catalogue row's own metadata, or that of its organization row of the same organization.
std::string libraryMetadata(const std::string& row) {
    return "COALESCE(" + row + ".local_metadata_json, (SELECT tc.local_metadata_json FROM tenant_catalogs tc WHERE tc.id = " +
           row + ".tenant_catalog_id AND tc.tenant_id = " + row + ".tenant_id))";
}

struct CategoryTable {
    std::string_view table;
    std::string_view deletedColumn;
    std::string_view updateColumns;  // the columns whose change recomputes the category
    bool inherits;                   // library rows fall back on their organization row
};

constexpr CategoryTable kCategoryTables[] = {
    {"tenant_catalogs", "detached_at", "local_metadata_json", false},
    {"library_catalogs", "deleted_at", "local_metadata_json, tenant_catalog_id, tenant_id", true},
};

}  // namespace

std::string collectionLibraryCategoryValue(const std::string& row) {
    return categoryExpression(libraryMetadata(row));
}

std::string collectionCategoryValue(const std::string& json) { return categoryExpression(json); }

std::string collectionOrganizationCategoryInsertTriggerSql() {
    const std::string value = categoryExpression("NEW.local_metadata_json");
    return "CREATE TRIGGER tenant_catalogs_category_insert AFTER INSERT ON tenant_catalogs WHEN NEW.recorded_category "
           "IS NOT " + value + " BEGIN UPDATE tenant_catalogs SET recorded_category = " + value +
           " WHERE id = NEW.id; END";
}

void collectionCategoryStep(sqlite::Connection& db) {
    const auto tenantColumns = db.columnNames("tenant_catalogs");
    const auto libraryColumns = db.columnNames("library_catalogs");
    if (!hasColumnNamed(tenantColumns, "local_metadata_json") || !hasColumnNamed(libraryColumns, "tenant_catalog_id"))
        return;

    for (const auto& target : kCategoryTables) {
        const std::string table(target.table);
        const auto& columns = target.inherits ? libraryColumns : tenantColumns;
        if (!hasColumnNamed(columns, "recorded_category")) {
            db.execute("ALTER TABLE " + table + " ADD COLUMN recorded_category TEXT NOT NULL DEFAULT ''");
            const std::string source = target.inherits ? libraryMetadata(table) : table + ".local_metadata_json";
            db.execute("UPDATE " + table + " SET recorded_category = " + categoryExpression(source));
        }
        const std::string deleted(target.deletedColumn);
        const std::string source = target.inherits ? libraryMetadata("NEW") : "NEW.local_metadata_json";
        // Only the holdings' categories are searched; an organization record's category is read
        // through its holding's (COALESCE), which no index serves.
        if (target.inherits) {
            db.execute("CREATE INDEX IF NOT EXISTS " + table + "_category_lookup ON " + table +
                       "(tenant_id, material_type_key, recorded_category, " + deleted + ")");
            db.execute("CREATE INDEX IF NOT EXISTS " + table + "_category_filter ON " + table +
                       "(tenant_id, recorded_category, " + deleted + ")");
        }

        const std::string body = " BEGIN UPDATE " + table + " SET recorded_category = " + categoryExpression(source) +
                                 " WHERE id = NEW.id; END";
        // A bulk write of holdings works the new rows' categories out once at its end; a row inserted
        // with its category already right is not written a second time.
        std::string insertWhen;
        if (target.inherits) {
            collection::ensureHoldingUpkeepDeferral(db);
            insertWhen = collection::holdingInsertTriggerWhen(db, table + "_category_insert", "recorded_category",
                                                              categoryExpression(source));
        } else {
            // A row inserted with its category already worked out (as a bulk import writes it) is
            // not written a second time.
            const std::string differs = "NEW.recorded_category IS NOT ";
            collection::dropTriggerWithout(db, table + "_category_insert", differs);
            insertWhen = " WHEN " + differs + categoryExpression(source);
        }
        db.execute("CREATE TRIGGER IF NOT EXISTS " + table + "_category_insert AFTER INSERT ON " + table + insertWhen +
                   body);
        db.execute("CREATE TRIGGER IF NOT EXISTS " + table + "_category_update AFTER UPDATE OF " +
                   std::string(target.updateColumns) + " ON " + table + body);
    }

    db.execute(
        "CREATE TRIGGER IF NOT EXISTS collection_category_inherit AFTER UPDATE OF local_metadata_json "
        "ON tenant_catalogs BEGIN UPDATE library_catalogs SET recorded_category = " +
        categoryExpression("NEW.local_metadata_json") +
        " WHERE tenant_catalog_id = NEW.id AND tenant_id = NEW.tenant_id AND local_metadata_json IS NULL; END");
}

namespace {

class CollectionCategoryMigration final : public SqliteMigration {
public:
    CollectionCategoryMigration()
        : SqliteMigration("2026_09_09_000020_collection_category", "Index recorded categories for collection filtering") {}

protected:
    void runUp(sqlite::Connection& executor) const override { collectionCategoryStep(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CollectionCategoryMigration)

}  // namespace shelvora::migrations
