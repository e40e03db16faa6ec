#include "core/database/sqlite/modules/migration_remap/remap_apply.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/collection_items/bulk_refresh.h"
#include "core/database/sqlite/modules/migration_remap/remap_actions.h"
#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "core/database/sqlite/modules/migration_remap/remap_limits.h"
#include "core/database/sqlite/modules/migration_remap/remap_member_refresh.h"
#include "core/database/sqlite/modules/migration_remap/remap_targets.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"
#include "core/domain/migration_remap/collection_field_recovery.h"
#include "core/domain/migration_remap/remap_comparison.h"

namespace shelvora::remap {
namespace {

constexpr std::size_t kMaxProposalIdCharacters = 64;
constexpr std::size_t kPreviewItems = 100;

std::string targetKey(const std::string& table, const Json& id) { return table + ":" + plainText(id); }
std::string targetKey(const Json& proposal) {
    return targetKey(column(proposal, "target_table"), member(proposal, "target_id"));
}

std::vector<std::string> idList(const Json& list) {
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const auto& element : list) {
        std::string id = text(element, kMaxProposalIdCharacters);
        if (!seen.insert(id).second) remapFail("remap_invalid_selection");
        ids.push_back(std::move(id));
    }
    return ids;
}

bool previewable(const Json& proposal) {
    const std::string status = column(proposal, "status");
    return member(proposal, "selectable") == Json(1) && (status == "baseline_unknown" || status == "safe_change");
}

void requireOpenRun(const Json& run) {
    const std::string status = column(run, "status");
    if (status != "ready" && status != "completed") remapFail("remap_invalid_stage");
}

// The ids of the run's selectable findings of one entity (and status), in findings order.
std::vector<std::string> findingsForPreview(sqlite::Connection& db, const Json& run, const Json& payload) {
    const Json entity = member(payload, "entity");
    const bool members = entity.is_string() && entity.get<std::string>() == "member";
    std::string sql = std::string("SELECT id FROM migration_remap_proposals WHERE run_id = ? AND selectable = 1 AND "
                                  "status IN ('baseline_unknown', 'safe_change') AND ") +
                      kCollectionEntityCondition + (members ? " = 0" : " = 1");
    sqlite::Params params{column(run, "id")};
    const std::string status = plainText(member(payload, "status"));
    if (!status.empty()) {
        sql += " AND status = ?";
        params.emplace_back(status);
    }
    std::vector<std::string> ids;
    for (const auto& row : db.query(sql + " ORDER BY source_table, source_key, target_table, field, id", params)) {
        ids.push_back(plainText(row.at("id")));
    }
    return ids;
}

struct CheckedProposal {
    std::string state;
    Json row;
};

// Whether the proposal still describes its record as it was previewed (or the record already holds
// the proposed value); any other state refuses.
CheckedProposal checkProposal(sqlite::Connection& db, const Json& run, const Json& proposal) {
    const std::string table = column(proposal, "target_table");
    const std::string field = column(proposal, "field");
    const auto row = rowById(db, table, member(proposal, "target_id"));
    if (!row || !inScope(db, run, table, *row)) remapFail("remap_stale_preview");
    if (!isAllowed(table, field)) remapFail("remap_protected_field");
    const bool recovery = column(proposal, "reason") == "missing_collection_field";
    const Json canonical = recovery ? recoveryCanonical(db, *row) : Json::object();
    const std::string revision = recovery ? hash(Json{{"row", *row}, {"canonical", canonical}}) : hash(*row);
    const Json current = valueOf(*row, field);
    const Json proposed = decode(member(proposal, "proposed_json"));
    const std::string state = RemapComparison::checkCurrent(current, revision, decode(member(proposal, "current_json")),
                                                            column(proposal, "revision"), proposed);
    if (state == "stale_preview") remapFail("remap_stale_preview");
    if (recovery && state != "already_applied") {
        const Json baselineJson = member(proposal, "baseline_json");
        const std::optional<Json> baseline =
            baselineJson.is_null() ? std::nullopt : std::optional<Json>(decode(baselineJson));
        const std::optional<Json> shown =
            canonical.contains(field) ? std::optional<Json>(canonical[field]) : std::nullopt;
        if (CollectionFieldRecovery::blockedReason(baseline, shown, current, field, proposed, table)) {
            remapFail("remap_stale_preview");
        }
    }
    const Json resolution = resolveTarget(db, run,
                                          Json{{"source_table", member(proposal, "source_table")},
                                               {"source_key", member(proposal, "source_key")},
                                               {"target_table", table},
                                               {"legacy_target_id", member(proposal, "target_id")}});
    if (resolution.contains("reason") || plainText(member(resolution, "target_id")) != column(proposal, "target_id")) {
        remapFail("remap_stale_preview");
    }
    return {state, *row};
}

// Lays one proposed value onto the record's pending row: a column, or a path inside a JSON column.
void applyField(Json& pending, const std::string& field, const Json& proposed) {
    if (member(proposed, "present") != Json(true)) remapFail("remap_unmapped_field");
    const Json value = member(proposed, "value");
    const auto parts = fieldParts(field);
    if (parts.size() == 1) {
        pending[field] = value.is_object() || value.is_array() ? Json(jsonText(value)) : value;
        return;
    }
    const Json stored = member(pending, parts.front().c_str());
    Json document = Json::object();
    if (stored.is_string() && !stored.get<std::string>().empty()) {
        document = Json::parse(stored.get<std::string>(), nullptr, false);
        if (!document.is_object()) document = Json::object();
    } else if (stored.is_object()) {
        document = stored;
    }
    Json* step = &document;
    for (std::size_t index = 1; index + 1 < parts.size(); ++index) {
        Json& next = (*step)[parts[index]];
        if (!next.is_object()) next = Json::object();
        step = &next;
    }
    (*step)[parts.back()] = value;
    pending[parts.front()] = jsonText(document);
}

// The columns of the pending row that differ from the stored row.
Json changedColumns(const Json& before, const Json& pending) {
    Json changes = Json::object();
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (!RemapComparison::valueSame(member(before, it.key().c_str()), it.value())) changes[it.key()] = it.value();
    }
    return changes;
}

