#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/database/sqlite/modules/members/member_values.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::sqlite {
class Connection;
}

// A member's search text holds its type's and plan's names and codes as they were when the member
// was saved. When a type or plan is renamed (or its code changed), triggers note it in
// member_search_renames, in the rename's own transaction; the texts of its members are then
// written again in short batches of their own (the member search rebuild), never in one long
// hold. The work starts at the rename's commit; an "all fields" search meanwhile never waits for it
// and reads the texts as they stand, the renamed row's members still under the old name until
// their batch is written (see MemberModule).
namespace shelvora::members {

// The note table and the triggers of member_types and membership_plans that fill it (each where
// its table exists); nothing when they are in place.
void ensureMemberSearchRenameNotes(sqlite::Connection& db);

// Whether a type's or plan's save (its rows before and after) changes what its members' texts
// hold: its name or code, letter case aside.
bool renamesMemberSearchText(const Json& before, const Json& after);

// Whether any rename waits for its members' texts (false without the note table).
bool memberSearchRenamesPending(sqlite::Connection& db);

// Changes whenever the connection writes a row (a trigger's included) or another connection
// commits, read without a statement: an answer of memberSearchRenamesPending holds while it stays.
using StoreWriteMark = std::pair<long long, unsigned>;
StoreWriteMark storeWriteMark(sqlite::Connection& db);

// Notes every type and plan with a member whose search text lacks the type's or plan's current
// name and code (texts written before renames were followed). Each looks at that type's or plan's
// members only, and stops at the first such member.
void noteStaleMemberSearchNames(sqlite::Connection& db);

// The statements that read a type's or plan's members ("member_type" or "membership_plan"; bound
// to the organization and the row's id): their rowids and ids, and (bound to the name and code as
// they stand in a text, blanks about them) the first member whose text lacks them.
std::string membersNamingSql(std::string_view kind);
std::string staleMemberTextSql(std::string_view kind);

// Writes again the search texts of the members of every noted type and plan, then removes the
// note (unless another rename came meanwhile, which is then done too). Each batch is a
// transaction of its own; `stop` is asked after each batch and ends the work there, the notes
// left for the next time (the work is safe to repeat). Answers whether every note was done.
bool refreshRenamedMemberSearch(SqliteDatabase& database, const std::function<bool()>& stop = {});

}  // namespace shelvora::members
