#include "core/database/sqlite/modules/members/member_search_renames.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/modules/data_migration/member_search_rebuild.h"
#include "core/database/sqlite/modules/members/member_count_steps.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/modules/members/member_search_index.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::members {

namespace {

// What a member's search text copies from another table: the row's name and code, found through
// the member's column. Names of tables and columns reach the SQL text only from here.
struct CopiedNames {
    const char* kind;
    const char* table;
    const char* memberColumn;
    const char* trigger;
};
constexpr CopiedNames kCopiedNames[] = {
    {"member_type", "member_types", "member_type_id", "member_types_search_rename"},
    {"membership_plan", "membership_plans", "membership_plan_id", "membership_plans_search_rename"},
};

const CopiedNames* copiedNamesOf(std::string_view kind) {
    for (const auto& names : kCopiedNames) {
        if (kind == names.kind) return &names;
    }
    return nullptr;
}

// A rename waiting for its members' texts; `generation` grows with each rename of the same row.
// `was`: the name and code as the members' texts hold them (those before the first rename the
// note names; none when the upgrade noted it).
struct RenameNote {
    std::string kind;
    std::string id;
    std::string tenant;
    long long generation = 0;
    std::optional<std::string> was;
};

std::string textColumn(const sqlite::Statement& statement, int column) {
    const sqlite::Value value = statement.columnValue(column);
    if (const auto* text = std::get_if<std::string>(&value.storage())) return *text;
    return value.isNull() ? std::string() : value.toJson().dump();
}

std::vector<RenameNote> renameNotes(sqlite::Connection& db) {
    std::vector<RenameNote> notes;
    if (!db.tableExists("member_search_renames")) return notes;
    sqlite::Statement statement = db.prepare(
        "SELECT kind, ref_id, tenant_id, generation, old_name IS NOT NULL OR old_code IS NOT NULL, old_name, old_code "
        "FROM member_search_renames ORDER BY kind, ref_id");
    while (statement.step()) {
        const sqlite::Value generation = statement.columnValue(3);
        const auto* number = std::get_if<std::int64_t>(&generation.storage());
        RenameNote note{textColumn(statement, 0), textColumn(statement, 1), textColumn(statement, 2),
                        number ? *number : 0, std::nullopt};
        const sqlite::Value known = statement.columnValue(4);
        const auto* flag = std::get_if<std::int64_t>(&known.storage());
        if (flag && *flag != 0) note.was = joinMemberSearchPieces({textColumn(statement, 5), textColumn(statement, 6)});
        notes.push_back(std::move(note));
    }
    return notes;
}

// The name and code of a type or plan row as they stand in a member's text.
std::string namesInText(const Json& row) {
    return joinMemberSearchPieces({textAt(row, "name").value_or(""), textAt(row, "code").value_or("")});
}

// What the members' texts hold in place of each noted row's current names, by kind and id.
using HeldNames = std::map<std::pair<std::string, std::string>, std::string>;

// A save writes the member's own pieces, then its type's and plan's names, then its field values:
// with the names the texts hold known, only that part is replaced and the rest is kept byte for
// byte (the field values as the member's last save submitted them). A text of another shape (one
// an older build wrote, or one renamed twice while it was written) is built whole instead.
std::optional<std::string> textWithCurrentNames(const HeldNames& held, const std::optional<std::string>& stored,
                                                const std::vector<std::string>& own, const Json& type,
                                                const Json& plan) {
    if (!stored) return std::nullopt;
    const std::string ownText = joinMemberSearchPieces(own);
    const std::string typeNow = namesInText(type);
    const std::string planNow = namesInText(plan);
    const auto heldFor = [&](const char* kind, const Json& row, const std::string& now) {
        const auto found = held.find({kind, textAt(row, "id").value_or("")});
        return found == held.end() ? now : found->second;
    };
    const std::string before = joinMemberSearchPieces(
        {ownText, heldFor("member_type", type, typeNow), heldFor("membership_plan", plan, planNow)});
    const std::string after = joinMemberSearchPieces({ownText, typeNow, planNow});
    const auto startsWith = [&](const std::string& head) {
        return stored->compare(0, head.size(), head) == 0 && (stored->size() == head.size() || (*stored)[head.size()] == ' ');
    };
    if (!before.empty() && startsWith(before)) return after + stored->substr(before.size());
    if (!after.empty() && startsWith(after)) return *stored;
    return std::nullopt;
}

// The organization's members that name the row, in the members' rowid order (the order the
// rebuild writes in), read from the (organization, type or plan, ...) sort index alone.
std::vector<std::string> membersNaming(sqlite::Connection& db, const CopiedNames& names, const RenameNote& note,
                                       std::optional<long long> limit = std::nullopt) {
    std::vector<std::pair<long long, std::string>> found;
    sqlite::Statement statement = db.prepare(membersNamingSql(names.kind) + (limit ? " LIMIT ?" : ""));
    sqlite::Params params{note.tenant, note.id};
    if (limit) params.emplace_back(static_cast<std::int64_t>(*limit));
    statement.bind(params);
    while (statement.step()) {
        const sqlite::Value rowid = statement.columnValue(0);
        const auto* number = std::get_if<std::int64_t>(&rowid.storage());
        found.emplace_back(number ? *number : 0, textColumn(statement, 1));
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> ids;
    ids.reserve(found.size());
    for (auto& [rowid, id] : found) ids.push_back(std::move(id));
    return ids;
}

// The member columns the rebuild reads: those the text is built from, with the id and the text.
std::string rebuildColumns() {
    std::string columns = "id, search_index, member_type_id, membership_plan_id";
    for (const char* column : kMemberSearchColumns) columns += std::string(", ") + column;
    return columns;
}

struct Stopped {};

// After a rewrite of many texts, most pages of the texts' index have left the store's cache (each
// time the log starts anew on the checkpoint's connection the store's connection lets go of every
// page it keeps), and the first search that walks them, a librarian waiting, read each one from the
// file again: 190-430 ms at 200,000 members against 83 ms for the same search after it. They are
// read here once, range by range of the index, each range a short read of its own.
void readTextsIndexAgain(SqliteDatabase& database, const std::string& organization) {
    // Ranges smaller than a count's: each one may find its pages out of the system's cache too.
    constexpr long long kEntriesPerRead = 8192;
    countMemberRowsInSteps(database, {"SELECT COUNT(*) FROM members m WHERE m.tenant_id = ?", {organization}},
                           "search_index", organization, kEntriesPerRead);
}

// About the members one read of the sort index lists in a few milliseconds.
constexpr std::size_t kMembersReadUnderLock = 5000;

}  // namespace

std::string membersNamingSql(std::string_view kind) {
    const CopiedNames* names = copiedNamesOf(kind);
    if (names == nullptr) throw std::invalid_argument("Unsupported member reference");
    return "SELECT rowid, id FROM members WHERE tenant_id = ? AND " + std::string(names->memberColumn) + " = ?";
}

std::string staleMemberTextSql(std::string_view kind) {
    const CopiedNames* names = copiedNamesOf(kind);
    if (names == nullptr) throw std::invalid_argument("Unsupported member reference");
    return "SELECT 1 FROM members WHERE tenant_id = ? AND " + std::string(names->memberColumn) +
           " = ? AND INSTR(' ' || COALESCE(search_index, '') || ' ', ?) = 0 LIMIT 1";
}

void ensureMemberSearchRenameNotes(sqlite::Connection& db) {
    db.execute(
        "CREATE TABLE IF NOT EXISTS member_search_renames (kind TEXT NOT NULL, ref_id TEXT NOT NULL, tenant_id TEXT NOT "
        "NULL, generation INTEGER NOT NULL DEFAULT 1, old_name TEXT, old_code TEXT, PRIMARY KEY (kind, ref_id)) "
        "WITHOUT ROWID");
    for (const auto& names : kCopiedNames) {
        if (!db.tableExists(names.table)) continue;
        // The text is lower case, so a change of letter case alone (in ASCII) leaves it as it is.
        db.execute("CREATE TRIGGER IF NOT EXISTS " + std::string(names.trigger) + " AFTER UPDATE OF name, code ON " +
                   names.table +
                   " WHEN NEW.id IS NOT NULL AND (LOWER(OLD.name) IS NOT LOWER(NEW.name) OR LOWER(OLD.code) IS NOT "
                   "LOWER(NEW.code)) BEGIN INSERT INTO member_search_renames (kind, ref_id, tenant_id, old_name, "
                   "old_code) VALUES ('" +
                   names.kind +
                   "', NEW.id, COALESCE(NEW.tenant_id, ''), OLD.name, OLD.code) ON CONFLICT (kind, ref_id) DO UPDATE "
                   "SET generation = generation + 1, tenant_id = excluded.tenant_id; END");
    }
}

bool renamesMemberSearchText(const Json& before, const Json& after) {
    for (const char* key : {"name", "code"}) {
        if (joinMemberSearchPieces({textAt(before, key).value_or("")}) !=
            joinMemberSearchPieces({textAt(after, key).value_or("")})) {
            return true;
        }
    }
    return false;
}

StoreWriteMark storeWriteMark(sqlite::Connection& db) {
    unsigned version = 0;
    sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return {static_cast<long long>(sqlite3_total_changes64(db.handle())), version};
}

bool memberSearchRenamesPending(sqlite::Connection& db) {
    return db.tableExists("member_search_renames") &&
           db.queryOne("SELECT 1 FROM member_search_renames LIMIT 1").has_value();
}

void noteStaleMemberSearchNames(sqlite::Connection& db) {
    if (!db.tableExists("members") || !hasColumn(db, "members", "search_index")) return;
    ensureMemberSearchRenameNotes(db);
    for (const auto& names : kCopiedNames) {
        if (!db.tableExists(names.table)) continue;
        const auto rows = db.query("SELECT id, tenant_id, name, code FROM " + std::string(names.table) +
                                   " WHERE id IS NOT NULL");
        for (const auto& row : rows) {
            const std::string id = textAt(row, "id").value_or("");
            const std::string tenant = textAt(row, "tenant_id").value_or("");
            // The pieces stand side by side in a member's text, blanks between.
            const std::string current =
                joinMemberSearchPieces({textAt(row, "name").value_or(""), textAt(row, "code").value_or("")});
            if (current.empty()) continue;
            const bool stale = db.queryOne(staleMemberTextSql(names.kind), {tenant, id, " " + current + " "}).has_value();
            if (!stale) continue;
            db.execute("INSERT OR IGNORE INTO member_search_renames (kind, ref_id, tenant_id) VALUES (?, ?, ?)",
                       {std::string(names.kind), id, tenant});
        }
    }
}

bool refreshRenamedMemberSearch(SqliteDatabase& database, const std::function<bool()>& stop) {
    const std::string columns = rebuildColumns();
    std::set<std::string> rewrittenAtLength;  // organizations
    for (;;) {
        const auto notes = database.withConnection([](sqlite::Connection& db) { return renameNotes(db); });
        if (notes.empty()) {
            for (const auto& organization : rewrittenAtLength) readTextsIndexAgain(database, organization);
            return true;
        }
        HeldNames held;
        for (const auto& note : notes) {
            if (note.was) held[{note.kind, note.id}] = *note.was;
        }
        const auto rewrite = [&held](const std::optional<std::string>& stored, const std::vector<std::string>& own,
                                     const Json& type, const Json& plan) {
            return textWithCurrentNames(held, stored, own, type, plan);
        };
        for (const auto& note : notes) {
            if (stop && stop()) return false;
            if (const CopiedNames* names = copiedNamesOf(note.kind)) {
                // A short list is read under the store's lock; the whole list of a large type or
                // plan without it, where the store has a file.
                auto ids = database.withConnection([&](sqlite::Connection& db) {
                    return membersNaming(db, *names, note, kMembersReadUnderLock + 1);
                });
                if (ids.size() > kMembersReadUnderLock) {
                    if (auto reader = data_migration::openStoreReader(database)) {
                        ids = membersNaming(*reader, *names, note);
                    } else {
                        ids = database.withConnection([&](sqlite::Connection& db) { return membersNaming(db, *names, note); });
                    }
                }
                if (ids.size() > data_migration::kMemberSearchRebuildBatch) rewrittenAtLength.insert(note.tenant);
                try {
                    data_migration::rebuildMemberSearchTexts(database, note.tenant, ids, columns,
                                                             data_migration::kMemberSearchRebuildBatch,
                                                             [&] {
                                                                 if (stop && stop()) throw Stopped{};
                                                             },
                                                             rewrite);
                } catch (const Stopped&) {
                    return false;
                }
            }
            // A rename that came during the rewrite keeps its note: the loop takes it again.
            database.executeTransaction([&](sqlite::Connection& db) {
                db.execute("DELETE FROM member_search_renames WHERE kind = ? AND ref_id = ? AND generation = ?",
                           {note.kind, note.id, note.generation});
            });
        }
    }
}

}  // namespace shelvora::members
