#pragma once

#include <functional>
#include <string>

namespace shelvora::sqlite {
class Connection;
}

// The full-text index of the member search merges its segments at each commit that writes to it.
// A rewrite of many members' rows in short transactions would pay for those merges in every one
// of them, with the store held; during such a rewrite the merges pause, and the rewrite merges
// instead in short steps of its own between its batches and at its end, each step a transaction
// of its own.
//
// The index keeps its merge settings in the store, so a pause notes the settings it found
// (member_search_merge_pause) before changing them: when a rewrite stops before its end (the
// program ends, the store is closed), the next preparation of the member search puts them back.
namespace shelvora::members {

// Puts back the merge settings of a pause that is not running in this program any more. Nothing
// without the full-text table or a noted pause.
void endStoppedMemberSearchMergePause(sqlite::Connection& db);

class MemberSearchMergePause {
public:
    // Runs work in a transaction of its own.
    using InTransaction = std::function<void(const std::function<void(sqlite::Connection&)>& work)>;

    // Pauses the merges; nothing without the full-text table.
    explicit MemberSearchMergePause(InTransaction inTransaction);
    // Puts the settings back when finish() did not (a failed rewrite), without merging.
    ~MemberSearchMergePause();
    MemberSearchMergePause(const MemberSearchMergePause&) = delete;
    MemberSearchMergePause& operator=(const MemberSearchMergePause&) = delete;

    // One short merge step, between two batches of the rewrite.
    void step();
    // Merges in short steps until the index needs no more merging than its usual settings ask,
    // then puts the settings back; errors reach the caller.
    void finish();

private:
    void pause();
    void end();

    InTransaction _inTransaction;
    std::string _token;  // names this pause in its note while it runs
    bool _paused = false;
};

}  // namespace shelvora::members
