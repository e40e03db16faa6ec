#include "core/database/sqlite/modules/collection_items/bulk_refresh.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/collection_items/derived_row_support.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"
#include "core/database/sqlite/modules/collection_items/lending_restriction_flag.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/text.h"

// The bulk form writes what the single refresh writes except where it reads aggregates instead
// of distinct values: it counts circulations of the library catalogue in any organization or
// library, counts identifiers from the copy columns only, takes status tokens after the copy
// status normalisation (a stored circulation state fails the call), and keeps every copy's
// identifiers, shelf, status and raw metadata text with repeats. A later single refresh of the
// same library catalogue replaces those rows.
namespace shelvora::collection {

namespace {


constexpr const char* kBulkRefreshStatusWord =
    "LOWER(TRIM(COALESCE(status, ''), ' ' || char(9) || char(10) || char(11) || char(12) || char(13)))";

std::string bulkRefreshPlaceholders(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "?" : ", ?";
    return text;
}

sqlite::Params bulkRefreshIdParams(const std::vector<std::string>& ids) { return sqlite::Params(ids.begin(), ids.end()); }

std::int64_t intOf(const Json& value) { return value.is_number() ? value.get<std::int64_t>() : 0; }

std::map<std::string, std::string> createdAtById(sqlite::Connection& executor, derived::DerivedTable table,
                                                 const std::vector<std::string>& ids) {
    std::map<std::string, std::string> result;
    for (const auto& row : executor.query(std::string("SELECT library_catalog_id, created_at FROM ") +
                                              derived::tableName(table) + " WHERE library_catalog_id IN (" +
                                              bulkRefreshPlaceholders(ids.size()) + ")",
                                          bulkRefreshIdParams(ids))) {
        if (auto createdAt = nullableText(row["created_at"])) result[derived::columnText(row["library_catalog_id"])] = *createdAt;
    }
    return result;
}

void bulkRefreshDeleteDerivedRows(sqlite::Connection& executor, const std::vector<std::string>& ids) {
    if (ids.empty()) return;
    const std::string in = " WHERE library_catalog_id IN (" + bulkRefreshPlaceholders(ids.size()) + ")";
    executor.execute("DELETE FROM library_catalog_copy_summary" + in, bulkRefreshIdParams(ids));
    executor.execute("DELETE FROM copy_search_index" + in, bulkRefreshIdParams(ids));
}

class BulkRefresh {
public:
    BulkRefresh(sqlite::Connection& executor, std::string refreshedAt)
        : _executor(executor), _refreshedAt(std::move(refreshedAt)),
          _insertSummary(executor,
                         "INSERT OR REPLACE INTO library_catalog_copy_summary (library_catalog_id, tenant_id, "
                         "library_id, total_copies, current_periodical_issue_count, available_count, issued_count, "
                         "lost_count, damaged_count, withdrawn_count, attention_count, restricted_count, "
                         "current_identifier_count, status_summary, status_text, refreshed_at, created_at, "
                         "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          _insertSearchIndex(executor,
                             "INSERT OR REPLACE INTO copy_search_index (library_catalog_id, tenant_id, library_id, "
                             "catalog_id, material_type_key, title_text, identifier_text, copy_identifier_text, "
                             "shelf_text, status_text, search_text, refreshed_at, created_at, updated_at) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)") {}

