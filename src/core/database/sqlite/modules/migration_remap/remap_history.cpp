#include <algorithm>

#include "core/database/sqlite/modules/migration_remap/remap_access.h"
#include "core/database/sqlite/modules/migration_remap/remap_apply.h"
#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "core/database/sqlite/modules/migration_remap/remap_targets.h"
#include "core/domain/migration_remap/remap_comparison.h"

namespace shelvora::remap {
namespace {

constexpr long long kMaxLoanEvents = 100;

bool isLoanField(const std::string& field) {
    return field == "member_id" || field == "copy_id" || field == "library_catalog_id" || field == "opened_at" ||
           field == "due_at" || field == "closed_at";
}


struct Expansion {
    sqlite::Connection& db;
    const Json& run;
    std::vector<Json>& proposals;
    const std::string& now;

    // The dependent proposal that sets the row's field on behalf of `parent`: one already in the
    // list when it agrees, one stored by an earlier preview of the same correction, else a new one.
    Json dependency(const Json& parent, const Json& row, const std::string& field, const Json& proposed,
                    const std::string& table = "circulation_events") {
        if (!inScope(db, run, table, row)) remapFail("remap_relationship_scope");
        const std::string rowId = plainText(member(row, "id"));
        for (const auto& held : proposals) {
            if (column(held, "target_table") == table && column(held, "target_id") == rowId && column(held, "field") == field) {
                if (!RemapComparison::same(decode(member(held, "proposed_json")), proposed)) {
                    remapFail("remap_conflicting_proposals");
                }
                return held;
            }
        }
        const Json current = valueOf(row, field);
        const auto baseline = db.queryOne("SELECT value_json FROM migration_remap_baselines WHERE legacy_run_id = ? AND "
                                          "target_table = ? AND target_id = ? AND field = ?",
                                          {column(run, "legacy_run_id"), table, rowId, field});
        if (baseline && !RemapComparison::same(current, decode(member(*baseline, "value_json")))) {
            remapFail("remap_post_migration_edit");
        }
        const std::string runId = column(run, "id");
        const std::string id = hash(Json::array({runId, member(parent, "source_table"), member(parent, "source_key"), table,
                                                 rowId, field}));
        Json proposal = {{"id", id},
                         {"run_id", runId},
                         {"source_table", member(parent, "source_table")},
                         {"source_key", member(parent, "source_key")},
                         {"target_table", table},
                         {"target_id", rowId},
                         {"field", field},
                         {"current_json", jsonText(current)},
                         {"proposed_json", jsonText(proposed)},
                         {"baseline_json", baseline ? member(*baseline, "value_json") : Json()},
                         {"revision", hash(row)},
                         {"status", baseline ? "safe_change" : "baseline_unknown"},
                         {"risk", "relationship_review"},
                         {"selectable", 1},
                         {"reason", "dependent_history_review"},
                         {"created_at", now},
                         {"updated_at", now}};
        if (const auto stored = db.queryOne("SELECT * FROM migration_remap_proposals WHERE id = ?", {id})) {
            if (column(*stored, "current_json") != column(proposal, "current_json") ||
                column(*stored, "proposed_json") != column(proposal, "proposed_json") ||
                column(*stored, "revision") != column(proposal, "revision")) {
                remapFail("remap_stale_preview");
            }
            proposals.push_back(*stored);
            return *stored;
        }
        db.execute("INSERT INTO migration_remap_proposals (id, run_id, source_table, source_key, target_table, target_id, "
                   "field, current_json, proposed_json, baseline_json, revision, status, risk, selectable, reason, "
                   "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {id, runId, column(proposal, "source_table"), column(proposal, "source_key"), table, rowId, field,
                    column(proposal, "current_json"), column(proposal, "proposed_json"),
                    baseline ? bindable(member(*baseline, "value_json")) : sqlite::Value(), column(proposal, "revision"),
                    column(proposal, "status"), "relationship_review", 1, "dependent_history_review", now, now});
        // The list carries rows as they are stored.
        const auto inserted = db.queryOne("SELECT * FROM migration_remap_proposals WHERE id = ?", {id});
        proposals.push_back(*inserted);
        return *inserted;
    }

