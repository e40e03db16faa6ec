#include "core/database/sqlite/modules/collection_items/category_options.h"

#include <algorithm>

#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/collection_category_filter.h"
#include "core/utils/text.h"
#include "core/utils/search_text.h"

namespace shelvora::collection {

namespace {
constexpr int kOptionLimit = 100;
}

CategoryOptions::CategoryOptions(SqliteDatabase& database, CollectionSchema& schema)
    : _database(database), _schema(schema) {}

Json CategoryOptions::getCollectionCategoryOptions(const CategoryOptionsRequest& request) {
    // Refuses a blank or "all" material type before anything is read.
    decodeCollectionCategoryFilter(std::string_view("\"\""), std::string_view(request.materialType));
    const std::string libraryId = request.libraryId ? trim(*request.libraryId) : std::string();
    if (!libraryId.empty()) _database.requireCurrentActorLibraryAccess({libraryId});
    _schema.ensureTables();

    const std::string tenantId = trim(request.tenantId);
    const std::string materialType = trim(request.materialType);
    std::string source;
    sqlite::Params args;
    if (!libraryId.empty() && !request.forReport) {
        // Every organization record, as the library sees it: its own row's values when it holds one.
        source =
            "SELECT COALESCE(lc.recorded_category, tc.recorded_category) AS category FROM tenant_catalogs tc "
            "INNER JOIN catalogs c ON c.id = tc.catalog_id INNER JOIN libraries l ON l.id = ? AND l.tenant_id = "
            "tc.tenant_id LEFT JOIN library_catalogs lc ON lc.tenant_catalog_id = tc.id AND lc.tenant_id = "
            "tc.tenant_id AND lc.library_id = l.id AND lc.deleted_at IS NULL WHERE tc.tenant_id = ? AND "
            "tc.detached_at IS NULL AND COALESCE(lc.material_type_key, tc.material_type_key, 'book') = ?";
        args = {libraryId, tenantId, materialType};
    } else {
        source =
            "SELECT lc.recorded_category AS category FROM library_catalogs lc INNER JOIN catalogs c ON c.id = "
            "lc.catalog_id WHERE lc.tenant_id = ? AND lc.deleted_at IS NULL AND lc.material_type_key = ?";
        args = {tenantId, materialType};
        if (!libraryId.empty()) {
            source += " AND lc.library_id = ?";
            args.emplace_back(libraryId);
        } else if (const auto libraries = _database.currentActorLibraryIds()) {
            if (libraries->empty()) {
                source += " AND 1 = 0";
            } else {
                source += " AND lc.library_id IN (";
                for (std::size_t i = 0; i < libraries->size(); ++i) {
                    source += i == 0 ? "?" : ", ?";
                    args.emplace_back((*libraries)[i]);
                }
                source += ")";
            }
        }
    }
    if (request.search && !request.search->empty()) {
        source = "SELECT category FROM (" + source + ") WHERE category LIKE ? ESCAPE '\\'";
        args.emplace_back("%" + sqlite::escapeLike(boundedSearchText(*request.search)) + "%");
    }

    const int limit = std::clamp(request.limit, 1, kOptionLimit);
    const int offset = std::max(request.offset, 0);
    return _database.withConnection([&](sqlite::Connection& db) {
        sqlite::Params pageArgs = args;
        pageArgs.emplace_back(limit);
        pageArgs.emplace_back(offset);
        // One walk of the holdings gives the page and the count of distinct categories (a NULL
        // one is listed but not counted, as COUNT(DISTINCT) does); only a page past the end needs
        // a count of its own.
        const auto rows = db.query("SELECT category, COUNT(category) OVER () AS total FROM (SELECT DISTINCT category FROM (" +
                                       source + ")) ORDER BY category COLLATE BINARY LIMIT ? OFFSET ?",
                                   pageArgs);
        Json count = rows.empty() ? Json(0) : rows.front()["total"];
        if (rows.empty() && offset > 0) {
            const auto counted = db.queryValue("SELECT COUNT(DISTINCT category) FROM (" + source + ")", args);
            count = counted ? counted->toJson() : Json(nullptr);
        }
        Json items = Json::array();
        for (const auto& row : rows) {
            const std::string raw = row["category"].is_string() ? row["category"].get<std::string>()
                                                                : scalarText(row["category"]);
            items.push_back(Json{{"raw", raw}, {"value", Json(raw).dump()}});
        }
        return Json{{"items", std::move(items)},
                    {"total", count.is_number_integer() ? count.get<std::int64_t>() : 0},
                    {"limit", limit},
                    {"offset", offset}};
    });
}

}  // namespace shelvora::collection