    void refreshChunk(const std::vector<std::string>& chunk) {
        const auto catalogs = readCatalogs(chunk);
        std::vector<const Json*> live;
        std::vector<std::string> liveIds;
        std::vector<std::string> goneIds;
        std::unordered_set<std::string> liveSet;
        for (const auto& row : catalogs) {
            const auto id = trim(derived::columnText(row["id"]));
            if (trim(derived::columnText(row["deleted_at"])).empty() && liveSet.insert(id).second) {
                live.push_back(&row);
                liveIds.push_back(id);
            }
        }
        for (const auto& id : chunk) {
            if (!liveSet.contains(id)) goneIds.push_back(id);
        }
        // The chunk's rows change the holdings' search text: noted at once, not by a trigger per row.
        noteHoldingsForSearchText(_executor, chunk);
        bulkRefreshDeleteDerivedRows(_executor, goneIds);
        if (liveIds.empty()) return;

        const auto aggregates = readAggregates(liveIds);
        const auto periodicals = readPeriodicalCopies(live);
        const auto circulations = readCirculations(liveIds);
        const auto summaryCreated = createdAtById(_executor, derived::DerivedTable::Summary, liveIds);
        const auto indexCreated = createdAtById(_executor, derived::DerivedTable::SearchIndex, liveIds);

        // Every row is built before the first write, so a refused status leaves nothing half-written.
        std::vector<std::pair<sqlite::Params, sqlite::Params>> writes;
        for (std::size_t i = 0; i < live.size(); ++i) {
            const Json& catalog = *live[i];
            const auto& id = liveIds[i];
            const auto tenantId = derived::columnText(catalog["tenant_id"]);
            const auto libraryId = derived::columnText(catalog["library_id"]);
            const auto catalogId = derived::columnText(catalog["catalog_id"]);
            if (tenantId.empty() || libraryId.empty() || catalogId.empty()) continue;
            const auto aggregate = aggregates.find(id);
            const Json counts = aggregate != aggregates.end() ? aggregate->second : Json::object();
            const auto circulation = circulations.find(id);
            const std::int64_t issued = circulation != circulations.end() ? circulation->second : 0;
            const auto periodical = periodicals.find(id);
            const std::int64_t periodicalCount =
                periodical != periodicals.end() ? periodicalCurrentIssueCount(periodical->second) : 0;
            writes.emplace_back(
                summaryParams(id, tenantId, libraryId, counts, issued, periodicalCount, summaryCreated),
                searchIndexParams(id, tenantId, libraryId, catalogId, catalog, counts, indexCreated));
        }
        for (const auto& [summary, searchIndex] : writes) {
            run(_insertSummary, summary);
            run(_insertSearchIndex, searchIndex);
        }
    }

private:
    static void run(sqlite::Statement& statement, const sqlite::Params& params) {
        statement.reset();
        statement.bind(params);
        while (statement.step()) {
        }
        statement.reset();
    }

    std::vector<Json> readCatalogs(const std::vector<std::string>& ids) {
        return _executor.query(
            "SELECT lc.id, lc.tenant_id, lc.library_id, lc.catalog_id, lc.material_type_key, lc.local_metadata_json, "
            "lc.deleted_at, c.primary_title, c.subtitle, c.publisher_name, c.published_year, c.isbn_10, c.isbn_13, "
            "c.lccn, c.subjects_json, c.metadata_json FROM library_catalogs lc INNER JOIN catalogs c "
            "ON c.id = lc.catalog_id WHERE lc.id IN (" + bulkRefreshPlaceholders(ids.size()) + ")",
            bulkRefreshIdParams(ids));
    }

    std::unordered_map<std::string, Json> readAggregates(const std::vector<std::string>& ids) {
        const std::string status = kBulkRefreshStatusWord;
        std::unordered_map<std::string, Json> result;
        for (auto& row : _executor.query(
                 "SELECT library_catalog_id, COUNT(*) AS total, "
                 "SUM(CASE WHEN " + status + " = 'available' THEN 1 ELSE 0 END) AS available, "
                 "SUM(CASE WHEN " + status + " = 'lost' THEN 1 ELSE 0 END) AS lost, "
                 "SUM(CASE WHEN " + status + " = 'damaged' THEN 1 ELSE 0 END) AS damaged, "
                 "SUM(CASE WHEN " + status + " = 'withdrawn' THEN 1 ELSE 0 END) AS withdrawn, "
                 "SUM(CASE WHEN " + status + " IN ('lost', 'damaged', 'under repair', 'withdrawn', 'retired') "
                 "THEN 1 ELSE 0 END) AS attention, "
                 "SUM(CASE WHEN " + restrictedCopyCondition(_executor) + " THEN 1 ELSE 0 END) AS restricted, "
                 "SUM(CASE WHEN " + std::string(derived::kCopyHasIdentifierCondition) + " THEN 1 ELSE 0 END) AS identified, "
                 "GROUP_CONCAT(COALESCE(accession_number, '') || ' ' || COALESCE(barcode, '') || ' ' || "
                 "COALESCE(qr_code, '') || ' ' || COALESCE(rfid_uid, ''), ' ') AS identifier_text, "
                 "GROUP_CONCAT(COALESCE(shelf_location, ''), ' ') AS shelf_text, "
                 "GROUP_CONCAT(COALESCE(status, ''), '|') AS status_text, "
                 "GROUP_CONCAT(COALESCE(copy_metadata_json, ''), ' ') AS metadata_text "
                 "FROM copies WHERE library_catalog_id IN (" + bulkRefreshPlaceholders(ids.size()) + ") AND deleted_at IS NULL "
                 "GROUP BY library_catalog_id",
                 bulkRefreshIdParams(ids))) {
            auto id = derived::columnText(row["library_catalog_id"]);
            result[std::move(id)] = std::move(row);
        }
        return result;
    }

