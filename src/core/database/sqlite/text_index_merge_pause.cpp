#include "core/database/sqlite/text_index_merge_pause.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <variant>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/text_index_merge_reads.h"
#include "core/database/sqlite/text_index_merge_steps.h"
#include "core/services/security_service.h"
#include "core/utils/clock.h"

namespace shelvora::sqlite {

namespace {

// The settings a pause changes: what the index does when the store names none, and the paused
// value. Merged at commit: none (automerge); merged by a step: a level of 16 segments, so that
// each row is rewritten fewer times than at the usual 4 (usermerge); merged at commit whatever
// the other settings say: only a level of 64 segments, which the steps never let come about
// (crisismerge).
struct PauseSetting {
    const char* name;
    long long usual;
    long long paused;
};
constexpr long long kPausedUserMerge = 16;
constexpr PauseSetting kPauseSettings[] = {{"automerge", kTextIndexUsualAutoMerge, 0},
                                           {"usermerge", kTextIndexUsualUserMerge, kPausedUserMerge},
                                           {"crisismerge", kTextIndexUsualCrisisMerge, 64}};

std::string pauseNoteKey(const std::string& table) { return "text_index_merge_pause:" + table; }

// The pauses running in this program, by token: their notes are not left behind.
std::mutex& runningPausesMutex() {
    static std::mutex mutex;
    return mutex;
}
std::set<std::string>& runningPauses() {
    static std::set<std::string> tokens;
    return tokens;
}
bool pauseRunning(const std::string& token) {
    std::lock_guard lock(runningPausesMutex());
    return runningPauses().contains(token);
}
void setPauseRunning(const std::string& token, bool on) {
    std::lock_guard lock(runningPausesMutex());
    if (on) {
        runningPauses().insert(token);
    } else {
        runningPauses().erase(token);
    }
}

bool pausable(Connection& db, const std::string& table) {
    return db.tableExists(table) && db.tableExists(table + "_config") && db.tableExists("sys_metadata");
}

std::optional<nlohmann::json> pauseNote(Connection& db, const std::string& table) {
    const auto stored = db.queryValue("SELECT value FROM sys_metadata WHERE key = ?", {pauseNoteKey(table)});
    if (!stored || !std::holds_alternative<std::string>(stored->storage())) return std::nullopt;
    auto note = nlohmann::json::parse(std::get<std::string>(stored->storage()), nullptr, false);
    if (!note.is_object()) return nlohmann::json::object();
    return note;
}

std::string pauseNoteToken(const nlohmann::json& note) {
    const auto token = note.find("token");
    return token != note.end() && token->is_string() ? token->get<std::string>() : std::string();
}

// Puts the noted settings back (a value the note lacks, the engine's own) and removes the note.
void restoreNotedSettings(Connection& db, const std::string& table, const nlohmann::json& note) {
    for (const auto& setting : kPauseSettings) {
        const auto value = note.find(setting.name);
        setTextIndexSetting(db, table, setting.name,
                        value != note.end() && value->is_number_integer() ? value->get<long long>() : setting.usual);
    }
    db.execute("DELETE FROM sys_metadata WHERE key = ?", {pauseNoteKey(table)});
}

// One merge step; whether it merged anything (the index counts two or more changes then).
bool textIndexMergeStep(Connection& db, const std::string& table) {
    if (!db.tableExists(table)) return false;
    const auto changes = [&] { return db.queryValue("SELECT total_changes()")->toJson().get<long long>(); };
    const long long before = changes();
    const std::string quoted = quoteIdentifier(table);
    db.execute("INSERT INTO " + quoted + " (" + quoted + ", rank) VALUES ('merge', ?)",
               {Value(kTextIndexMergeStepPages)});
    return changes() - before >= 2;
}

}  // namespace

void endStoppedTextIndexMergePause(Connection& db, const std::string& table) {
    if (!pausable(db, table)) return;
    const auto note = pauseNote(db, table);
    if (!note || pauseRunning(pauseNoteToken(*note))) return;
    restoreNotedSettings(db, table, *note);
}

bool textIndexMergePauseRunning(Connection& db, const std::string& table) {
    if (!pausable(db, table)) return false;
    const auto note = pauseNote(db, table);
    return note && pauseRunning(pauseNoteToken(*note));
}

TextIndexMergePause::TextIndexMergePause(InTransaction inTransaction, std::string table)
    : _inTransaction(std::move(inTransaction)), _table(std::move(table)), _token(SecurityService::generateUuidV7()) {
    try {
        pause();
    } catch (...) {
        _paused = false;
        setPauseRunning(_token, false);
        throw;
    }
}

void TextIndexMergePause::pause() {
    _inTransaction([&](Connection& db) {
        if (!pausable(db, _table)) return;
        endStoppedTextIndexMergePause(db, _table);
        // Another rewrite of this program has paused the merges already and merges at its end.
        if (pauseNote(db, _table)) return;
        nlohmann::json note = {{"token", _token}};
        for (const auto& setting : kPauseSettings) note[setting.name] = textIndexSetting(db, _table, setting.name, setting.usual);
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             currentStoreClock().now().time_since_epoch())
                             .count();
        db.execute("INSERT OR REPLACE INTO sys_metadata (key, value, updated_at) VALUES (?, ?, ?)",
                   {pauseNoteKey(_table), note.dump(), static_cast<std::int64_t>(now)});
        for (const auto& setting : kPauseSettings) setTextIndexSetting(db, _table, setting.name, setting.paused);
        // Known as running before the transaction ends, so no other work of this program undoes it.
        setPauseRunning(_token, true);
        _paused = true;
    });
}

TextIndexMergePause::~TextIndexMergePause() {
    try {
        end();
    } catch (const std::exception&) {
        // The note stays behind: endStoppedTextIndexMergePause puts the settings back later.
        setPauseRunning(_token, false);
    }
}

void TextIndexMergePause::readInputAhead(const ReadAhead& readAhead) const {
    if (!readAhead) return;
    readAhead([&](Connection& reader) { readTextIndexMergeInput(reader, _table, kPausedUserMerge, kTextIndexMergeStepPages); });
}

void TextIndexMergePause::step(const ReadAhead& readAhead) {
    if (!_paused) return;
    readInputAhead(readAhead);
    _inTransaction([&](Connection& db) { textIndexMergeStep(db, _table); });
}

void TextIndexMergePause::finish(const ReadAhead& readAhead) {
    if (!_paused) return;
    // The merges the pause's own settings ask for (a merge under way, a level of 16), one step
    // per transaction, then the usual settings. Merging at once all the usual settings ask for
    // would take up the index's large old levels too: a common term's whole list is written in
    // one step, a second and more at library size. The usual merges at later commits take them.
    for (bool merged = true; merged;) {
        readInputAhead(readAhead);
        _inTransaction([&](Connection& db) { merged = textIndexMergeStep(db, _table); });
    }
    end();
}

void TextIndexMergePause::end() {
    if (!_paused) return;
    _inTransaction([&](Connection& db) {
        const auto note = pauseNote(db, _table);
        if (note && pauseNoteToken(*note) == _token) restoreNotedSettings(db, _table, *note);
    });
    _paused = false;
    setPauseRunning(_token, false);
}

}  // namespace shelvora::sqlite
