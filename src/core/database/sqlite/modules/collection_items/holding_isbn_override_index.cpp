#include "core/database/sqlite/modules/collection_items/holding_isbn_override_index.h"

#include <array>

#include "core/database/sqlite/scoped_catalog_sql.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {

namespace {

std::string overrides(std::string_view column) {
    const std::string name(column);
    return "CASE WHEN json_valid(" + name + ") THEN " + name + " ELSE '{}' END";
}

}  // namespace

std::string holdingIsbnOverride(std::string_view column, std::string_view path) {
    return "json_extract(" + overrides(column) + ", '" + std::string(path) + "')";
}

std::string holdingKeepsIsbnOverride(std::string_view column, std::string_view path) {
    return "json_type(" + overrides(column) + ", '" + std::string(path) + "') IS NOT NULL";
}

void ensureHoldingIsbnOverrideIndexes(sqlite::Connection& db) {
    if (!db.tableExists("library_catalogs")) return;
    const std::array<std::pair<const char*, std::string_view>, 2> indexes = {{
        {"idx_library_catalogs_isbn13_override", ScopedCatalogSql::isbn13Source().overridePath},
        {"idx_library_catalogs_isbn10_override", ScopedCatalogSql::isbn10Source().overridePath},
    }};
    for (const auto& [name, path] : indexes) {
        db.execute(std::string("CREATE INDEX IF NOT EXISTS ") + name + " ON library_catalogs(LOWER(" +
                   holdingIsbnOverride("local_metadata_json", path) + ")) WHERE " +
                   holdingKeepsIsbnOverride("local_metadata_json", path));
    }
}

}  // namespace shelvora::collection
