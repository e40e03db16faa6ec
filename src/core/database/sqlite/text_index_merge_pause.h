#pragma once

#include <functional>
#include <string>

namespace shelvora::sqlite {

class Connection;

// An FTS5 index merges its segments at the commits that write to it, and now and then merges a
// whole level of them in one commit (a level of 16 segments, which at library size is thousands
// of pages: seconds with the store held). A rewrite in many short transactions pauses those
// merges and merges instead in bounded steps of its own between its batches and at its end, each
// step a transaction of its own.
//
// The index keeps its merge settings in the store, so a pause notes the settings it found (in
// sys_metadata) before changing them: when a rewrite stops before its end (the program ends, the
// store is closed), endStoppedTextIndexMergePause puts them back.
class TextIndexMergePause {
public:
    // Runs work in a transaction of its own.
    using InTransaction = std::function<void(const std::function<void(Connection&)>& work)>;
    // Runs a read on a connection of its own on the store, without the store's lock; a failed
    // read is the runner's to ignore (reading ahead only spares the step its waits).
    using ReadAhead = std::function<void(const std::function<void(Connection&)>& read)>;

    // Pauses the merges of `table`; nothing without the table or its config table.
    TextIndexMergePause(InTransaction inTransaction, std::string table);
    // Puts the settings back when finish() did not (a failed rewrite), without merging.
    ~TextIndexMergePause();
    TextIndexMergePause(const TextIndexMergePause&) = delete;
    TextIndexMergePause& operator=(const TextIndexMergePause&) = delete;

    // One bounded merge step, between two batches of the rewrite; nothing while no level has
    // gathered enough segments. Given `readAhead`, the step's input is read through it first,
    // without the store's lock, so that the step finds it in the system's cache.
    void step(const ReadAhead& readAhead = {});
    // Merges in bounded steps until no merge is under way and no level holds as many segments as
    // would make a commit merge it at the usual settings, then puts the settings back; errors
    // reach the caller. `readAhead` as for step().
    void finish(const ReadAhead& readAhead = {});

private:
    void pause();
    void end();
    void readInputAhead(const ReadAhead& readAhead) const;

    InTransaction _inTransaction;
    std::string _table;
    std::string _token;  // names this pause in its note while it runs
    bool _paused = false;
};

// Puts back the merge settings of a pause of `table` that is not running in this program any
// more. Nothing without the table or a noted pause.
void endStoppedTextIndexMergePause(Connection& db, const std::string& table);

// Whether a pause of `table` runs in this program now (an import's call is under way): its own
// steps merge the index meanwhile.
bool textIndexMergePauseRunning(Connection& db, const std::string& table);

// The pages one merge step writes at most: a few tens of milliseconds.
inline constexpr long long kTextIndexMergeStepPages = 128;

}  // namespace shelvora::sqlite