    std::unordered_map<std::string, Json> readPeriodicalCopies(const std::vector<const Json*>& live) {
        std::vector<std::string> ids;
        for (const Json* row : live) {
            if (isPeriodicalMaterialType(derived::optionalText((*row)["material_type_key"]))) {
                ids.push_back(trim(derived::columnText((*row)["id"])));
            }
        }
        std::unordered_map<std::string, Json> result;
        if (ids.empty()) return result;
        for (const auto& id : ids) result[id] = Json::array();
        for (const auto& row : _executor.query(
                 std::string("SELECT library_catalog_id, ") + derived::kCopyRowColumns +
                     " FROM copies WHERE library_catalog_id IN (" + bulkRefreshPlaceholders(ids.size()) +
                     ") AND deleted_at IS NULL ORDER BY library_catalog_id, created_at",
                 bulkRefreshIdParams(ids))) {
            result[derived::columnText(row["library_catalog_id"])].push_back(serializeCopyRow(row));
        }
        return result;
    }

    std::unordered_map<std::string, std::int64_t> readCirculations(const std::vector<std::string>& ids) {
        auto params = bulkRefreshIdParams(ids);
        for (const char* word : {"issue", "renewal", "issued", "renewed", "active", "open"}) params.emplace_back(word);
        std::unordered_map<std::string, std::int64_t> result;
        for (const auto& row : _executor.query(
                 std::string("SELECT library_catalog_id, COUNT(DISTINCT ") + derived::kCirculationCopyKey +
                     ") AS count FROM circulation_transactions WHERE library_catalog_id IN (" +
                     bulkRefreshPlaceholders(ids.size()) + ") AND closed_at IS NULL AND LOWER(transaction_type) IN (?, ?) "
                     "AND LOWER(status) IN (?, ?, ?, ?) GROUP BY library_catalog_id",
                 params)) {
            result[derived::columnText(row["library_catalog_id"])] = intOf(row["count"]);
        }
        return result;
    }

    sqlite::Params summaryParams(const std::string& id, const std::string& tenantId, const std::string& libraryId,
                                 const Json& counts, std::int64_t issued, std::int64_t periodicalCount,
                                 const std::map<std::string, std::string>& created) const {
        const auto total = intOf(counts.value("total", Json()));
        const auto available = std::max<std::int64_t>(0, intOf(counts.value("available", Json())) - issued);
        std::vector<std::string> statuses;
        for (const auto& part : split(derived::columnText(counts.value("status_text", Json())), '|')) {
            if (!isBlank(part)) statuses.push_back(normalizeCopyInventoryStatus(Json(part)));
        }
        const auto statusText = statusSummaryTextFromValues(statuses);
        const auto createdAt = created.find(id);
        return {derived::textOrNull(id),
                derived::textOrNull(tenantId),
                derived::textOrNull(libraryId),
                total,
                periodicalCount,
                available,
                issued,
                intOf(counts.value("lost", Json())),
                intOf(counts.value("damaged", Json())),
                intOf(counts.value("withdrawn", Json())),
                intOf(counts.value("attention", Json())),
                intOf(counts.value("restricted", Json())),
                intOf(counts.value("identified", Json())),
                derived::textOrNull(statusSummaryFromValues(statuses, available, total)),
                derived::textOrNull(statusText.value_or("")),
                _refreshedAt,
                createdAt != created.end() ? createdAt->second : _refreshedAt,
                _refreshedAt};
    }