    std::vector<sqlite::Row> events(const Json& loan) {
        if (!db.tableExists("circulation_events")) remapFail("remap_relationship_group_required");
        const auto columns = db.columnNames("circulation_events");
        const bool rooted = std::find(columns.begin(), columns.end(), "root_transaction_id") != columns.end();
        const Json loanId = member(loan, "id");
        auto rows = db.query(std::string("SELECT * FROM circulation_events WHERE transaction_id = ?") +
                                 (rooted ? " OR root_transaction_id = ?" : "") + " ORDER BY occurred_at, id LIMIT ?",
                             rooted ? sqlite::Params{bindable(loanId), bindable(loanId), kMaxLoanEvents + 1}
                                    : sqlite::Params{bindable(loanId), kMaxLoanEvents + 1});
        if (rows.empty() || static_cast<long long>(rows.size()) > kMaxLoanEvents) {
            remapFail("remap_relationship_group_required");
        }
        return rows;
    }

    void expand(const Json& proposal) {
        const std::string field = column(proposal, "field");
        const auto loan = rowById(db, "circulation_transactions", member(proposal, "target_id"));
        if (!loan) remapFail("remap_stale_preview");
        const bool open = !member(*loan, "active_copy_lookup_key").is_null();
        if (open && (field == "copy_id" || field == "closed_at")) remapFail("remap_active_loan_protected");
        const auto loanEvents = events(*loan);
        const Json current = decode(member(proposal, "current_json"));
        const Json proposed = decode(member(proposal, "proposed_json"));

        // The latest issue or renewal carries the loan's due date; an issue sorts before a renewal
        // of the same time.
        const sqlite::Row* latestIssue = nullptr;
        const auto rank = [](const Json& event) { return column(event, "event_type") == "issue" ? 0 : 1; };
        for (const auto& event : loanEvents) {
            const std::string type = column(event, "event_type");
            if (type != "issue" && type != "renew") continue;
            if (!latestIssue ||
                std::make_pair(column(event, "occurred_at"), rank(event)) >=
                    std::make_pair(column(*latestIssue, "occurred_at"), rank(*latestIssue))) {
                latestIssue = &event;
            }
        }
        const std::string keyPrefix =
            column(run, "source_fingerprint") + ":issuedItem:" + column(proposal, "source_key") + ":";
        for (const auto& event : loanEvents) {
            if (column(event, "source") != "legacy_migration" || column(event, "legacy_event_key").rfind(keyPrefix, 0) != 0) {
                remapFail("remap_post_migration_edit");
            }
            const std::string type = column(event, "event_type");
            std::vector<std::string> mirrored;
            if (field == "member_id" || field == "copy_id" || field == "library_catalog_id") mirrored.push_back(field);
            if (field == "opened_at" && type == "issue") mirrored.emplace_back("occurred_at");
            if (field == "closed_at" && type == "return") mirrored.emplace_back("occurred_at");
            if (field == "due_at" && &event == latestIssue) mirrored.emplace_back("due_after");
            if (field == "due_at" && type == "return") mirrored.emplace_back("due_before");
            for (const auto& eventField : mirrored) {
                const Json value = valueOf(event, eventField);
                if (RemapComparison::same(value, proposed)) continue;
                if (!RemapComparison::same(value, current)) remapFail("remap_post_migration_edit");
                dependency(proposal, event, eventField, proposed);
            }
        }
        if (field != "copy_id") return;
        const auto copy = rowById(db, "copies", member(proposed, "value"));
        if (!copy || !inScope(db, run, "copies", *copy)) remapFail("remap_relationship_scope");
        const Json catalogue = member(*copy, "library_catalog_id");
        if (RemapComparison::valueSame(catalogue, member(*loan, "library_catalog_id"))) return;
        const Json moved = present(catalogue);
        const Json loanChange = dependency(proposal, *loan, "library_catalog_id", moved, "circulation_transactions");
        for (const auto& event : loanEvents) {
            if (!RemapComparison::valueSame(member(event, "library_catalog_id"), member(*loan, "library_catalog_id"))) {
                remapFail("remap_post_migration_edit");
            }
            dependency(loanChange, event, "library_catalog_id", moved);
        }
    }
};

}  // namespace

void expandHistory(sqlite::Connection& db, const Json& run, std::vector<Json>& proposals, const std::string& now) {
    Expansion expansion{db, run, proposals, now};
    const std::size_t selected = proposals.size();
    for (std::size_t index = 0; index < selected; ++index) {
        const Json proposal = proposals[index];
        if (column(proposal, "target_table") == "circulation_transactions" && isLoanField(column(proposal, "field"))) {
            expansion.expand(proposal);
        }
    }
}

}  // namespace shelvora::remap