void updateRecord(sqlite::Connection& db, const std::string& table, const Json& id, const Json& changes) {
    std::string assignments;
    sqlite::Params params;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (!assignments.empty()) assignments += ", ";
        assignments += sqlite::quoteIdentifier(it.key()) + " = ?";
        params.push_back(bindable(it.value()));
    }
    params.push_back(bindable(id));
    db.execute("UPDATE " + sqlite::quoteIdentifier(table) + " SET " + assignments + " WHERE id = ?", params);
}

// The record's own trail ("View history") gets the correction as staff would have made it.
void auditRecordChange(sqlite::Connection& db, const Json& run, const std::string& table, const Json& before,
                       const Json& changes, const RemapClock& clock) {
    const char* type = table == "members" ? "member" : table == "copies" ? "collection_item" : nullptr;
    if (!type) return;
    Json oldValues = Json::object();
    Json newValues = Json::object();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.key() == "updated_at" || it.key() == "search_index") continue;
        oldValues[it.key()] = member(before, it.key().c_str());
        newValues[it.key()] = it.value();
    }
    if (newValues.empty()) return;
    AuditRecord record{plainText(member(before, "id")), type, "UPDATE"};
    record.tenantId = column(run, "tenant_id");
    record.userId = column(run, "actor_id");
    record.oldValues = oldValues;
    record.newValues = newValues;
    record.correlationId = column(run, "id");
    AuditLog::writeEntry(db, record, record.userId, clock.instant);
}

}  // namespace

Json* PendingRows::find(const std::string& table, const Json& id) {
    const auto found = rows.find(targetKey(table, id));
    return found == rows.end() ? nullptr : &found->second;
}

