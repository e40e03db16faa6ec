#include "core/database/sqlite/modules/members/member_search_merge_pause.h"

#include <utility>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::members {

namespace {

constexpr const char* kMemberSearchIndex = "member_search_fts";
// Where earlier versions of the program noted a pause: one row of the settings it found.
constexpr const char* kEarlierPauseNote = "member_search_merge_pause";

// Puts back the settings an earlier version's pause noted (no such pause runs in this program).
void endEarlierMemberSearchMergePause(sqlite::Connection& db) {
    const auto noted = db.queryOne("SELECT * FROM member_search_merge_pause WHERE id = 1");
    if (!noted) return;
    for (const auto& [name, usual] : {std::pair{"automerge", 4LL}, {"usermerge", 4LL}, {"crisismerge", 16LL}}) {
        const auto value = noted->find(name);
        db.execute("INSERT INTO member_search_fts (member_search_fts, rank) VALUES (?, ?)",
                   {std::string(name),
                    sqlite::Value(value != noted->end() && value->is_number_integer() ? value->get<long long>() : usual)});
    }
    db.execute("DELETE FROM member_search_merge_pause");
}

}  // namespace

void endStoppedMemberSearchMergePause(sqlite::Connection& db) {
    // Read at every member transaction's preparation: the schema in memory answers at no cost.
    if (!db.tableInLoadedSchema(kMemberSearchIndex)) return;
    if (db.tableInLoadedSchema(kEarlierPauseNote)) endEarlierMemberSearchMergePause(db);
    sqlite::endStoppedTextIndexMergePause(db, kMemberSearchIndex);
}

// An earlier version's note is put back first, so that the pause notes the index's own settings.
MemberSearchMergePause::InTransaction MemberSearchMergePause::afterEarlierPauses(InTransaction inTransaction) {
    inTransaction([](sqlite::Connection& db) { endStoppedMemberSearchMergePause(db); });
    return inTransaction;
}

MemberSearchMergePause::MemberSearchMergePause(InTransaction inTransaction)
    : _pause(afterEarlierPauses(std::move(inTransaction)), kMemberSearchIndex) {}

}  // namespace shelvora::members
