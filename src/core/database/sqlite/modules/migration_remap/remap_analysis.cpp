#include <algorithm>
#include <map>

#include "core/database/sqlite/modules/migration_remap/remap_actions.h"
#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "core/database/sqlite/modules/migration_remap/remap_finding_buckets.h"
#include "core/database/sqlite/modules/migration_remap/remap_limits.h"
#include "core/database/sqlite/modules/migration_remap/remap_targets.h"
#include "core/utils/text.h"
#include "core/domain/migration_remap/collection_field_recovery.h"
#include "core/domain/migration_remap/remap_comparison.h"

namespace shelvora::remap {
namespace {


// {"value": id} of the record a reference names, or {"reason": ...}.
Json resolveReference(sqlite::Connection& db, const Json& run, const std::string& field, const Json& ref) {
    const auto table = referencedTable(field);
    const std::string refTable = plainText(member(ref, "target_table"));
    if (!table || refTable != *table) return Json{{"reason", "relationship_scope"}};
    std::string sourceTable;
    std::string sourceKey;
    if (ref.contains("source_key")) {
        sourceTable = text(member(ref, "source_table"));
        sourceKey = text(member(ref, "source_key"));
    } else {
        const std::string lookup = plainText(member(ref, "lookup"));
        const std::string aliasText = alias(plainText(member(ref, "value")));
        const bool knownLookup = (lookup == "member_id" && *table == "members") || (lookup == "accession" && *table == "copies");
        if (!knownLookup || aliasText.empty() || characterCount(aliasText) > kMaxAliasCharacters) {
            return Json{{"reason", "relationship_not_proven"}};
        }
        const auto rows = db.query("SELECT source_table, source_key, target_id FROM migration_remap_aliases WHERE run_id = ? "
                                   "AND target_table = ? AND lookup = ? AND alias_hash = ? LIMIT 2",
                                   {column(run, "id"), *table, lookup, hash(Json(aliasText))});
        if (rows.size() == 2) return Json{{"reason", "relationship_ambiguous"}};
        if (rows.empty() || plainText(rows.front()["target_id"]).empty()) return Json{{"reason", "relationship_not_proven"}};
        sourceTable = plainText(rows.front()["source_table"]);
        sourceKey = plainText(rows.front()["source_key"]);
    }
    const auto mapping = rootMapping(db, run, sourceTable, sourceKey, *table);
    if (!mapping) return Json{{"reason", "relationship_not_proven"}};
    const auto target = rowById(db, *table, member(*mapping, "target_id"));
    if (!target || !inScope(db, run, *table, *target)) return Json{{"reason", "relationship_scope"}};
    return Json{{"value", member(*target, "id")}};
}

}  // namespace

Json recoveryCanonical(sqlite::Connection& db, const Json& row) {
    Json canonical = Json::object();
    const Json dataFields = asMap(member(decode(member(row, "local_metadata_json")), "dataFields"));
    const auto path = [](const std::string& group, const std::string& key) {
        return "local_metadata_json.dataFields." + group + "." + key;
    };
    for (const auto& [group, other] : {std::pair<std::string, std::string>{"basic", "publication"}, {"publication", "basic"}}) {
        const Json values = member(dataFields, group.c_str());
        for (const char* key : {"edition", "volume"}) {
            if (values.is_object() && values.contains(key)) canonical[path(other, key)] = present(values[key]);
        }
    }
    const auto put = [&](const std::string& field, const Json& value) {
        if (!value.is_null() && !trimUnicodeSpace(plainText(value)).empty()) canonical[field] = present(value);
    };
    const Json catalogId = member(row, "catalog_id");
    if (catalogId.is_null()) return canonical;
    if (const auto catalog = rowById(db, "catalogs", catalogId)) {
        const std::pair<const char*, const char*> columns[] = {
            {"basic.title", "primary_title"},   {"basic.subtitle", "subtitle"}, {"basic.description", "description"},
            {"basic.publisher", "publisher_name"}, {"basic.language", "language"}, {"basic.isbn10", "isbn_10"},
            {"basic.isbn13", "isbn_13"},        {"publication.publicationYear", "published_year"},
        };
        for (const auto& [field, name] : columns) put(std::string("local_metadata_json.dataFields.") + field, member(*catalog, name));
        if (db.tableExists("catalog_contributors")) {
            const auto authors = db.query("SELECT name FROM catalog_contributors WHERE catalog_id = ? AND role = 'author' "
                                          "ORDER BY display_order, id",
                                          {plainText(catalogId)});
            if (!authors.empty()) {
                std::vector<std::string> names;
                for (const auto& author : authors) {
                    const std::string name(trimUnicodeSpace(plainText(author["name"])));
                    if (!name.empty()) names.push_back(name);
                }
                put("local_metadata_json.dataFields.basic.author", Json(join(names, ", ")));
            }
        }
    }
    return canonical;
}

namespace {

std::optional<Json> optionalMember(const Json& map, const std::string& key) {
    if (!map.is_object() || !map.contains(key)) return std::nullopt;
    return map.at(key);
}

struct AnalysisContext {
    sqlite::Connection& db;
    const Json& run;
    const std::string& now;
    std::map<std::string, std::vector<std::string>> columns;