void checkPreviewRequest(const Json& payload) {
    const bool allMatching = member(payload, "selection") == Json("all_matching");
    const Json ids = member(payload, "proposal_ids");
    const Json excluded = member(payload, "excluded_ids");
    if (allMatching ? !excluded.is_array() : !ids.is_array() || ids.empty()) remapFail("remap_invalid_selection");
    if (ids.is_array()) idList(ids);
    if (excluded.is_array()) idList(excluded);
}

Json preview(sqlite::Connection& db, const Json& payload, const std::string& now, const std::string& expiresAt,
             const std::string& confirmationCode) {
    const Json run = findRun(db, payload);
    requireOpenRun(run);
    const std::string runId = column(run, "id");
    std::vector<std::string> ids;
    if (member(payload, "selection") == Json("all_matching")) {
        const auto excludedList = idList(member(payload, "excluded_ids"));
        const std::set<std::string> excluded(excludedList.begin(), excludedList.end());
        for (auto& id : findingsForPreview(db, run, payload)) {
            if (!excluded.count(id)) ids.push_back(std::move(id));
        }
    } else {
        ids = idList(member(payload, "proposal_ids"));
    }
    std::vector<Json> selection;
    std::map<std::string, Json> proposedByField;
    for (const auto& id : ids) {
        const Json proposal = proposalOf(db, runId, id);
        if (!previewable(proposal)) remapFail("remap_invalid_selection");
        checkProposal(db, run, proposal);
        const std::string key = targetKey(proposal) + ":" + column(proposal, "field");
        const Json proposed = decode(member(proposal, "proposed_json"));
        const auto [found, inserted] = proposedByField.emplace(key, proposed);
        if (!inserted && !RemapComparison::same(found->second, proposed)) remapFail("remap_conflicting_proposals");
        selection.push_back(proposal);
    }
    if (selection.empty()) remapFail("remap_invalid_selection");
    expandHistory(db, run, selection, now);

    const std::string previewId = SecurityService::generateUuidV7();
    Json snapshot = Json::array();
    for (const auto& proposal : selection) snapshot.push_back(proposal);
    db.execute("INSERT INTO migration_remap_previews (id, run_id, actor_id, confirmation_code, snapshot_json, expires_at, "
               "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
               {previewId, runId, column(run, "actor_id"), confirmationCode, jsonText(snapshot), expiresAt, now});
    Json items = Json::array();
    for (std::size_t index = 0; index < selection.size() && index < kPreviewItems; ++index) {
        items.push_back(finding(selection[index]));
    }
    labelRecords(db, items);
    return Json{{"preview_id", previewId},
                {"confirmation_code", confirmationCode},
                {"items", std::move(items)},
                {"total", selection.size()},
                {"expires_at", expiresAt}};
}

void checkApplyRequest(const Json& payload) { text(member(payload, "request_id")); }

