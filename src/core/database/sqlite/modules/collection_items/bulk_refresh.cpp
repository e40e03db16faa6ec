#include "core/database/sqlite/modules/collection_items/bulk_refresh.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/bulk_import_support.h"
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

// A column as the JSON row of a query holds it.
Json columnJson(const sqlite::Statement& statement, int column) { return statement.columnValue(column).toJson(); }

std::int64_t intOf(const Json& value) { return value.is_number() ? value.get<std::int64_t>() : 0; }

std::map<std::string, std::string> createdAtById(sqlite::Connection& executor, derived::DerivedTable table,
                                                 const std::vector<std::string>& ids) {
    std::map<std::string, std::string> result;
    auto statement = executor.prepare(std::string("SELECT library_catalog_id, created_at FROM ") +
                                      derived::tableName(table) + " WHERE library_catalog_id IN (" +
                                      bulkRefreshPlaceholders(ids.size()) + ")");
    statement.bind(bulkRefreshIdParams(ids));
    while (statement.step()) {
        if (auto createdAt = nullableText(columnJson(statement, 1))) {
            result[derived::columnText(columnJson(statement, 0))] = std::move(*createdAt);
        }
    }
    return result;
}

// The columns of one library catalogue and its record that the refresh reads.
struct CatalogRow {
    std::string id, tenantId, libraryId, catalogId, deletedAt;
    Json materialTypeKey;
    derived::CatalogColumns columns;
};

// One library catalogue's copy aggregates (live copies only).
struct CopyAggregate {
    std::int64_t total = 0, available = 0, lost = 0, damaged = 0, withdrawn = 0, attention = 0, restricted = 0,
                 identified = 0;
    std::string identifierText, shelfText, statusText, metadataText;
};

void bulkRefreshDeleteDerivedRows(sqlite::Connection& executor, const std::vector<std::string>& ids) {
    if (ids.empty()) return;
    const std::string in = " WHERE library_catalog_id IN (" + bulkRefreshPlaceholders(ids.size()) + ")";
    executor.execute("DELETE FROM library_catalog_copy_summary" + in, bulkRefreshIdParams(ids));
    executor.execute("DELETE FROM copy_search_index" + in, bulkRefreshIdParams(ids));
}

class BulkRefresh {
public:
    BulkRefresh(sqlite::Connection& executor, std::string refreshedAt, bool holdingsNoted = false)
        : _executor(executor), _refreshedAt(std::move(refreshedAt)), _holdingsNoted(holdingsNoted),
          _summaryRowsKept(holdsRows(executor, derived::DerivedTable::Summary)),
          _indexRowsKept(holdsRows(executor, derived::DerivedTable::SearchIndex)) {}

    void refreshChunk(const std::vector<std::string>& chunk) {
        const auto catalogs = readCatalogs(chunk);
        std::vector<const CatalogRow*> live;
        std::vector<std::string> liveIds;
        std::vector<std::string> goneIds;
        std::unordered_set<std::string> liveSet;
        for (const auto& row : catalogs) {
            auto id = trim(row.id);
            if (trim(row.deletedAt).empty() && liveSet.insert(id).second) {
                live.push_back(&row);
                liveIds.push_back(std::move(id));
            }
        }
        for (const auto& id : chunk) {
            if (!liveSet.contains(id)) goneIds.push_back(id);
        }
        // The chunk's rows change the holdings' search text: noted at once, not by a trigger per row.
        if (!_holdingsNoted) noteHoldingsForSearchText(_executor, chunk);
        bulkRefreshDeleteDerivedRows(_executor, goneIds);
        if (liveIds.empty()) return;

        const auto aggregates = readAggregates(liveIds);
        const auto periodicals = readPeriodicalCopies(live, liveIds);
        const auto circulations = readCirculations(liveIds);
        const auto summaryCreated = createdAt(derived::DerivedTable::Summary, liveIds);
        const auto indexCreated = createdAt(derived::DerivedTable::SearchIndex, liveIds);

        // Every row is built before the first write, so a refused status leaves nothing half-written.
        const CopyAggregate none;
        std::vector<std::pair<sqlite::Params, sqlite::Params>> writes;
        writes.reserve(live.size());
        for (std::size_t i = 0; i < live.size(); ++i) {
            const CatalogRow& catalog = *live[i];
            const auto& id = liveIds[i];
            if (catalog.tenantId.empty() || catalog.libraryId.empty() || catalog.catalogId.empty()) continue;
            const auto aggregate = aggregates.find(id);
            const CopyAggregate& counts = aggregate != aggregates.end() ? aggregate->second : none;
            const auto circulation = circulations.find(id);
            const std::int64_t issued = circulation != circulations.end() ? circulation->second : 0;
            const auto periodical = periodicals.find(id);
            const std::int64_t periodicalCount =
                periodical != periodicals.end() ? periodicalCurrentIssueCount(periodical->second) : 0;
            writes.emplace_back(summaryParams(id, catalog, counts, issued, periodicalCount, summaryCreated),
                                searchIndexParams(id, catalog, counts, indexCreated));
        }
        // Each table's rows go as multi-row inserts; neither table's triggers read the other.
        QueuedWrites summaries;
        QueuedWrites searchIndexes;
        for (auto& [summary, searchIndex] : writes) {
            summaries.add(kInsertSummary, std::move(summary));
            searchIndexes.add(kInsertSearchIndex, std::move(searchIndex));
        }
        summaries.commit(_executor);
        searchIndexes.commit(_executor);
    }

private:
    static constexpr const char* kInsertSummary =
        "INSERT OR REPLACE INTO library_catalog_copy_summary (library_catalog_id, tenant_id, library_id, "
        "total_copies, current_periodical_issue_count, available_count, issued_count, lost_count, damaged_count, "
        "withdrawn_count, attention_count, restricted_count, current_identifier_count, status_summary, status_text, "
        "refreshed_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    static constexpr const char* kInsertSearchIndex =
        "INSERT OR REPLACE INTO copy_search_index (library_catalog_id, tenant_id, library_id, catalog_id, "
        "material_type_key, title_text, identifier_text, copy_identifier_text, shelf_text, status_text, search_text, "
        "refreshed_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

