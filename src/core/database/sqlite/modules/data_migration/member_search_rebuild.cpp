#include "core/database/sqlite/modules/data_migration/member_search_rebuild.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "core/database/sqlite/modules/data_migration/migration_values.h"
#include "core/database/sqlite/modules/members/member_search_index.h"
#include "core/database/sqlite/modules/members/member_search_merge_pause.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::data_migration {

namespace {

// A member's full-text row to write: its text, the row it replaces if any, and whether the key
// names that row for the organization already.
struct FullTextRow {
    std::string id;
    std::string text;
    std::optional<long long> rowid;
    bool keyCurrent = false;
};

// What a batch reads: the rows its texts are built from, and its members' stored full-text rows
// through their keys.
struct BatchRead {
    std::vector<sqlite::Row> members;  // in the order of the ids, each once
    std::map<std::string, Json> types;
    std::map<std::string, Json> plans;
    std::map<std::string, Json> fieldValues;  // member id -> [{display_value, value}]
    bool fullText = false;
    std::map<std::string, sqlite::Row> stored;  // member id -> its key and full-text row
};

// What a batch writes: the stored texts that change and the full-text rows that are not current.
struct BatchWrites {
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<FullTextRow> fullTextRows;
};

// Rows of the table by id, for the ids the members name.
std::map<std::string, Json> rowsById(sqlite::Connection& db, const char* table, const std::vector<sqlite::Row>& members,
                                     const char* column) {
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const auto& member : members) {
        std::string id = migrationText(member, column);
        if (!id.empty() && seen.insert(id).second) ids.push_back(std::move(id));
    }
    std::map<std::string, Json> byId;
    for (auto& row : members::queryInChunks(db, table, "id", ids)) {
        const std::string id = migrationText(row, "id");
        byId[id] = std::move(row);
    }
    return byId;
}

BatchRead readBatch(sqlite::Connection& db, const std::string& organization, const std::vector<std::string>& ids,
                    const std::string& memberColumns) {
    sqlite::StatementCacheScope cache(db);
    BatchRead read;
    {
        std::map<std::string, sqlite::Row> byId;
        for (auto& row : members::queryInChunks(db, "members", "id", ids, "tenant_id = ?", {organization}, {},
                                                memberColumns)) {
            std::string id = migrationText(row, "id");
            byId.emplace(std::move(id), std::move(row));
        }
        read.members.reserve(byId.size());
        for (const auto& id : ids) {
            const auto found = byId.find(id);
            if (found == byId.end()) continue;
            read.members.push_back(std::move(found->second));
            byId.erase(found);  // an id given twice is rebuilt once
        }
    }
    read.types = rowsById(db, "member_types", read.members, "member_type_id");
    read.plans = rowsById(db, "membership_plans", read.members, "membership_plan_id");
    for (const auto& row : members::queryInChunks(db, "member_field_values", "member_id", ids, {}, {},
                                                  "display_order, rowid", "member_id, display_value, value_json")) {
        const Json stored = migrationJsonMap(row.contains("value_json") ? row.at("value_json") : Json());
        Json& list = read.fieldValues[migrationText(row, "member_id")];
        if (list.is_null()) list = Json::array();
        list.push_back({{"display_value", row.contains("display_value") ? row.at("display_value") : Json(nullptr)},
                        {"value", stored.contains("value") ? stored.at("value") : Json(nullptr)}});
    }
    read.fullText = db.tableExists("member_search_fts");
    if (!read.fullText) return read;
    for (const auto& list : members::chunks(ids)) {
        sqlite::Params params(list.begin(), list.end());
        for (auto& row : db.query("SELECT k.member_id, k.tenant_id AS key_tenant, k.fts_rowid, f.member_id AS "
                                  "fts_member, f.tenant_id AS fts_tenant, f.content FROM member_search_fts_keys k "
                                  "LEFT JOIN member_search_fts f ON f.rowid = k.fts_rowid WHERE k.member_id IN (" +
                                      members::placeholders(list.size()) + ")",
                                  params)) {
            std::string id = migrationText(row, "member_id");
            read.stored[std::move(id)] = std::move(row);
        }
    }
    return read;
}

// The texts a member save would build for the batch's members, against what is stored.
BatchWrites plannedWrites(const BatchRead& read, const std::string& organization) {
    static const Json none = Json::object();
    BatchWrites writes;
    for (const auto& member : read.members) {
        const std::string id = migrationText(member, "id");
        const auto type = read.types.find(migrationText(member, "member_type_id"));
        const auto plan = read.plans.find(migrationText(member, "membership_plan_id"));
        const auto values = read.fieldValues.find(id);
        std::string text = members::buildMemberSearchIndex(
            member, plan == read.plans.end() ? none : plan->second, type == read.types.end() ? none : type->second,
            values == read.fieldValues.end() ? Json::array() : values->second);
        const Json& index = member.contains("search_index") ? member.at("search_index") : Json();
        if (!index.is_string() || index.get<std::string>() != text) writes.texts.emplace_back(id, text);
        if (!read.fullText) continue;
        const auto entry = read.stored.find(id);
        std::optional<long long> rowid;
        if (entry != read.stored.end()) {
            const sqlite::Row& row = entry->second;
            if (row.at("fts_rowid").is_number_integer()) rowid = row.at("fts_rowid").get<long long>();
            // The row holds the text for the member in the organization.
            const bool current = rowid && row.at("content").is_string() && row.at("content").get<std::string>() == text &&
                                 migrationText(row, "fts_member") == id &&
                                 migrationText(row, "fts_tenant") == organization &&
                                 migrationText(row, "key_tenant") == organization;
            if (current) continue;
            writes.fullTextRows.push_back(
                {id, std::move(text), rowid, rowid && migrationText(row, "key_tenant") == organization});
            continue;
        }
        writes.fullTextRows.push_back({id, std::move(text), std::nullopt, false});
    }
    return writes;
}

