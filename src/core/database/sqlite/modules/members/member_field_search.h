#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"

// A trigram index over the texts a member list searches one column at a time: the member's name,
// e-mail and phone (number, its local form and dialing code), and each value of the member's own
// fields. A "contains" (or any) search of one column reads the few members whose text holds the
// needle instead of every member. Triggers on members and member_field_values keep it, whoever
// writes them.
namespace shelvora::members {

// Creates the text table, its index and the triggers, and fills it from the members and their
// field values. Does nothing when they exist or either table is missing.
void ensureMemberFieldSearch(sqlite::Connection& db);

// Makes the triggers that index field values anew, in their current form; nothing when the index
// is not in place. The rows already indexed stay.
void refreshMemberValueSearchTriggers(sqlite::Connection& db);
// Makes every trigger that writes the index's texts (the member's own and the field values') anew,
// in their current form; nothing when the index is not in place. The rows already indexed stay.
void refreshMemberSearchTextTriggers(sqlite::Connection& db);

// Whether the index and every trigger that keeps it are there (from the connection's schema
// names, read once per schema version).
bool memberFieldSearchReady(sqlite::Connection& db);

// FROM clause of the index's texts (alias mfs) whose text matches the next bound query; a
// statement adds " WHERE member_field_search_fts MATCH ? AND mfs.field ...".
inline constexpr const char* kMemberFieldSearchFrom =
    " FROM member_field_search_fts CROSS JOIN member_field_search mfs ON mfs.id = member_field_search_fts.rowid";

// The index's name of a searched column: "full_name", "email" and "phone" for the member's own
// columns, "." and the key for a field value; none for a column the index does not hold.
std::optional<std::string> memberFieldSearchKey(std::string_view field);

// The index query finding texts that hold the (lower-cased) needle anywhere: one quoted phrase,
// none when it is shorter than three characters, which trigrams cannot narrow.
std::optional<std::string> trigramPhraseQuery(std::string_view needle);

}  // namespace shelvora::members