Json apply(sqlite::Connection& db, const Json& payload, const RemapClock& clock,
           const std::function<void(std::string_view)>& moment) {
    const Json run = findRun(db, payload);
    requireOpenRun(run);
    const std::string runId = column(run, "id");
    const auto previewRow = db.queryOne("SELECT * FROM migration_remap_previews WHERE id = ? AND run_id = ? AND actor_id = ?",
                                        {plainText(member(payload, "preview_id")), runId, column(run, "actor_id")});
    if (!previewRow) remapFail("remap_invalid_preview");
    // An applied preview answers every later apply with its stored result.
    if (!member(*previewRow, "applied_at").is_null()) return decode(member(*previewRow, "result_json"));
    if (column(*previewRow, "expires_at") < clock.now) remapFail("remap_preview_expired");
    if (std::string(trimUnicodeSpace(plainText(member(payload, "confirmation")))) !=
        column(*previewRow, "confirmation_code")) {
        remapFail("remap_confirmation_required");
    }
    const std::string requestId = text(member(payload, "request_id"));
    if (db.queryOne("SELECT 1 FROM migration_remap_previews WHERE run_id = ? AND request_id = ? AND id <> ?",
                    {runId, requestId, column(*previewRow, "id")})) {
        remapFail("remap_idempotency_conflict");
    }

    std::vector<Json> proposals;
    for (const auto& proposal : Json::parse(column(*previewRow, "snapshot_json"))) proposals.push_back(proposal);

    PendingRows pending;
    std::map<std::string, Json> rowBefore;
    std::map<std::string, std::vector<Json>> proposalsOfTarget;
    std::vector<std::string> outcomes;
    long long applied = 0;
    long long alreadyApplied = 0;
    for (const auto& proposal : proposals) {
        const Json stored = proposalOf(db, runId, column(proposal, "id"));
        if (column(stored, "proposed_json") != column(proposal, "proposed_json") ||
            column(stored, "current_json") != column(proposal, "current_json")) {
            remapFail("remap_stale_preview");
        }
        const CheckedProposal checked = checkProposal(db, run, proposal);
        const std::string key = targetKey(proposal);
        if (!rowBefore.count(key)) rowBefore[key] = checked.row;
        if (checked.state == "already_applied") {
            ++alreadyApplied;
            outcomes.push_back("already_applied");
            continue;
        }
        if (!pending.rows.count(key)) {
            pending.order.push_back(key);
            pending.rows[key] = checked.row;
        }
        applyField(pending.rows[key], column(proposal, "field"), decode(member(proposal, "proposed_json")));
        proposalsOfTarget[key].push_back(proposal);
        ++applied;
        outcomes.push_back("applied");
    }
    for (const auto& key : pending.order) {
        const std::string table = key.substr(0, key.find(':'));
        validateUpdated(db, run, table, pending.rows[key], proposalsOfTarget[key], pending);
    }
    moment("checked");

    std::vector<std::string> catalogues;
    for (const auto& key : pending.order) {
        const std::string table = key.substr(0, key.find(':'));
        Json& row = pending.rows[key];
        const Json& before = rowBefore[key];
        if ((table == "circulation_transactions" || table == "circulation_events") &&
            !RemapComparison::valueSame(member(row, "copy_id"), member(before, "copy_id"))) {
            if (before.contains("copy_uuid")) {
                const Json copyId = member(row, "copy_id");
                const Json* pendingCopy = pending.find("copies", copyId);
                const auto storedCopy = pendingCopy ? std::optional<Json>(*pendingCopy) : rowById(db, "copies", copyId);
                const Json copyUuid = storedCopy ? member(*storedCopy, "copy_uuid") : Json();
                row["copy_uuid"] = copyUuid.is_null() ? copyId : copyUuid;
            }
        }
        Json changes = changedColumns(before, row);
        if (!changes.empty()) {
            if (before.contains("updated_at")) changes["updated_at"] = clock.now;
            updateRecord(db, table, member(row, "id"), changes);
            if (table == "members") refreshMember(db, before, row, changes);
            auditRecordChange(db, run, table, before, changes, clock);
        }
        moment("record");
        if (table == "library_catalogs") catalogues.push_back(plainText(member(row, "id")));
        if (table == "copies") {
            catalogues.push_back(plainText(member(row, "library_catalog_id")));
            const std::string previous = plainText(member(before, "library_catalog_id"));
            if (previous != catalogues.back()) catalogues.push_back(previous);
        }
    }
    if (!catalogues.empty()) collection::refreshLegacyMigrationCollectionDerivedData(db, catalogues);
    moment("catalogues");

    const std::string previewId = column(*previewRow, "id");
    for (std::size_t index = 0; index < proposals.size(); ++index) {
        const Json& proposal = proposals[index];
        db.execute("INSERT INTO migration_remap_audit (id, run_id, proposal_id, preview_id, actor_id, target_table, "
                   "target_id, field, before_json, after_json, outcome, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {SecurityService::generateUuidV7(), runId, column(proposal, "id"), previewId, column(run, "actor_id"),
                    column(proposal, "target_table"), column(proposal, "target_id"), column(proposal, "field"),
                    column(proposal, "current_json"), column(proposal, "proposed_json"), outcomes[index], clock.now});
        db.execute("UPDATE migration_remap_proposals SET status = 'applied', selectable = 0, updated_at = ? WHERE id = ? "
                   "AND run_id = ?",
                   {clock.now, column(proposal, "id"), runId});
        db.execute("INSERT OR REPLACE INTO migration_remap_baselines (legacy_run_id, target_table, target_id, field, "
                   "value_json, updated_at) VALUES (?, ?, ?, ?, ?, ?)",
                   {column(run, "legacy_run_id"), column(proposal, "target_table"), column(proposal, "target_id"),
                    column(proposal, "field"), column(proposal, "proposed_json"), clock.now});
        moment("trail");
    }
    db.execute("UPDATE migration_remap_runs SET status = 'completed', updated_at = ? WHERE id = ?", {clock.now, runId});
    moment("run_completed");
    Json result = statusResult(db, *db.queryOne("SELECT * FROM migration_remap_runs WHERE id = ?", {runId}));
    result["applied"] = applied;
    result["already_applied"] = alreadyApplied;
    db.execute("UPDATE migration_remap_previews SET applied_at = ?, request_id = ?, result_json = ? WHERE id = ?",
               {clock.now, requestId, jsonText(result), previewId});
    moment("before_commit");
    return result;
}

