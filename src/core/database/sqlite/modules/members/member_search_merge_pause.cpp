#include "core/database/sqlite/modules/members/member_search_merge_pause.h"

#include <exception>
#include <mutex>
#include <optional>
#include <set>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/services/security_service.h"

namespace shelvora::members {

namespace {

constexpr const char* kNote = "member_search_merge_pause";

// The settings a pause changes: what the index does when the store names none, and the paused
// value. Merged at commit: none (automerge); merged by a step: a level of 16 segments, so that
// each row is rewritten fewer times than at the usual 4 (usermerge); merged at commit whatever
// the other settings say: only a level of 64 segments, which the steps never let come about
// (crisismerge).
struct Setting {
    const char* name;
    long long usual;
    long long paused;
};
constexpr Setting kSettings[] = {{"automerge", 4, 0}, {"usermerge", 4, 16}, {"crisismerge", 16, 64}};

// Leaf pages one merge step writes at most: a few tens of milliseconds. The final merges of a
// rewrite are the longest of its holds; steps of 256 pages took 64-72 ms (median) on a loaded
// machine.
constexpr long long kStepPages = 128;

// The pauses running in this program, by token: their notes are not left behind.
std::mutex& runningMutex() {
    static std::mutex mutex;
    return mutex;
}
std::set<std::string>& running() {
    static std::set<std::string> tokens;
    return tokens;
}
bool isRunning(const std::string& token) {
    std::lock_guard lock(runningMutex());
    return running().contains(token);
}
void setRunning(const std::string& token, bool on) {
    std::lock_guard lock(runningMutex());
    if (on) {
        running().insert(token);
    } else {
        running().erase(token);
    }
}

void setSetting(sqlite::Connection& db, const char* name, long long value) {
    db.execute("INSERT INTO member_search_fts (member_search_fts, rank) VALUES (?, ?)",
               {std::string(name), sqlite::Value(value)});
}

long long storedSetting(sqlite::Connection& db, const Setting& setting) {
    const auto value = db.queryValue("SELECT v FROM member_search_fts_config WHERE k = ?", {std::string(setting.name)});
    if (!value || !std::holds_alternative<std::int64_t>(value->storage())) return setting.usual;
    return std::get<std::int64_t>(value->storage());
}

std::optional<sqlite::Row> note(sqlite::Connection& db) {
    if (!db.tableExists(kNote)) return std::nullopt;
    return db.queryOne("SELECT * FROM member_search_merge_pause WHERE id = 1");
}

// Puts the noted settings back; the note stays until the caller removes it.
void restoreNoted(sqlite::Connection& db, const sqlite::Row& noted) {
    for (const auto& setting : kSettings) {
        const Json& value = noted.at(setting.name);
        setSetting(db, setting.name, value.is_number_integer() ? value.get<long long>() : setting.usual);
    }
}

// One merge step; whether it merged anything (the index counts two or more changes then).
bool mergeStep(sqlite::Connection& db) {
    const auto changes = [&] { return db.queryValue("SELECT total_changes()")->toJson().get<long long>(); };
    const long long before = changes();
    db.execute("INSERT INTO member_search_fts (member_search_fts, rank) VALUES ('merge', ?)",
               {sqlite::Value(kStepPages)});
    return changes() - before >= 2;
}

}  // namespace

void endStoppedMemberSearchMergePause(sqlite::Connection& db) {
    // Read at every member transaction's preparation: the schema in memory answers at no cost.
    if (!db.tableInLoadedSchema(kNote) || !db.tableInLoadedSchema("member_search_fts")) return;
    const auto noted = db.queryOne("SELECT * FROM member_search_merge_pause WHERE id = 1");
    if (!noted || isRunning(noted->value("token", std::string()))) return;
    restoreNoted(db, *noted);
    db.execute("DELETE FROM member_search_merge_pause");
}

MemberSearchMergePause::MemberSearchMergePause(InTransaction inTransaction)
    : _inTransaction(std::move(inTransaction)), _token(SecurityService::generateUuidV7()) {
    try {
        pause();
    } catch (...) {
        _paused = false;
        setRunning(_token, false);
        throw;
    }
}

void MemberSearchMergePause::pause() {
    _inTransaction([&](sqlite::Connection& db) {
        if (!db.tableExists("member_search_fts")) return;
        endStoppedMemberSearchMergePause(db);
        // Another rewrite of this program has paused the merges already and merges at its end.
        if (note(db)) return;
        db.execute("CREATE TABLE IF NOT EXISTS member_search_merge_pause (id INTEGER PRIMARY KEY CHECK (id = 1), token "
                   "TEXT NOT NULL, automerge INTEGER, usermerge INTEGER, crisismerge INTEGER)");
        db.execute("INSERT INTO member_search_merge_pause (id, token, automerge, usermerge, crisismerge) VALUES (1, ?, ?, "
                   "?, ?)",
                   {_token, sqlite::Value(storedSetting(db, kSettings[0])), sqlite::Value(storedSetting(db, kSettings[1])),
                    sqlite::Value(storedSetting(db, kSettings[2]))});
        for (const auto& setting : kSettings) setSetting(db, setting.name, setting.paused);
        // Known as running before the transaction ends, so no other work of this program undoes it.
        setRunning(_token, true);
        _paused = true;
    });
}

MemberSearchMergePause::~MemberSearchMergePause() {
    try {
        end();
    } catch (const std::exception&) {
        // The note stays behind: the next preparation of the member search puts the settings back.
        setRunning(_token, false);
    }
}

void MemberSearchMergePause::step() {
    if (!_paused) return;
    _inTransaction([](sqlite::Connection& db) { mergeStep(db); });
}

void MemberSearchMergePause::finish() {
    if (!_paused) return;
    // The usual settings first, then the merges they ask for, one step per transaction.
    _inTransaction([](sqlite::Connection& db) {
        if (const auto noted = note(db)) restoreNoted(db, *noted);
    });
    for (bool merged = true; merged;) {
        _inTransaction([&](sqlite::Connection& db) { merged = mergeStep(db); });
    }
    end();
}

void MemberSearchMergePause::end() {
    if (!_paused) return;
    _inTransaction([](sqlite::Connection& db) {
        if (const auto noted = note(db)) {
            restoreNoted(db, *noted);
            db.execute("DELETE FROM member_search_merge_pause");
        }
    });
    _paused = false;
    setRunning(_token, false);
}

}  // namespace shelvora::members
