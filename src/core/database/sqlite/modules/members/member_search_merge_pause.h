#pragma once

#include <functional>

#include "core/database/sqlite/text_index_merge_pause.h"

namespace shelvora::sqlite {
class Connection;
}

// The full-text index of the member search merges its segments at each commit that writes to it.
// A rewrite of many members' rows in short transactions would pay for those merges in every one
// of them, with the store held; during such a rewrite the merges pause (TextIndexMergePause), and
// the rewrite merges instead in short steps of its own between its batches and at its end, each
// step a transaction of its own.
namespace shelvora::members {

// Puts back the merge settings of a pause that is not running in this program any more, the
// note of an earlier version of the program (a table of its own) included. Nothing without the
// full-text table or a noted pause.
void endStoppedMemberSearchMergePause(sqlite::Connection& db);

class MemberSearchMergePause {
public:
    // Runs work in a transaction of its own.
    using InTransaction = sqlite::TextIndexMergePause::InTransaction;

    // Pauses the merges; nothing without the full-text table.
    explicit MemberSearchMergePause(InTransaction inTransaction);

    // One short merge step, between two batches of the rewrite.
    void step() { _pause.step(); }
    // Merges in short steps what the pause left to merge, then puts the settings back; errors
    // reach the caller.
    void finish() { _pause.finish(); }

private:
    static InTransaction afterEarlierPauses(InTransaction inTransaction);

    sqlite::TextIndexMergePause _pause;
};

}  // namespace shelvora::members
