#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "core/database/sqlite/modules/migration_remap/remap_actions.h"
#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "core/database/sqlite/modules/migration_remap/remap_finding_buckets.h"
#include "core/database/sqlite/modules/migration_remap/remap_limits.h"
#include "core/database/sqlite/scoped_catalog_sql.h"

namespace shelvora::remap {
namespace {

// The page order, and each column of it in turn for a keyset.
constexpr const char* kOrderColumns[] = {"source_table", "source_key", "target_table", "field", "id"};

// The sort key of a finding sent back as "after" or "before": every order column as text, else
// no keyset (the page number serves).
std::optional<sqlite::Params> sortKey(const Json& key) {
    if (!key.is_object()) return std::nullopt;
    sqlite::Params values;
    for (const char* name : kOrderColumns) {
        const Json value = member(key, name);
        if (!value.is_string()) return std::nullopt;
        values.emplace_back(value.get<std::string>());
    }
    return values;
}

// A copy's accession number (else barcode) and title, for copies and the loans of copies.
std::string copyLabelSelect(const char* from, const char* copyAlias) {
    const std::string cp(copyAlias);
    return "SELECT " + std::string(from) + ".id AS id, TRIM(COALESCE(NULLIF(TRIM(" + cp + ".accession_number), ''), " + cp +
           ".barcode, '') || ' · ' || COALESCE(" + ScopedCatalogSql::title() + ", ''), ' ·') AS label";
}

// The label query of a table (with one "IN (...)" of ids to append), or none.
std::string labelQuery(const std::string& table) {
    const std::string catalogJoins =
        " LEFT JOIN library_catalogs lc ON lc.id = cp.library_catalog_id LEFT JOIN catalogs c ON c.id = lc.catalog_id";
    if (table == "copies") return copyLabelSelect("cp", "cp") + " FROM copies cp" + catalogJoins + " WHERE cp.id IN (";
    if (table == "circulation_transactions") {
        return copyLabelSelect("ct", "cp") + " FROM circulation_transactions ct JOIN copies cp ON cp.id = ct.copy_id" +
               catalogJoins + " WHERE ct.id IN (";
    }
    if (table == "library_catalogs") {
        return "SELECT lc.id AS id, " + ScopedCatalogSql::title() +
               " AS label FROM library_catalogs lc LEFT JOIN catalogs c ON c.id = lc.catalog_id WHERE lc.id IN (";
    }
    if (table == "catalogs") return "SELECT id, primary_title AS label FROM catalogs WHERE id IN (";
    if (table == "members") {
        return "SELECT id, TRIM(COALESCE(full_name, '') || COALESCE(' (' || NULLIF(TRIM(library_card_number), '') || ')', "
               "'')) AS label FROM members WHERE id IN (";
    }
    if (table == "collection_material_types" || table == "member_types" || table == "membership_plans") {
        return "SELECT id, name AS label FROM " + table + " WHERE id IN (";
    }
    return {};
}

}  // namespace

Json finding(const Json& proposal) {
    Json item = Json::object();
    for (auto it = proposal.begin(); it != proposal.end(); ++it) {
        const std::string& key = it.key();
        if (key == "current_json" || key == "proposed_json" || key == "baseline_json" || key == "revision") continue;
        item[key] = it.value();
    }
    const Json proposed = decode(member(proposal, "proposed_json"));
    item["current"] = decode(member(proposal, "current_json"));
    item["proposed"] = proposed;
    item["source_value"] = proposed;
    const Json baseline = member(proposal, "baseline_json");
    item["baseline"] = baseline.is_null() ? Json() : decode(baseline);
    item["selectable"] = member(proposal, "selectable") == Json(1);
    return item;
}

void labelRecords(sqlite::Connection& db, Json& items) {
    if (!items.is_array()) return;
    std::map<std::string, std::set<std::string>> idsByTable;
    for (const auto& item : items) {
        const Json table = member(item, "target_table");
        const Json id = member(item, "target_id");
        if (table.is_string() && !id.is_null()) idsByTable[table.get<std::string>()].insert(plainText(id));
    }
    std::map<std::pair<std::string, std::string>, std::string> labels;
    for (const auto& [table, ids] : idsByTable) {
        const std::string query = labelQuery(table);
        if (query.empty() || !db.tableExists(table)) continue;
        std::string marks;
        sqlite::Params params;
        for (const auto& id : ids) {
            marks += marks.empty() ? "?" : ", ?";
            params.emplace_back(id);
        }
        for (const auto& row : db.query(query + marks + ")", params)) {
            const std::string label = plainText(member(row, "label"));
            if (!label.empty()) labels[{table, plainText(member(row, "id"))}] = label;
        }
    }
    for (auto& item : items) {
        const Json table = member(item, "target_table");
        if (!table.is_string() || member(item, "target_id").is_null()) continue;
        const auto found = labels.find({table.get<std::string>(), plainText(member(item, "target_id"))});
        if (found != labels.end()) item["label"] = found->second;
    }
}

Json proposalOf(sqlite::Connection& db, const std::string& runId, const std::string& id) {
    const auto row = db.queryOne("SELECT * FROM migration_remap_proposals WHERE run_id = ? AND id = ?", {runId, id});
    if (!row) remapFail("remap_invalid_selection");
    return *row;
}

Json findings(sqlite::Connection& db, const Json& payload) {
    const Json run = findRun(db, payload);
    const long long page = std::clamp(integer(member(payload, "page"), 1), 1LL, kMaxPageNumber);
    const long long perPage = std::clamp(integer(member(payload, "per_page"), 25), 1LL, kMaxFindingsPerPage);
    std::string where = "run_id = ?";
    sqlite::Params params{column(run, "id")};
    const Json statusValue = member(payload, "status");
    const std::string status = statusValue.is_null() ? std::string() : plainText(statusValue);
    if (!status.empty()) {
        where += " AND status = ?";
        params.emplace_back(status);
    }
    const Json entityValue = member(payload, "entity");
    const std::string entity = entityValue.is_string() ? entityValue.get<std::string>() : std::string();
    if (entity == "collection") where += std::string(" AND ") + kCollectionEntityCondition + " = 1";
    if (entity == "member") where += std::string(" AND ") + kCollectionEntityCondition + " = 0";
    // The same conditions over the kept counts (by status, table and selectability).
    const auto counts = db.queryOne("SELECT COALESCE(SUM(total), 0) AS total, COALESCE(SUM(CASE WHEN selectable = 1 AND "
                                    "status IN ('baseline_unknown', 'safe_change') THEN total ELSE 0 END), 0) AS "
                                    "selectable_total FROM migration_remap_proposal_counts WHERE " + where,
                                    params);
    const long long total = counts ? (*counts)["total"].get<long long>() : 0;
    const char* forward = " ORDER BY source_table, source_key, target_table, field, id";
    const char* backward = " ORDER BY source_table DESC, source_key DESC, target_table DESC, field DESC, id DESC";
    const std::string keyColumns = "(source_table, source_key, target_table, field, id)";
    // A run's buckets serve pages once its analysis has cut them all.
    const std::string runStatus = column(run, "status");
    const bool cut = runStatus == "ready" || runStatus == "completed";
    const auto after = sortKey(member(payload, "after"));
    const auto before = after ? std::nullopt : sortKey(member(payload, "before"));
    std::string sql = "SELECT * FROM migration_remap_proposals WHERE " + where;
    sqlite::Params paged = params;
    bool reversed = false;
    if (after || before) {
        // Keyset read of the page next to the one shown: the rows after its last finding or
        // before its first, straight from the order index at any depth.
        sql += " AND " + keyColumns + (after ? " > " : " < ") + "(?, ?, ?, ?, ?)" + (after ? forward : backward) + " LIMIT ?";
        const sqlite::Params& key = after ? *after : *before;
        paged.insert(paged.end(), key.begin(), key.end());
        paged.emplace_back(perPage);
        reversed = before.has_value();
    } else if (const auto jump = cut && (page - 1) * perPage < total
                                     ? findingJump(db, column(run, "id"), status, entity, (page - 1) * perPage)
                                     : std::nullopt) {
        // A page by its number: from the bound of the bucket holding its first finding, skipping
        // at most one bucket.
        sql += " AND " + keyColumns + " >= (?, ?, ?, ?, ?)" + forward + " LIMIT ? OFFSET ?";
        paged.insert(paged.end(), jump->bound.begin(), jump->bound.end());
        paged.emplace_back(perPage);
        paged.emplace_back(jump->skip);
    } else {
        // Without buckets (a run still analysing or being cut) a page past the middle is read backwards from
        // the end, so no page skips more than half the matching proposals.
        const long long offset = (page - 1) * perPage;
        reversed = offset > total / 2 && offset < total;
        sql += std::string(reversed ? backward : forward) + " LIMIT ? OFFSET ?";
        paged.emplace_back(reversed ? std::min(perPage, total - offset) : perPage);
        paged.emplace_back(reversed ? std::max(0LL, total - offset - perPage) : offset);
    }
    auto rows = db.query(sql, paged);
    if (reversed) std::reverse(rows.begin(), rows.end());
    Json items = Json::array();
    for (const auto& row : rows) items.push_back(finding(row));
    labelRecords(db, items);
    Json answer = statusResult(db, run);
    answer["items"] = std::move(items);
    answer["total"] = counts ? (*counts)["total"] : Json(0);
    answer["selectable_total"] = counts ? (*counts)["selectable_total"] : Json(0);
    answer["page"] = page;
    answer["per_page"] = perPage;
    answer["entity"] = entity == "collection" || entity == "member" ? Json(entity) : Json();
    return answer;
}

}  // namespace shelvora::remap