// Replaces the full-text rows of the members given with two statements: the new rows replace the
// old ones under their rowids (the others take rowids above every existing one) and the keys name
// them.
void writeFullTextRows(sqlite::Connection& db, const std::string& organization, const std::vector<FullTextRow>& rows) {
    if (rows.empty()) return;
    std::optional<long long> next;
    std::string values;
    std::string keys;
    sqlite::Params rowParams;
    sqlite::Params keyParams;
    std::set<long long> taken;
    std::vector<std::pair<long long, std::size_t>> targets;
    targets.reserve(rows.size());
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const auto& rowid = rows[index].rowid;
        // Two keys naming one row (a damaged key table) must not make the insert fail.
        if (rowid && taken.insert(*rowid).second) {
            targets.emplace_back(*rowid, index);
            continue;
        }
        if (!next) {
            const auto newest = db.queryOne("SELECT rowid FROM member_search_fts ORDER BY rowid DESC LIMIT 1");
            next = newest ? newest->at("rowid").get<long long>() : 0;
        }
        targets.emplace_back(++*next, index);
    }
    // In rowid order, each old row replaced where the new one goes: the full-text index writes its
    // pending rows out as a segment each time a rowid comes below the one before (a delete and
    // the insert of its own rowid aside), so an unordered batch, or all deletes before all
    // inserts, would leave extra segments to merge.
    std::sort(targets.begin(), targets.end());
    for (const auto& [target, index] : targets) {
        const FullTextRow& row = rows[index];
        values += values.empty() ? "(?, ?, ?, ?)" : ", (?, ?, ?, ?)";
        rowParams.insert(rowParams.end(), {sqlite::Value(target), sqlite::Value(row.id), sqlite::Value(organization),
                                           sqlite::Value(row.text)});
        // A key that names this row for the organization already stays as it is.
        if (row.keyCurrent && row.rowid == target) continue;
        keys += keys.empty() ? "(?, ?, ?)" : ", (?, ?, ?)";
        keyParams.insert(keyParams.end(), {sqlite::Value(row.id), sqlite::Value(organization), sqlite::Value(target)});
    }
    db.execute("INSERT OR REPLACE INTO member_search_fts (rowid, member_id, tenant_id, content) VALUES " + values,
               rowParams);
    if (keys.empty()) return;
    db.execute("INSERT OR REPLACE INTO member_search_fts_keys (member_id, tenant_id, fts_rowid) VALUES " + keys,
               keyParams);
}

void writeBatch(sqlite::Connection& db, const std::string& organization, const BatchWrites& writes) {
    // The batch's stored texts in one statement, in the members' rowid order (as the ids come).
    if (!writes.texts.empty()) {
        std::string changed;
        sqlite::Params params;
        for (const auto& [id, text] : writes.texts) {
            changed += changed.empty() ? "(?, ?)" : ", (?, ?)";
            params.insert(params.end(), {sqlite::Value(id), sqlite::Value(text)});
        }
        db.execute("UPDATE members SET search_index = rebuilt.column2 FROM (VALUES " + changed +
                       ") AS rebuilt WHERE members.id = rebuilt.column1",
                   params);
    }
    writeFullTextRows(db, organization, writes.fullTextRows);
}

long long wholeNumber(sqlite::Connection& db, std::string_view sql) {
    const auto value = db.queryValue(sql);
    return value ? value->toJson().get<long long>() : 0LL;
}

// Differs after any row written through the connection or any commit of another connection:
// what a batch read without a transaction still holds when its transaction begins.
std::pair<long long, long long> writeMark(sqlite::Connection& db) {
    return {wholeNumber(db, "SELECT total_changes()"), wholeNumber(db, "PRAGMA data_version")};
}

}  // namespace

void rebuildMemberSearchTexts(SqliteDatabase& database, const std::string& organization,
                              const std::vector<std::string>& ids, const std::string& memberColumns, std::size_t batch,
                              const std::function<void()>& batchWritten) {
    // A rebuild of one batch writes it in one transaction with the usual merges.
    std::optional<members::MemberSearchMergePause> merges;
    if (ids.size() > batch) {
        merges.emplace([&](const std::function<void(sqlite::Connection&)>& work) { database.executeTransaction(work); });
    }
    for (const auto& slice : members::chunks(ids, batch)) {
        BatchRead read;
        std::pair<long long, long long> mark;
        database.withConnection([&](sqlite::Connection& db) {
            read = readBatch(db, organization, slice, memberColumns);
            mark = writeMark(db);
        });
        // Built without the store's lock.
        BatchWrites writes = plannedWrites(read, organization);
        database.executeTransaction([&](sqlite::Connection& db) {
            if (writeMark(db) != mark) writes = plannedWrites(readBatch(db, organization, slice, memberColumns), organization);
            writeBatch(db, organization, writes);
        });
        if (merges) merges->step();
        if (batchWritten) batchWritten();
    }
    if (merges) merges->finish();
}

}  // namespace shelvora::data_migration
