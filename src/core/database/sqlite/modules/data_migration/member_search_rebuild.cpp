#include "core/database/sqlite/modules/data_migration/member_search_rebuild.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "core/database/sqlite/hold_paced_batch.h"
#include "core/database/sqlite/modules/data_migration/migration_values.h"
#include "core/database/sqlite/modules/members/member_search_index.h"
#include "core/database/sqlite/modules/members/member_search_merge_pause.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/unflushed_run.h"

namespace shelvora::data_migration {

namespace {

// How long a batch's write may hold the store before the next batch is made smaller, and the
// share of the largest batch the first one takes: the first batches find the store's pages cold
// (the members' rows and the indexes of their texts) and write two to three times slower than
// the batches after them. Warm batches of 1,000 write in 40-90 ms on a loaded machine; an aim of
// 60 ms made them smaller there, for more commits and merges and no fewer long waits.
constexpr std::chrono::milliseconds kBatchWriteAim{80};
constexpr std::size_t kFirstBatchShare = 8;
// The batch whose commit starts the log anew takes this share of the largest: that commit flushes
// the log's new header with the store held, which on a busy disk takes as long as a whole batch's
// write, so the batch's own work is kept small; its hold does not size the batches after it.
constexpr std::size_t kLogAnewBatchShare = 8;
// How many times the usual size of a checkpoint the log grows to before it is copied whole and
// started anew: a batch of 1,000 writes about 1,000 pages, so the usual 3 (12 MB at the usual page
// size) had a rebuild of 200k members wait for about 40 whole copies on a busy disk, a few hundred
// milliseconds each, and as many flushes of a new header with the store held.
constexpr int kLogCheckpoints = 8;

// A member's full-text row to write: its text, the row it replaces if any, and whether the key
// names that row for the organization already.
struct FullTextRow {
    std::string id;
    std::string text;
    std::optional<long long> rowid;
    bool keyCurrent = false;
};

// A member as its text is built: its id, stored text (when it is text), type and plan, and its
// own columns' pieces (members::kMemberSearchColumns).
struct MemberRead {
    std::string id;
    std::optional<std::string> searchIndex;
    std::string typeId;
    std::string planId;
    std::vector<std::string> pieces;
};

// A member's key and the full-text row it names.
struct StoredFullText {
    std::optional<long long> rowid;
    std::string keyTenant;
    std::string member;  // of the full-text row
    std::string tenant;  // of the full-text row
    std::optional<std::string> content;
};

// What a batch reads: the rows its texts are built from, and its members' stored full-text rows
// through their keys.
struct BatchRead {
    std::vector<MemberRead> members;  // in the order of the ids, each once
    std::map<std::string, Json> types;
    std::map<std::string, Json> plans;
    std::map<std::string, Json> fieldValues;  // member id -> [{display_value, value}]
    bool fullText = false;
    std::map<std::string, StoredFullText> stored;  // member id -> its key and full-text row
};

// What a batch writes: the stored texts that change and the full-text rows that are not current.
struct BatchWrites {
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<FullTextRow> fullTextRows;
};

// A column as `read` (members::textAt or migrationText) reads it from the row object of a query:
// text as it is, none as "", anything else (numbers, rare in these columns) in its JSON form.
template <typename Read>
std::string columnText(const sqlite::Statement& statement, int column, Read read) {
    sqlite::Value value = statement.columnValue(column);
    if (auto* text = std::get_if<std::string>(&value.storage())) return std::move(*text);
    if (value.isNull()) return {};
    Json row = Json::object();
    row["v"] = value.toJson();
    return read(row);
}

std::string idText(const sqlite::Statement& statement, int column) {
    return columnText(statement, column, [](const Json& row) { return migrationText(row, "v"); });
}

std::string pieceText(const sqlite::Statement& statement, int column) {
    return columnText(statement, column, [](const Json& row) { return members::textAt(row, "v").value_or(""); });
}

std::optional<std::string> storedText(const sqlite::Statement& statement, int column) {
    sqlite::Value value = statement.columnValue(column);
    if (auto* text = std::get_if<std::string>(&value.storage())) return std::move(*text);
    return std::nullopt;
}

// The index of each of the names among the statement's columns (-1 when it has none).
template <std::size_t N>
std::array<int, N> columnIndexes(const sqlite::Statement& statement, const std::array<std::string_view, N>& names) {
    std::array<int, N> indexes;
    indexes.fill(-1);
    for (int column = 0; column < statement.columnCount(); ++column) {
        const std::string name = statement.columnName(column);
        for (std::size_t i = 0; i < N; ++i) {
            if (names[i] == name) indexes[i] = column;
        }
    }
    return indexes;
}

// The members of the ids in the organization, read column by column (no row objects: this is
// most of a batch's reading).
std::vector<MemberRead> readMembers(sqlite::Connection& db, const std::string& organization,
                                    const std::vector<std::string>& ids, const std::string& memberColumns) {
    constexpr std::size_t kOwn = std::size(members::kMemberSearchColumns);
    std::array<std::string_view, 4 + kOwn> names{"id", "search_index", "member_type_id", "membership_plan_id"};
    for (std::size_t i = 0; i < kOwn; ++i) names[4 + i] = members::kMemberSearchColumns[i];
    std::map<std::string, MemberRead> byId;
    for (const auto& list : members::chunks(ids)) {
        sqlite::Params params(list.begin(), list.end());
        params.emplace_back(organization);
        sqlite::Statement statement = db.prepare("SELECT " + memberColumns + " FROM members WHERE id IN (" +
                                                 members::placeholders(list.size()) + ") AND tenant_id = ?");
        statement.bind(params);
        const auto columns = columnIndexes(statement, names);
        const auto piece = [&](std::size_t name) {
            return columns[name] < 0 ? std::string() : pieceText(statement, columns[name]);
        };
        while (statement.step()) {
            MemberRead member;
            member.id = columns[0] < 0 ? std::string() : idText(statement, columns[0]);
            if (columns[1] >= 0) member.searchIndex = storedText(statement, columns[1]);
            if (columns[2] >= 0) member.typeId = idText(statement, columns[2]);
            if (columns[3] >= 0) member.planId = idText(statement, columns[3]);
            member.pieces.reserve(kOwn);
            for (std::size_t i = 0; i < kOwn; ++i) member.pieces.push_back(piece(4 + i));
            std::string id = member.id;
            byId.emplace(std::move(id), std::move(member));
        }
    }
    std::vector<MemberRead> read;
    read.reserve(byId.size());
    for (const auto& id : ids) {
        const auto found = byId.find(id);
        if (found == byId.end()) continue;
        read.push_back(std::move(found->second));
        byId.erase(found);  // an id given twice is rebuilt once
    }
    return read;
}

// Rows of the table by id, for the ids the members name.
std::map<std::string, Json> rowsById(sqlite::Connection& db, const char* table, const std::vector<MemberRead>& members,
                                     std::string MemberRead::*column) {
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const auto& member : members) {
        const std::string& id = member.*column;
        if (!id.empty() && seen.insert(id).second) ids.push_back(id);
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
    read.members = readMembers(db, organization, ids, memberColumns);
    read.types = rowsById(db, "member_types", read.members, &MemberRead::typeId);
    read.plans = rowsById(db, "membership_plans", read.members, &MemberRead::planId);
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
        sqlite::Statement statement =
            db.prepare("SELECT k.member_id, k.tenant_id, k.fts_rowid, f.member_id, f.tenant_id, f.content FROM "
                       "member_search_fts_keys k LEFT JOIN member_search_fts f ON f.rowid = k.fts_rowid WHERE "
                       "k.member_id IN (" +
                       members::placeholders(list.size()) + ")");
        statement.bind(sqlite::Params(list.begin(), list.end()));
        while (statement.step()) {
            StoredFullText entry;
            const sqlite::Value rowid = statement.columnValue(2);
            if (const auto* number = std::get_if<std::int64_t>(&rowid.storage())) entry.rowid = *number;
            entry.keyTenant = idText(statement, 1);
            entry.member = idText(statement, 3);
            entry.tenant = idText(statement, 4);
            entry.content = storedText(statement, 5);
            read.stored[idText(statement, 0)] = std::move(entry);
        }
    }
    return read;
}

// The texts a member save would build for the batch's members, against what is stored.
BatchWrites plannedWrites(const BatchRead& read, const std::string& organization, const MemberTextRewrite& rewrite) {
    static const Json none = Json::object();
    BatchWrites writes;
    for (const auto& member : read.members) {
        const std::string& id = member.id;
        const auto type = read.types.find(member.typeId);
        const auto plan = read.plans.find(member.planId);
        const Json& typeRow = type == read.types.end() ? none : type->second;
        const Json& planRow = plan == read.plans.end() ? none : plan->second;
        std::optional<std::string> rewritten;
        if (rewrite) rewritten = rewrite(member.searchIndex, member.pieces, typeRow, planRow);
        std::string text;
        if (rewritten) {
            text = std::move(*rewritten);
        } else {
            const auto values = read.fieldValues.find(id);
            std::vector<std::string> pieces = member.pieces;
            members::appendMemberSearchPieces(pieces, planRow, typeRow,
                                              values == read.fieldValues.end() ? Json::array() : values->second);
            text = members::joinMemberSearchPieces(pieces);
        }
        if (member.searchIndex != text) writes.texts.emplace_back(id, text);
        if (!read.fullText) continue;
        const auto entry = read.stored.find(id);
        if (entry != read.stored.end()) {
            const StoredFullText& stored = entry->second;
            const std::optional<long long>& rowid = stored.rowid;
            // The row holds the text for the member in the organization.
            const bool current = rowid && stored.content == text && stored.member == id &&
                                 stored.tenant == organization && stored.keyTenant == organization;
            if (current) continue;
            writes.fullTextRows.push_back({id, std::move(text), rowid, rowid && stored.keyTenant == organization});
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

std::optional<sqlite::Connection> openStoreReader(SqliteDatabase& database) {
    const auto file = database.databasePath();
    if (!file) return std::nullopt;
    try {
        sqlite::Connection reader = database.openPortableDatabase(*file, true, true);
        reader.queryValue("SELECT COUNT(*) FROM sqlite_master");  // the key is the store's
        return reader;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void rebuildMemberSearchTexts(SqliteDatabase& database, const std::string& organization,
                              const std::vector<std::string>& ids, const std::string& memberColumns, std::size_t batch,
                              const std::function<void()>& batchWritten, const MemberTextRewrite& rewrite) {
    // A rebuild of one batch writes it in one transaction with the usual merges. A longer one
    // pauses the merges, and its transactions (batches and merge steps) commit without waiting
    // for the disk each time: a power loss midway loses at most its last batches, which it
    // writes again when run again; its end makes them all durable at once.
    const bool batched = ids.size() > batch;
    // The log is copied into the database file on a connection and a thread of its own while the
    // rebuild goes on (UnflushedRun).
    std::optional<sqlite::UnflushedRun> run;
    if (batched) run.emplace(database, kLogCheckpoints);
    std::chrono::steady_clock::duration lastHeld{};  // by the last commit below
    const auto inTransaction = [&](const std::function<void(sqlite::Connection&)>& work) {
        if (run) {
            lastHeld = run->transaction(work);
        } else {
            database.executeTransaction(work);
        }
    };
    std::optional<members::MemberSearchMergePause> merges;
    if (batched) merges.emplace(inTransaction);
    // A long rebuild sizes each batch by how long the last batch's write held the store.
    std::optional<sqlite::HoldPacedBatch> pace;
    if (batched) pace.emplace(batch, batch / kFirstBatchShare, kBatchWriteAim);
    // A long rebuild reads its batches on a connection of its own, without the store's lock (a
    // batch's read finds pages no other work has read lately, and waits for the disk for them).
    // The mark is taken before the read, so a commit that came during the read or after it makes
    // the batch's transaction read it again.
    std::optional<sqlite::Connection> reader;
    if (batched) reader = openStoreReader(database);
    for (std::size_t at = 0; at < ids.size();) {
        const bool logAnew = run && run->startsLogAnew();
        std::size_t size = std::min(ids.size() - at, pace ? pace->size() : ids.size());
        if (logAnew) size = std::min(size, std::max<std::size_t>(batch / kLogAnewBatchShare, 1));
        const std::vector<std::string> slice(ids.begin() + static_cast<std::ptrdiff_t>(at),
                                             ids.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
        BatchRead read;
        std::pair<long long, long long> mark;
        if (reader) {
            database.withConnection([&](sqlite::Connection& db) { mark = writeMark(db); });
            read = readBatch(*reader, organization, slice, memberColumns);
        } else {
            database.withConnection([&](sqlite::Connection& db) {
                read = readBatch(db, organization, slice, memberColumns);
                mark = writeMark(db);
            });
        }
        // Built without the store's lock.
        BatchWrites writes = plannedWrites(read, organization, rewrite);
        inTransaction([&](sqlite::Connection& db) {
            if (writeMark(db) != mark) {
                writes = plannedWrites(readBatch(db, organization, slice, memberColumns), organization, rewrite);
            }
            writeBatch(db, organization, writes);
        });
        if (pace && !logAnew) pace->held(lastHeld);
        // A merge step is left out where it would be the commit that starts the log anew.
        if (merges && !run->startsLogAnew()) merges->step();
        if (batchWritten) batchWritten();
    }
    if (!merges) return;
    merges->finish();
    // The end makes every batch durable.
    run->finish();
}

}  // namespace shelvora::data_migration