    const std::vector<std::string>& columnsOf(const std::string& table) {
        auto found = columns.find(table);
        if (found == columns.end()) {
            std::vector<std::string> names;
            if (isKnownTable(table)) names = db.columnNames(table);
            found = columns.emplace(table, std::move(names)).first;
        }
        return found->second;
    }
};

// Writes the record's findings; answers how many.
std::size_t analyzeRecord(AnalysisContext& context, const Json& record) {
    auto& db = context.db;
    const std::string targetTable = plainText(member(record, "target_table"));
    const Json resolution = resolveTarget(db, context.run, record);
    const Json row = resolution.contains("row") ? resolution["row"] : Json::object();
    const Json targetId = member(resolution, "target_id");
    const Json resolutionReason = member(resolution, "reason");
    Json sourceValues = asMap(member(record, "source_values"));
    const Json reviewReason = member(record, "manual_review_reason");
    if (sourceValues.empty() && !reviewReason.is_null()) sourceValues["__record__"] = absent();
    const bool recovery = member(record, "recover_collection_fields") == Json(true);
    const Json canonical = recovery && targetTable == "library_catalogs" && !row.empty() ? recoveryCanonical(db, row)
                                                                                         : Json::object();
    const auto& tableColumns = context.columnsOf(targetTable);
    Json baselines = Json::object();
    if (!targetId.is_null()) {
        for (const auto& baseline : db.query("SELECT field, value_json FROM migration_remap_baselines WHERE legacy_run_id = ? "
                                             "AND target_table = ? AND target_id = ?",
                                             {column(context.run, "legacy_run_id"), targetTable, plainText(targetId)})) {
            baselines[plainText(baseline["field"])] = decode(baseline["value_json"]);
        }
    }
    const Json sourceFields = asMap(member(record, "source_fields"));
    const std::string rowHash = row.empty() ? std::string() : hash(row);

    for (auto it = sourceValues.begin(); it != sourceValues.end(); ++it) {
        const std::string field = it.key();
        const Json& raw = it.value();
        const Json current = valueOf(row, field);
        Json referenceReason;
        Json proposed;
        if (raw.is_object() && member(raw, "legacy_ref").is_object()) {
            const Json reference = resolveReference(db, context.run, field, raw["legacy_ref"]);
            if (reference.contains("reason")) {
                proposed = absent();
                referenceReason = reference["reason"];
            } else {
                proposed = present(member(reference, "value"));
            }
        } else if (raw.is_object() && raw.contains("present")) {
            proposed = raw;
        } else {
            proposed = present(raw);
        }
        const std::string firstPart = fieldParts(field).front();
        const bool allowed = isAllowed(targetTable, field) &&
                             std::find(tableColumns.begin(), tableColumns.end(), firstPart) != tableColumns.end();
        const auto baseline = optionalMember(baselines, field);
        std::string status;
        if (resolutionReason == "missing_target") {
            status = "missing_target";
        } else if (resolutionReason.is_null() && allowed) {
            if (RemapComparison::same(current, proposed)) {
                status = "equal";
            } else if (!baseline) {
                status = "baseline_unknown";
            } else {
                status = RemapComparison::same(current, *baseline) ? "safe_change" : "post_migration_edit";
            }
        } else {
            status = "blocked";
        }
        std::string reason = !resolutionReason.is_null() ? plainText(resolutionReason) : allowed ? status : "protected_field";
        if (!isPresent(proposed)) {
            reason = !referenceReason.is_null() ? plainText(referenceReason)
                     : !reviewReason.is_null()  ? plainText(reviewReason)
                                                : "unmapped_field";
            status = "blocked";
        }
        // A blank legacy value is no correction for a field the record needs.
        if (status != "equal" && isNeededField(targetTable, field) && proposesBlank(proposed)) {
            reason = "unmapped_field";
            status = "blocked";
        }
        if (isDateField(field) && isPresent(proposed) && !isValidDate(member(proposed, "value"))) {
            reason = "invalid_date";
            status = "blocked";
        }
        if (recovery && status != "equal") {
            const auto blocked = CollectionFieldRecovery::blockedReason(baseline, optionalMember(canonical, field), current,
                                                                        field, proposed, targetTable);
            if (!blocked) {
                if (status == "baseline_unknown" || status == "safe_change") reason = "missing_collection_field";
            } else {
                reason = *blocked;
                status = *blocked == "post_migration_edit" ? "post_migration_edit" : "blocked";
            }
        }
        const bool selectable = status == "baseline_unknown" || status == "safe_change";
        Json revision;
        if (!row.empty()) {
            revision = reason == "missing_collection_field" ? Json(hash(Json{{"row", row}, {"canonical", canonical}}))
                                                            : Json(rowHash);
        }
        const std::string risk = isRelationshipField(field) ? "relationship_review" : !baseline ? "review" : "normal";
        const Json sourceField = member(sourceFields, field.c_str());
        const Json sourceTable = member(record, "source_table");
        const Json sourceKey = member(record, "source_key");
        const std::string id =
            hash(Json::array({column(context.run, "id"), sourceTable, sourceKey, targetTable, targetId, field}));
        const auto dumped = [](const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); };
        db.execute("INSERT OR IGNORE INTO migration_remap_proposals (id, run_id, source_table, source_key, target_table, "
                   "target_id, field, current_json, proposed_json, baseline_json, revision, status, risk, selectable, reason, "
                   "source_field, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {id, column(context.run, "id"), plainText(sourceTable), plainText(sourceKey), targetTable,
                    targetId.is_null() ? sqlite::Value() : sqlite::Value(plainText(targetId)), field, dumped(current),
                    dumped(proposed), baseline ? sqlite::Value(dumped(*baseline)) : sqlite::Value(),
                    revision.is_null() ? sqlite::Value() : sqlite::Value(revision.get<std::string>()), status, risk,
                    selectable ? 1 : 0, reason, sourceField.is_null() ? sqlite::Value() : sqlite::Value(plainText(sourceField)),
                    context.now, context.now});
    }
    return sourceValues.size();
}

