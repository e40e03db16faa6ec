#include <algorithm>

#include "core/database/sqlite/modules/migration_remap/remap_actions.h"
#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "core/database/sqlite/modules/migration_remap/remap_limits.h"

namespace shelvora::remap {
namespace {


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
    const Json status = member(payload, "status");
    if (!status.is_null() && !plainText(status).empty()) {
        where += " AND status = ?";
        params.emplace_back(plainText(status));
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
    // A page past the middle is read backwards from the end, so no page skips more than half the
    // matching proposals.
    const long long total = counts ? (*counts)["total"].get<long long>() : 0;
    const long long offset = (page - 1) * perPage;
    const bool fromEnd = offset > total / 2 && offset < total;
    sqlite::Params paged = params;
    paged.emplace_back(fromEnd ? std::min(perPage, total - offset) : perPage);
    paged.emplace_back(fromEnd ? std::max(0LL, total - offset - perPage) : offset);
    const char* order = fromEnd ? " ORDER BY source_table DESC, source_key DESC, target_table DESC, field DESC, id DESC"
                                : " ORDER BY source_table, source_key, target_table, field, id";
    auto rows = db.query("SELECT * FROM migration_remap_proposals WHERE " + where + order + " LIMIT ? OFFSET ?", paged);
    if (fromEnd) std::reverse(rows.begin(), rows.end());
    Json items = Json::array();
    for (const auto& row : rows) items.push_back(finding(row));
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
