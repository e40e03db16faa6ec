#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"

// A trigram index over the members' card numbers, so that a card search for any part of a number
// reads the few members it names instead of every member. Triggers on members keep it, whoever
// writes them.
namespace shelvora::members {

// Creates the card text table, its index and the triggers, and fills it from the members. Does
// nothing when they exist or there is no members table.
void ensureMemberCardSearch(sqlite::Connection& db);

// The statement of the trigger that writes a new member's card row, as the schema keeps it
// ("CREATE TRIGGER members_card_search_insert ...").
std::string memberCardSearchInsertTriggerSql();
// Whether the index and every trigger that keeps it are there.
bool memberCardSearchReady(sqlite::Connection& db);

// The index query finding cards that hold the (lower-cased) needle anywhere; none when it is
// shorter than three characters, which the trigrams cannot narrow.
std::optional<std::string> memberCardSearchQuery(std::string_view needle);

}  // namespace shelvora::members