Json report(sqlite::Connection& db, const Json& payload) {
    // The run's findings in findings order, a page after the last finding read (keyset: each page
    // one range of the order index, whose rows lie together in the table as the analysis wrote
    // them), each with its status and, once an apply reached it, that apply's outcome.
    const Json run = findRun(db, payload);
    const long long perPage = std::clamp(integer(member(payload, "per_page"), 25), 1LL, kMaxFindingsPerPage);
    const std::string runId = column(run, "id");
    const Json afterValue = member(payload, "after");
    const std::string after = afterValue.is_string() ? plainText(afterValue) : std::string();
    std::string sql = "SELECT * FROM migration_remap_proposals INDEXED BY migration_remap_proposal_order WHERE run_id = ?";
    sqlite::Params params{runId};
    if (!after.empty()) {
        // The page goes on from where the finding named last stands in that order.
        const auto last = db.queryOne("SELECT source_table, source_key, target_table, field, id FROM "
                                      "migration_remap_proposals WHERE id = ? AND run_id = ?",
                                      {after, runId});
        if (!last) remapFail("remap_invalid_request");
        sql += " AND (source_table, source_key, target_table, field, id) > (?, ?, ?, ?, ?)";
        for (const char* name : {"source_table", "source_key", "target_table", "field", "id"}) {
            params.emplace_back(plainText(last->at(name)));
        }
    }
    params.emplace_back(perPage);
    Json items = Json::array();
    std::map<std::string, std::size_t> byProposal;
    for (const auto& row : db.query(sql + " ORDER BY source_table, source_key, target_table, field, id LIMIT ?", params)) {
        byProposal[column(row, "id")] = items.size();
        items.push_back(finding(row));
    }
    if (!byProposal.empty()) {
        Json ids = Json::array();
        for (const auto& [id, _] : byProposal) ids.push_back(id);
        // Oldest first, so the latest apply of a finding is the one that stays.
        for (const auto& row : db.query("SELECT proposal_id, outcome, created_at FROM migration_remap_audit INDEXED BY "
                                        "migration_remap_audit_proposal WHERE run_id = ? AND proposal_id IN "
                                        "(SELECT value FROM json_each(?)) ORDER BY proposal_id, created_at",
                                        {runId, ids.dump()})) {
            auto& item = items[byProposal.at(column(row, "proposal_id"))];
            item["outcome"] = member(row, "outcome");
            item["applied_at"] = member(row, "created_at");
        }
    }
    labelRecords(db, items);
    Json answer = statusResult(db, run);
    answer["total"] = db.queryOne("SELECT COALESCE(SUM(total), 0) AS total FROM migration_remap_proposal_counts "
                                  "WHERE run_id = ?",
                                  {runId})
                          ->at("total");
    answer["next_after"] =
        static_cast<long long>(items.size()) == perPage ? Json(items.back().value("id", Json())) : Json(nullptr);
    answer["items"] = std::move(items);
    answer["per_page"] = perPage;
    return answer;
}

}  // namespace shelvora::remap