    static bool holdsRows(sqlite::Connection& executor, derived::DerivedTable table) {
        return executor.queryValue(std::string("SELECT 1 FROM ") + derived::tableName(table) + " LIMIT 1").has_value();
    }

    // The created_at each id's stored row keeps. A table that held no row when the refresh began
    // holds only rows of this refresh, whose created_at is its own time (a fresh library's
    // publication): nothing to read.
    std::map<std::string, std::string> createdAt(derived::DerivedTable table, const std::vector<std::string>& ids) {
        const bool kept = table == derived::DerivedTable::Summary ? _summaryRowsKept : _indexRowsKept;
        return kept ? createdAtById(_executor, table, ids) : std::map<std::string, std::string>();
    }

    std::vector<CatalogRow> readCatalogs(const std::vector<std::string>& ids) {
        auto statement = _executor.prepare(
            "SELECT lc.id, lc.tenant_id, lc.library_id, lc.catalog_id, lc.material_type_key, lc.local_metadata_json, "
            "lc.deleted_at, c.primary_title, c.subtitle, c.publisher_name, c.published_year, c.isbn_10, c.isbn_13, "
            "c.lccn, c.subjects_json, c.metadata_json FROM library_catalogs lc INNER JOIN catalogs c "
            "ON c.id = lc.catalog_id WHERE lc.id IN (" + bulkRefreshPlaceholders(ids.size()) + ")");
        statement.bind(bulkRefreshIdParams(ids));
        std::vector<CatalogRow> rows;
        rows.reserve(ids.size());
        const auto text = [&](int column) { return derived::columnText(columnJson(statement, column)); };
        while (statement.step()) {
            CatalogRow& row = rows.emplace_back();
            row.id = text(0);
            row.tenantId = text(1);
            row.libraryId = text(2);
            row.catalogId = text(3);
            row.materialTypeKey = columnJson(statement, 4);
            row.deletedAt = text(6);
            row.columns = {columnJson(statement, 5),  columnJson(statement, 7),  columnJson(statement, 8),
                           columnJson(statement, 9),  columnJson(statement, 10), columnJson(statement, 11),
                           columnJson(statement, 12), columnJson(statement, 13), columnJson(statement, 14),
                           columnJson(statement, 15)};
        }
        return rows;
    }

    std::unordered_map<std::string, CopyAggregate> readAggregates(const std::vector<std::string>& ids) {
        const std::string status = kBulkRefreshStatusWord;
        auto statement = _executor.prepare(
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
            "GROUP BY library_catalog_id");
        statement.bind(bulkRefreshIdParams(ids));
        std::unordered_map<std::string, CopyAggregate> result;
        result.reserve(ids.size());
        // A count reads as JSON does it (a null one is 0); the texts are those GROUP_CONCAT gives.
        const auto count = [&](int column) { return intOf(columnJson(statement, column)); };
        while (statement.step()) {
            CopyAggregate& row = result[derived::columnText(columnJson(statement, 0))];
            row.total = count(1);
            row.available = count(2);
            row.lost = count(3);
            row.damaged = count(4);
            row.withdrawn = count(5);
            row.attention = count(6);
            row.restricted = count(7);
            row.identified = count(8);
            row.identifierText = derived::columnText(columnJson(statement, 9));
            row.shelfText = derived::columnText(columnJson(statement, 10));
            row.statusText = derived::columnText(columnJson(statement, 11));
            row.metadataText = derived::columnText(columnJson(statement, 12));
        }
        return result;
    }

