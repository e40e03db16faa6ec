#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

// Upkeep of the member search text outside a member save: filling texts that older data lacks,
// filling the full-text table for an organization once, and removing deleted members' rows.
namespace shelvora::members {

// Creates the full-text table of the member search when missing: a trigram index over each
// member's search text, so that a "contains" search finds any part of a name, address or number
// ("min" in "Amina", "5550199" in 2025550199). Without FTS5 in the engine nothing is created and
// the search reads members.search_index instead.
void createMemberSearchFts(sqlite::Connection& db);
// Replaces a full-text table made by an older build (a word index, which finds word starts only)
// by an empty trigram one, which the next member search fills. Nothing when it is current or absent.
void rebuildWordMemberSearchFts(sqlite::Connection& db);

// Gives every member of the organization without a search text one, built in a single UPDATE
// from its columns, type, plan and field values.
void backfillMissingMemberSearchIndex(sqlite::Connection& db, std::string_view organization);

// Creates member_search_fts_keys (member id -> full-text rowid, with the organization) beside the
// full-text table. When the key table is new and full-text rows exist already, fills it from them
// once, the newest row of a member kept and the others removed. Nothing without the full-text
// table.
void ensureMemberSearchFtsKeys(sqlite::Connection& db);

// Moves a key table an older build made as a rowid table, which kept each key twice (its rows and
// the key's index), into one tree keyed by the member; every row and the organization index stay.
// Nothing when it is already so or absent.
void keepMemberSearchFtsKeysInOneTree(sqlite::Connection& db);

// Whether every member of the organization has its full-text row (two index counts, so a complete
// organization costs no scan); when not, removes the rows of members that are gone, so that the
// batches below only add.
bool memberSearchFtsComplete(sqlite::Connection& db, std::string_view organization);

// One batch of the full-text fill: the next `batch` members by rowid after `after` that lack a
// row get one (from members.search_index) with its key. Each batch runs in a transaction of its
// own, so a fill of a whole library never holds the store for long.
struct MemberSearchFillStep {
    std::optional<long long> next;  // the last rowid looked at; nothing when no member is left
    long long added = 0;
};
MemberSearchFillStep fillMemberSearchFtsBatch(sqlite::Connection& db, std::string_view organization, long long after,
                                              int batch);

// Removes the members' full-text rows by their keys; nothing without the table.
void deleteMemberSearchFts(sqlite::Connection& db, const std::vector<std::string>& memberIds);

}  // namespace shelvora::members
