#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"

// A trigram index over the guests' names and phones, so that a register search reads the few
// guest visits whose text holds the needle instead of every guest visit of the library. It only
// names candidates; the register's own "contains" test still decides. Triggers on visitor_visits
// keep it, whoever writes the visits.
namespace shelvora::visitors {

// Creates the text table, its index and the triggers, and fills it from the visits. Does nothing
// when they exist or there is no visitor_visits table.
void ensureVisitorGuestSearch(sqlite::Connection& db);

// Whether the index and every trigger that keeps it are there.
bool visitorGuestSearchReady(sqlite::Connection& db);

// The ids of the visits whose guest name or phone holds the next bound index query, as a
// subquery ("SELECT ..."), for "v.id IN (...)".
inline constexpr const char* kVisitorGuestSearchIds =
    "SELECT g.visit_id FROM visitor_guest_search_fts CROSS JOIN visitor_guest_search g ON g.id = "
    "visitor_guest_search_fts.rowid WHERE visitor_guest_search_fts MATCH ?";

// The index query for a register search text; none when it is too short for trigrams to narrow.
std::optional<std::string> visitorGuestSearchQuery(std::string_view search);

}  // namespace shelvora::visitors
