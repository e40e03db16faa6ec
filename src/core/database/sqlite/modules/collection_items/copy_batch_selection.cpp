// How a copy batch chooses its copies: by ids, by criteria, or both.
#include <algorithm>
#include <charconv>

#include "core/database/sqlite/modules/collection_items/copy_batch_actions.h"
#include "core/database/sqlite/modules/collection_items/copy_batch_support.h"
#include "core/database/sqlite/modules/collection_items/copy_circulation_guards.h"
#include "core/utils/search_text.h"

namespace shelvora::collection {

namespace {

std::optional<long long> wholeNumber(const Json& value) {
    if (value.is_number_integer() || value.is_number_unsigned()) return value.get<long long>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (number == static_cast<double>(static_cast<long long>(number))) return static_cast<long long>(number);
        return std::nullopt;
    }
    if (!value.is_string()) return std::nullopt;
    auto text = trim(value.get<std::string>());
    if (!text.empty() && text.front() == '+') text.erase(0, 1);
    long long number = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return number;
}

}  // namespace

std::optional<long long> CopyBatchActions::requestedCriteriaLimit(const Json& criteria) {
    if (!criteria.is_object() || !criteria.contains("limit")) return std::nullopt;
    return wholeNumber(criteria["limit"]);
}

long long CopyBatchActions::criteriaLimit(const Json& criteria) {
    const auto requested = requestedCriteriaLimit(criteria);
    if (!requested) return kDefaultCriteriaLimit;
    return std::clamp(*requested, 1LL, kMaxCriteriaLimit);
}

std::vector<Json> CopyBatchActions::copyRowsForBatch(sqlite::Connection& executor, const std::string& tenantId,
                                                     const std::vector<std::string>& ids, bool active,
                                                     const Json& criteria) {
    const auto distinctIds = batch::distinctTexts(ids);
    const Json noCriteria = Json::object();
    const Json& map = criteria.is_object() ? criteria : noCriteria;
    const auto libraryCatalogIds =
        batch::distinctTexts(map.contains("libraryCatalogIds") ? stringList(map["libraryCatalogIds"])
                                                               : std::vector<std::string>());
    const auto libraryId = nullableText(map, "libraryId");
    const auto materialType = nullableText(map, "materialType");
    const auto status = nullableText(map, "status");
    const auto search = nullableText(map, "search");
    if (distinctIds.empty() && libraryCatalogIds.empty() && !libraryId && !materialType && !status && !search) {
        return {};
    }

    std::string sql = "SELECT " + copyMutationSelectColumns("cp") +
                      ", lc.catalog_id, lc.material_type_key FROM copies cp"
                      " JOIN library_catalogs lc ON lc.id = cp.library_catalog_id"
                      " LEFT JOIN copy_search_index csi ON csi.library_catalog_id = lc.id"
                      " WHERE cp.tenant_id = ? AND lc.tenant_id = ? AND lc.deleted_at IS NULL AND cp.deleted_at IS ";
    sql += active ? "NULL" : "NOT NULL";
    sqlite::Params params{tenantId, tenantId};
    if (!distinctIds.empty()) {
        // Two index lookups joined by rowid: an OR of the two columns would read every copy of the
        // organization.
        sql += " AND cp.rowid IN (SELECT rowid FROM copies WHERE id IN (SELECT value FROM json_each(?)) "
               "UNION SELECT rowid FROM copies WHERE copy_uuid IN (SELECT value FROM json_each(?)))";
        params.push_back(batch::boundList(distinctIds));
        params.push_back(batch::boundList(distinctIds));
    }
    if (!libraryCatalogIds.empty()) {
        sql += " AND cp.library_catalog_id IN (SELECT value FROM json_each(?))";
        params.push_back(batch::boundList(libraryCatalogIds));
    }
    if (libraryId) {
        sql += " AND cp.library_id = ?";
        params.push_back(*libraryId);
    }
    if (materialType && *materialType != "all") {
        sql += " AND lc.material_type_key = ?";
        params.push_back(*materialType);
    }
    if (status && *status != "all") {
        sql += " AND cp.status = ?";
        params.push_back(*status);
    }
    if (search) {
        // The search text is matched literally: %, _ and \ in it are escaped.
        const std::string pattern = "%" + sqlite::escapeLike(boundedSearchText(*search)) + "%";
        sql += " AND (";
        bool first = true;
        for (const char* column : {"csi.search_text", "csi.copy_identifier_text", "cp.accession_number", "cp.barcode",
                                   "cp.qr_code", "cp.rfid_uid", "cp.shelf_location"}) {
            if (!first) sql += " OR ";
            first = false;
            sql += std::string(column) + " LIKE ? ESCAPE '\\'";
            params.push_back(pattern);
        }
        sql += ")";
    }
    sql += " ORDER BY cp.library_catalog_id ASC, cp.created_at ASC LIMIT ?";
    const sqlite::Value limit(static_cast<long long>(criteriaLimit(map)));
    params.push_back(limit);

    auto rows = executor.query(sql, params);
    return {rows.begin(), rows.end()};
}

}  // namespace shelvora::collection