    sqlite::Params searchIndexParams(const std::string& id, const std::string& tenantId, const std::string& libraryId,
                                     const std::string& catalogId, const Json& catalog, const Json& counts,
                                     const std::map<std::string, std::string>& created) const {
        const auto parts = derived::catalogSearchParts(catalog);
        const auto identifierText = trim(derived::columnText(counts.value("identifier_text", Json())));
        const auto shelfText = trim(derived::columnText(counts.value("shelf_text", Json())));
        const auto statusText = trim(derived::columnText(counts.value("status_text", Json())));
        const auto metadataText = trim(derived::columnText(counts.value("metadata_text", Json())));
        const auto searchText = derived::joinNonEmpty({parts.titleText, parts.identifierText, parts.catalogPart, identifierText,
                                              shelfText, statusText, metadataText});
        const auto createdAt = created.find(id);
        return {derived::textOrNull(id),
                derived::textOrNull(tenantId),
                derived::textOrNull(libraryId),
                derived::textOrNull(catalogId),
                derived::textOrNull(derived::columnText(catalog["material_type_key"])),
                derived::textOrNull(parts.titleText),
                derived::textOrNull(parts.identifierText),
                derived::textOrNull(identifierText),
                derived::textOrNull(shelfText),
                derived::textOrNull(statusText),
                derived::textOrNull(searchText),
                _refreshedAt,
                createdAt != created.end() ? createdAt->second : _refreshedAt,
                _refreshedAt};
    }

    sqlite::Connection& _executor;
    std::string _refreshedAt;
    sqlite::Statement _insertSummary;
    sqlite::Statement _insertSearchIndex;
};

}  // namespace

std::vector<std::vector<std::string>> bulkRefreshChunks(const std::vector<Json>& entries) {
    std::vector<std::vector<std::string>> chunks;
    std::unordered_set<std::string> seen;
    for (const auto& entry : entries) {
        const auto id = entry.is_object() ? derived::columnText(entry.value("libraryCatalogId", Json())) : std::string();
        if (id.empty() || !seen.insert(id).second) continue;
        if (chunks.empty() || chunks.back().size() == kBulkRefreshChunkSize) chunks.emplace_back();
        chunks.back().push_back(id);
    }
    return chunks;
}

void refreshExistingImportDerivedDataBulk(sqlite::Connection& executor, const std::vector<Json>& entries) {
    const auto chunks = bulkRefreshChunks(entries);
    if (chunks.empty()) return;
    // Each chunk deletes and writes the holdings' search rows: their text is rebuilt once, at the end.
    HoldingSearchTextDeferral searchText(executor);
    BulkRefresh refresh(executor, utcNow());
    for (const auto& chunk : chunks) refresh.refreshChunk(chunk);
    searchText.finish();
}

void refreshLegacyMigrationCollectionDerivedData(sqlite::Connection& transaction,
                                                 const std::vector<std::string>& libraryCatalogIds) {
    std::vector<Json> entries;
    for (const auto& id : libraryCatalogIds) {
        auto trimmed = trim(id);
        if (!trimmed.empty()) entries.push_back(Json{{"libraryCatalogId", trimmed}});
    }
    refreshExistingImportDerivedDataBulk(transaction, entries);
}

Json RepairResult::toJson() const {
    return Json{{"processed", processed}, {"total", total}, {"limit", limit}, {"offset", offset}, {"hasMore", hasMore}};
}

RepairResult repairCollectionSearchIndex(SqliteDatabase& database, const std::string& tenantId,
                                         const std::string& libraryId) {
    RepairResult result;
    const auto tenant = trim(tenantId);
    if (tenant.empty()) return result;
    const auto library = trim(libraryId);

    std::vector<std::string> ids;
    database.withConnection([&](sqlite::Connection& db) {
        database.collectionItems().schema().ensureTables(db);
        const std::string scope =
            std::string(" FROM library_catalogs WHERE tenant_id = ? AND deleted_at IS NULL") +
            (library.empty() ? "" : " AND library_id = ?");
        sqlite::Params params{tenant};
        if (!library.empty()) params.emplace_back(library);
        result.total = derived::countOf(db, "SELECT COUNT(*) AS count" + scope, params);
        auto pageParams = params;
        pageParams.emplace_back(std::clamp<std::int64_t>(result.limit, 1, 2000));
        pageParams.emplace_back(result.offset);
        for (const auto& row : db.query("SELECT id" + scope + " ORDER BY updated_at ASC, id ASC LIMIT ? OFFSET ?",
                                        pageParams)) {
            ids.push_back(derived::columnText(row["id"]));
        }
    });
    result.processed = static_cast<std::int64_t>(ids.size());
    // One transaction per library catalogue: its two rows change together, and those refreshed
    // before a failure stay refreshed.
    for (const auto& id : ids) {
        if (trim(id).empty()) continue;
        database.executeTransaction([&](sqlite::Connection& db) { refreshLibraryCatalogDerivedData(db, id); });
    }
    result.hasMore = result.processed < result.total;
    return result;
}

}  // namespace shelvora::collection