// Recoveries of one field of one record that disagree propose nothing: every member of such a
// group is blocked together.
void blockAmbiguousRecoveries(sqlite::Connection& db, const std::string& runId, const std::string& now) {
    db.execute(
        "UPDATE migration_remap_proposals AS p INDEXED BY migration_remap_proposal_recovery SET status = 'blocked', "
        "selectable = 0, reason = 'ambiguous_match', updated_at = ? WHERE p.run_id = ? AND "
        "p.status IN ('baseline_unknown', 'safe_change') AND p.reason = 'missing_collection_field' AND EXISTS (SELECT 1 FROM migration_remap_proposals o "
        "INDEXED BY migration_remap_proposal_recovery_field WHERE o.run_id = p.run_id AND o.target_table = p.target_table AND "
        "o.target_id = p.target_id AND o.field = p.field AND o.id <> p.id AND "
        "o.reason IN ('missing_collection_field', 'ambiguous_match') AND o.proposed_json <> p.proposed_json)",
        {now, runId});
}

}  // namespace

Json analyze(sqlite::Connection& db, const Json& payload, const std::string& now) {
    const Json run = findRun(db, payload);
    const std::string status = column(run, "status");
    if (status == "ready" || status == "completed") return statusResult(db, run);
    if (status != "analyzing") remapFail("remap_invalid_stage");
    const std::string runId = column(run, "id");
    const long long limit = std::clamp(integer(member(payload, "limit"), kMaxAnalyzedPerCall), 1LL, kMaxAnalyzedPerCall);
    sqlite::StatementCacheScope cache(db);
    const auto sources = db.query("SELECT id, record_json FROM migration_remap_sources WHERE run_id = ? AND processed = 0 "
                                  "ORDER BY id LIMIT ?",
                                  {runId, limit});
    AnalysisContext context{db, run, now, {}};
    // A call holds the store while it writes: it stops once it has written its share of findings,
    // and the next call goes on from the first record still unanalysed.
    long long analysed = 0;
    std::size_t written = 0;
    for (const auto& source : sources) {
        written += analyzeRecord(context, decode(source.at("record_json")));
        db.execute("UPDATE migration_remap_sources SET processed = 1 WHERE id = ?", {source.at("id").get<long long>()});
        ++analysed;
        if (written >= kMaxFindingsWrittenPerCall) break;
    }
    const long long analysedBefore = integer(member(run, "processed"), 0);
    const long long processed = analysedBefore + analysed;
    const long long total = integer(member(run, "total"), 0);
    // Once every record is analysed, the findings are cut into buckets, a slice a call: the run
    // stays "analyzing" until its last slice is cut, so that no call holds the store for long.
    bool ready = false;
    if (processed >= total) {
        if (analysedBefore < total || !findingBucketsBegun(db, runId)) {
            blockAmbiguousRecoveries(db, runId, now);
            restartFindingBuckets(db, runId);
        }
        ready = cutFindingBuckets(db, runId);
    }
    db.execute("UPDATE migration_remap_runs SET processed = ?, status = ?, updated_at = ? WHERE id = ?",
               {processed, ready ? "ready" : "analyzing", now, runId});
    return statusResult(db, *db.queryOne("SELECT * FROM migration_remap_runs WHERE id = ?", {runId}));
}

}  // namespace shelvora::remap
