#include "core/database/sqlite/modules/collection_items/overdue_reminder_sources.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/text.h"

namespace shelvora::collection {

std::vector<nlohmann::ordered_json> overdueReminderSources(SqliteDatabase& database, const std::string& tenantId,
                                                           const std::vector<std::string>& transactionIds) {
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    for (const auto& raw : transactionIds) {
        std::string id = trim(raw);
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
    }
    if (ids.empty() || trim(tenantId).empty()) return {};

    database.collectionItems().schema().ensureTables();
    // Full access: every library; otherwise only the listed ones (none when the list is empty).
    const auto libraries = database.currentActorLibraryIds();
    std::string sql =
        "SELECT ct.*, c.primary_title FROM circulation_transactions ct "
        "LEFT JOIN library_catalogs lc ON lc.id = ct.library_catalog_id "
        "LEFT JOIN catalogs c ON c.id = lc.catalog_id "
        "WHERE ct.tenant_id = ? AND ct.id IN (SELECT value FROM json_each(?)) AND ct.member_id IS NOT NULL";
    sqlite::Params params = {tenantId, ids.dump()};
    if (libraries) {
        sql += " AND ct.library_id IN (SELECT value FROM json_each(?))";
        params.push_back(nlohmann::ordered_json(*libraries).dump());
    }
    return database.withConnection([&](sqlite::Connection& db) { return db.query(sql, params); });
}

}  // namespace shelvora::collection