    std::unordered_map<std::string, Json> readPeriodicalCopies(const std::vector<const CatalogRow*>& live,
                                                               const std::vector<std::string>& liveIds) {
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < live.size(); ++i) {
            if (isPeriodicalMaterialType(derived::optionalText(live[i]->materialTypeKey))) ids.push_back(liveIds[i]);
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
        auto statement = _executor.prepare(
            std::string("SELECT library_catalog_id, COUNT(DISTINCT ") + derived::kCirculationCopyKey +
            ") AS count FROM circulation_transactions WHERE library_catalog_id IN (" +
            bulkRefreshPlaceholders(ids.size()) + ") AND closed_at IS NULL AND LOWER(transaction_type) IN (?, ?) "
            "AND LOWER(status) IN (?, ?, ?, ?) GROUP BY library_catalog_id");
        statement.bind(params);
        while (statement.step()) {
            result[derived::columnText(columnJson(statement, 0))] = intOf(columnJson(statement, 1));
        }
        return result;
    }

    sqlite::Params summaryParams(const std::string& id, const CatalogRow& catalog, const CopyAggregate& counts,
                                 std::int64_t issued, std::int64_t periodicalCount,
                                 const std::map<std::string, std::string>& created) const {
        const auto total = counts.total;
        const auto available = std::max<std::int64_t>(0, counts.available - issued);
        std::vector<std::string> statuses;
        for (const auto& part : split(counts.statusText, '|')) {
            if (!isBlank(part)) statuses.push_back(normalizeCopyInventoryStatus(Json(part)));
        }
        const auto statusText = statusSummaryTextFromValues(statuses);
        const auto createdAt = created.find(id);
        return {derived::textOrNull(id),
                derived::textOrNull(catalog.tenantId),
                derived::textOrNull(catalog.libraryId),
                total,
                periodicalCount,
                available,
                issued,
                counts.lost,
                counts.damaged,
                counts.withdrawn,
                counts.attention,
                counts.restricted,
                counts.identified,
                derived::textOrNull(statusSummaryFromValues(statuses, available, total)),
                derived::textOrNull(statusText.value_or("")),
                _refreshedAt,
                createdAt != created.end() ? createdAt->second : _refreshedAt,
                _refreshedAt};
    }

    sqlite::Params searchIndexParams(const std::string& id, const CatalogRow& catalog, const CopyAggregate& counts,
                                     const std::map<std::string, std::string>& created) const {
        const auto parts = derived::catalogSearchParts(catalog.columns);
        const auto identifierText = trim(counts.identifierText);
        const auto shelfText = trim(counts.shelfText);
        const auto statusText = trim(counts.statusText);
        const auto searchText = derived::joinNonEmpty({parts.titleText, parts.identifierText, parts.catalogPart,
                                                       identifierText, shelfText, statusText, trim(counts.metadataText)});
        const auto createdAt = created.find(id);
        return {derived::textOrNull(id),
                derived::textOrNull(catalog.tenantId),
                derived::textOrNull(catalog.libraryId),
                derived::textOrNull(catalog.catalogId),
                derived::textOrNull(derived::columnText(catalog.materialTypeKey)),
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
    bool _holdingsNoted;
    bool _summaryRowsKept;
    bool _indexRowsKept;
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
    refreshLegacyMigrationCollectionDerivedData(transaction, [&](const auto& take) {
        for (const auto& id : libraryCatalogIds) take(id);
    });
}

void refreshLegacyMigrationCollectionDerivedData(sqlite::Connection& transaction,
                                                 const LibraryCatalogIdSource& forEachId, bool holdingsNoted) {
    std::optional<HoldingSearchTextDeferral> searchText;
    std::optional<BulkRefresh> refresh;
    std::vector<std::string> chunk;
    std::unordered_set<std::string> inChunk;
    const auto refreshChunk = [&] {
        if (chunk.empty()) return;
        if (!refresh) {
            // As in the import's bulk form: the holdings' search text is rebuilt once, at the end.
            searchText.emplace(transaction);
            refresh.emplace(transaction, utcNow(), holdingsNoted);
        }
        refresh->refreshChunk(chunk);
        chunk.clear();
        inChunk.clear();
    };
    forEachId([&](const std::string& id) {
        auto trimmed = trim(id);
        if (trimmed.empty() || !inChunk.insert(trimmed).second) return;
        chunk.push_back(std::move(trimmed));
        if (chunk.size() == kBulkRefreshChunkSize) refreshChunk();
    });
    refreshChunk();
    if (searchText) searchText->finish();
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
