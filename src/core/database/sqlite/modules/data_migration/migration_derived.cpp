#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "core/database/sqlite/modules/data_migration/migration_scope.h"
#include "core/database/sqlite/modules/data_migration/migration_values.h"
#include "core/database/sqlite/modules/data_migration_module.h"
#include "core/database/sqlite/modules/members/member_search_index.h"
#include "core/database/sqlite/modules/members/member_search_upkeep.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"

namespace shelvora {

using namespace data_migration;

namespace {

constexpr std::size_t kRebuildBatch = 2000;
constexpr int kFillBatch = 2000;

Json storedRun(sqlite::Connection& db, const std::string& runId, const std::string& organization) {
    const auto run = db.queryOne("SELECT * FROM data_migration_runs WHERE id = ? AND tenant_id = ?", {runId, organization});
    if (!run) throw StateError("The local migration checkpoint is missing or invalid.");
    return *run;
}

// Rows of the table by id, for the ids the members name.
std::map<std::string, Json> rowsById(sqlite::Connection& db, const char* table, const std::vector<Json>& members,
                                     const char* column) {
    std::vector<std::string> ids;
    for (const auto& member : members) {
        const std::string id = migrationText(member, column);
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    std::map<std::string, Json> byId;
    for (auto& row : members::queryInChunks(db, table, "id", ids)) {
        const std::string id = migrationText(row, "id");
        byId[id] = std::move(row);
    }
    return byId;
}

// What a member's search text is stored as: members.search_index and its full-text row.
struct StoredSearchText {
    std::optional<long long> ftsRowid;
    bool ftsCurrent = false;  // the row holds the text for the member in the organization
};

// The full-text rows of the members, through their keys, in one read.
std::map<std::string, StoredSearchText> storedFullTextRows(sqlite::Connection& db, const std::string& organization,
                                                           const std::vector<sqlite::Row>& members,
                                                           const std::map<std::string, std::string>& texts) {
    std::map<std::string, StoredSearchText> stored;
    std::vector<std::string> ids;
    ids.reserve(members.size());
    for (const auto& member : members) ids.push_back(migrationText(member, "id"));
    for (const auto& list : members::chunks(ids)) {
        sqlite::Params params(list.begin(), list.end());
        for (const auto& row : db.query("SELECT k.member_id, k.tenant_id AS key_tenant, k.fts_rowid, f.member_id AS "
                                        "fts_member, f.tenant_id AS fts_tenant, f.content FROM member_search_fts_keys k "
                                        "LEFT JOIN member_search_fts f ON f.rowid = k.fts_rowid WHERE k.member_id IN (" +
                                            members::placeholders(list.size()) + ")",
                                        params)) {
            const std::string id = migrationText(row, "member_id");
            StoredSearchText& entry = stored[id];
            entry.ftsRowid = row.at("fts_rowid").is_number_integer() ? std::optional(row.at("fts_rowid").get<long long>())
                                                                     : std::nullopt;
            const auto text = texts.find(id);
            entry.ftsCurrent = entry.ftsRowid && text != texts.end() && row.at("content").is_string() &&
                               row.at("content").get<std::string>() == text->second &&
                               migrationText(row, "fts_member") == id && migrationText(row, "fts_tenant") == organization &&
                               migrationText(row, "key_tenant") == organization;
        }
    }
    return stored;
}

// Replaces the full-text rows of the members given (id, text, its row to replace if any) with two
// statements: the new rows replace the old ones under their rowids (the others take rowids above
// every existing one) and the keys name them.
void writeFullTextRows(sqlite::Connection& db, const std::string& organization,
                       const std::vector<std::tuple<std::string, std::string, std::optional<long long>>>& rows) {
    if (rows.empty()) return;
    const auto newest = db.queryOne("SELECT rowid FROM member_search_fts ORDER BY rowid DESC LIMIT 1");
    long long next = newest ? newest->at("rowid").get<long long>() : 0;
    std::string values;
    std::string keys;
    sqlite::Params rowParams;
    sqlite::Params keyParams;
    std::set<long long> taken;
    std::vector<std::pair<long long, std::size_t>> targets;
    targets.reserve(rows.size());
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const auto& rowid = std::get<2>(rows[index]);
        // Two keys naming one row (a damaged key table) must not make the insert fail.
        targets.emplace_back(rowid && taken.insert(*rowid).second ? *rowid : ++next, index);
    }
    // In rowid order, each old row replaced where the new one goes: the full-text index writes its
    // pending rows out as a segment each time a rowid comes below the one before (a delete and
    // the insert of its own rowid aside), so an unordered batch, or all deletes before all
    // inserts, would leave extra segments to merge.
    std::sort(targets.begin(), targets.end());
    for (const auto& [target, index] : targets) {
        const auto& [id, text, rowid] = rows[index];
        values += values.empty() ? "(?, ?, ?, ?)" : ", (?, ?, ?, ?)";
        rowParams.insert(rowParams.end(), {sqlite::Value(target), sqlite::Value(id), sqlite::Value(organization),
                                           sqlite::Value(text)});
        keys += keys.empty() ? "(?, ?, ?)" : ", (?, ?, ?)";
        keyParams.insert(keyParams.end(), {sqlite::Value(id), sqlite::Value(organization), sqlite::Value(target)});
    }
    db.execute("INSERT OR REPLACE INTO member_search_fts (rowid, member_id, tenant_id, content) VALUES " + values,
               rowParams);
    db.execute("INSERT OR REPLACE INTO member_search_fts_keys (member_id, tenant_id, fts_rowid) VALUES " + keys,
               keyParams);
}

// Rebuilds the search text and full-text row of these members of the organization, as a member
// save writes them: columns, type, plan and field values (the Member ID among them). A member whose
// stored text and full-text row already hold the rebuilt text is left as it is, so a rebuild over
// current texts only reads.
void rebuildMemberSearch(sqlite::Connection& db, const std::string& organization, const std::vector<std::string>& ids,
                         const std::string& memberColumns) {
    sqlite::StatementCacheScope cache(db);
    // The members in the order of the ids given.
    std::vector<sqlite::Row> members;
    {
        std::map<std::string, sqlite::Row> byId;
        for (auto& row : members::queryInChunks(db, "members", "id", ids, "tenant_id = ?", {organization}, {},
                                                memberColumns)) {
            std::string id = migrationText(row, "id");
            byId.emplace(std::move(id), std::move(row));
        }
        members.reserve(byId.size());
        for (const auto& id : ids) {
            const auto found = byId.find(id);
            if (found == byId.end()) continue;
            members.push_back(std::move(found->second));
            byId.erase(found);  // an id given twice is rebuilt once
        }
    }
    const auto types = rowsById(db, "member_types", members, "member_type_id");
    const auto plans = rowsById(db, "membership_plans", members, "membership_plan_id");
    std::map<std::string, Json> fieldValues;
    for (const auto& row : members::queryInChunks(db, "member_field_values", "member_id", ids, {}, {},
                                                  "display_order, rowid", "member_id, display_value, value_json")) {
        const Json stored = migrationJsonMap(row.contains("value_json") ? row.at("value_json") : Json());
        Json& list = fieldValues[migrationText(row, "member_id")];
        if (list.is_null()) list = Json::array();
        list.push_back({{"display_value", row.contains("display_value") ? row.at("display_value") : Json(nullptr)},
                        {"value", stored.contains("value") ? stored.at("value") : Json(nullptr)}});
    }
    static const Json none = Json::object();

    std::map<std::string, std::string> texts;
    for (const auto& member : members) {
        const std::string id = migrationText(member, "id");
        const auto type = types.find(migrationText(member, "member_type_id"));
        const auto plan = plans.find(migrationText(member, "membership_plan_id"));
        const auto values = fieldValues.find(id);
        texts[id] = members::buildMemberSearchIndex(member, plan == plans.end() ? none : plan->second,
                                                    type == types.end() ? none : type->second,
                                                    values == fieldValues.end() ? Json::array() : values->second);
    }
    const bool fullText = db.tableExists("member_search_fts");
    const auto stored = fullText ? storedFullTextRows(db, organization, members, texts)
                                 : std::map<std::string, StoredSearchText>{};
    std::vector<std::tuple<std::string, std::string, std::optional<long long>>> fullTextRows;
    std::string changed;
    sqlite::Params changedParams;
    for (const auto& member : members) {
        const std::string id = migrationText(member, "id");
        const std::string& text = texts.at(id);
        const Json& index = member.contains("search_index") ? member.at("search_index") : Json();
        if (!index.is_string() || index.get<std::string>() != text) {
            changed += changed.empty() ? "(?, ?)" : ", (?, ?)";
            changedParams.insert(changedParams.end(), {sqlite::Value(id), sqlite::Value(text)});
        }
        if (!fullText) continue;
        const auto entry = stored.find(id);
        if (entry != stored.end() && entry->second.ftsCurrent) continue;
        fullTextRows.emplace_back(id, text, entry == stored.end() ? std::nullopt : entry->second.ftsRowid);
    }
    // The batch's stored texts in one statement, in the members' rowid order (see the caller).
    if (!changed.empty()) {
        db.execute("UPDATE members SET search_index = rebuilt.column2 FROM (VALUES " + changed +
                       ") AS rebuilt WHERE members.id = rebuilt.column1",
                   changedParams);
    }
    writeFullTextRows(db, organization, fullTextRows);
}

}  // namespace

Json DataMigrationModule::rebuildDataMigrationDerivedData(const std::string& runId, const std::string& organizationId) {
    const std::string organization = requireOwnOrganization(organizationId);
    std::vector<std::string> memberIds;
    std::string memberColumns;
    bool rebuild = false;
    _database.withConnection([&](sqlite::Connection& db) {
        const Json run = storedRun(db, runId, organization);
        const Json categories = migrationJsonMapOrList(run.at("categories_json"), Json::array());
        const bool moved = categories.is_array() &&
                           std::any_of(categories.begin(), categories.end(), [](const Json& c) { return c == "members"; });
        rebuild = moved && migrationTableExists(db, "members") && migrationColumns(db, "members").contains("search_index");
        if (!rebuild) return;
        // Only what the text is built from: a whole row a member is most of a batch's reading.
        const auto columns = migrationColumns(db, "members");
        for (const char* column : {"id", "search_index", "member_type_id", "membership_plan_id", "full_name", "email",
                                   "phone", "phone_identity", "status"}) {
            if (!columns.contains(column)) continue;
            memberColumns += (memberColumns.empty() ? "" : ", ") + sqlite::quoteIdentifier(column);
        }
        // The members this run brought or matched; members it did not touch keep their texts. In
        // the members' rowid order, so that each batch rewrites neighbouring rows and full-text rows.
        for (const auto& row : db.query("SELECT mm.destination_id FROM data_migration_mappings mm INNER JOIN members m "
                                        "ON m.id = mm.destination_id WHERE mm.migration_run_id = ? AND mm.table_name = "
                                        "'members' AND m.tenant_id = ? ORDER BY m.rowid",
                                        {runId, organization})) {
            memberIds.push_back(migrationText(row, "destination_id"));
        }
        members::createMemberSearchFts(db);
        members::ensureMemberSearchFtsKeys(db);
    });
    if (!rebuild) {
        _database.markAsDirty();
        return {{"membersSearchIndex", 0}};
    }
    // Short transactions, so that the desk is never kept waiting for the whole rebuild; 2,000
    // members each (well under a second), since every commit also flushes the full-text index.
    for (const auto& batch : members::chunks(memberIds, kRebuildBatch)) {
        _database.executeTransaction(
            [&](sqlite::Connection& db) { rebuildMemberSearch(db, organization, batch, memberColumns); });
    }
    bool complete = true;
    _database.withConnection([&](sqlite::Connection& db) {
        complete = !db.tableExists("member_search_fts") || members::memberSearchFtsComplete(db, organization);
    });
    // Every member of the organization ends with exactly one full-text row.
    for (long long after = 0; !complete;) {
        std::optional<long long> next;
        _database.executeTransaction([&](sqlite::Connection& db) {
            next = members::fillMemberSearchFtsBatch(db, organization, after, kFillBatch).next;
        });
        if (!next) break;
        after = *next;
    }
    long long total = 0;
    _database.withConnection([&](sqlite::Connection& db) {
        total = migrationInt(db.queryOne("SELECT COUNT(*) AS total FROM members WHERE tenant_id = ?", {organization})
                                 ->at("total"));
    });
    _database.markAsDirty();
    return {{"membersSearchIndex", total}};
}

Json DataMigrationModule::validateDataMigrationResult(const std::string& runId, const std::string& organizationId) {
    const std::string organization = requireOwnOrganization(organizationId);
    Json result;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const Json run = storedRun(db, runId, organization);
        const long long expected = migrationInt(run.at("expected_records"));
        const long long processed = migrationInt(run.at("processed_records"));
        const long long failed = migrationInt(run.at("failed_records"));
        const long long issues = static_cast<long long>(db.query("PRAGMA foreign_key_check").size());
        Json checks = Json::array();
        checks.push_back({{"code", "record_count"},
                          {"passed", expected == processed},
                          {"expected", expected},
                          {"actual", processed}});
        checks.push_back({{"code", "foreign_keys"}, {"passed", issues == 0}, {"issues", issues}});
        checks.push_back({{"code", "row_failures"}, {"passed", failed == 0}, {"issues", failed}});
        const bool passed = expected == processed && issues == 0 && failed == 0;
        Json summary = migrationJsonMap(run.at("summary_json"));
        summary["validation"] = {{"passed", passed}, {"checks", checks}};
        db.execute(
            "UPDATE data_migration_runs SET stage = ?, failure_code = ?, failure_message = ?, summary_json = ?, "
            "updated_at = ? WHERE id = ?",
            {passed ? "verified" : "verification_failed",
             passed ? sqlite::Value() : sqlite::Value("post_migration_validation_failed"),
             passed ? sqlite::Value() : sqlite::Value("Post-migration validation found records requiring attention."),
             summary.dump(-1, ' ', false, Json::error_handler_t::replace), migrationNow(_database.clock()), runId});
        result = {{"passed", passed}, {"checks", std::move(checks)}};
    });
    _database.markAsDirty();
    return result;
}

}  // namespace shelvora
