#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

#include <optional>

#include "core/database/sqlite/modules/collection_items/collection_values.h"

namespace shelvora {
class CirculationOverduePolicy;
class SqliteDatabase;
}

// Pieces the desk's read queries share: page size, LIKE patterns and the actor's libraries.
namespace shelvora::collection {

// A page holds 1 to 500 rows.
int clampCirculationPageLimit(int limit);
// "%text%" with %, _ and \ escaped, for LIKE ... ESCAPE '\'.
std::string circulationLikeContains(const std::string& text);
// The mark a "contains" pattern is bound to in LIKE, in the desk scans' statements. A bare "?" makes
// the engine plan the statement anew whenever the pattern is bound again (in case the value starts
// with a prefix an index could use); a pattern that starts with % never can, so it is bound behind
// a unary plus, which changes no value, and a statement kept across scans is planned once.
inline constexpr const char* kContainsPatternMark = "+?";
// "(column LIKE ? ESCAPE '\' OR ...)" over the columns, the pattern bound once per column to `mark`.
std::string likeAnyColumn(const std::vector<std::string>& columns, const std::string& pattern, sqlite::Params& params,
                          const char* mark = "?");
// The "n" of a COUNT(*) AS n query; 0 when it gives none.
long long countCirculationRows(sqlite::Connection& executor, const std::string& sql, const sqlite::Params& params);
// Adds " AND column IN (...)" for an actor limited to some libraries (" AND 0" for none); nothing
// with full access.
void addActorLibraryScope(const SqliteDatabase& database, const char* column, std::string& where,
                          sqlite::Params& params);

// One calendar day of the organization: its date and its bounds as stored UTC time texts, so
// that "today" is compared with stored times in one form ([startUtc, endUtc)).
struct OrganizationDayRange {
    std::string date;  // YYYY-MM-DD
    std::string startUtc;
    std::string endUtc;
    std::string weekday;  // "Mon" ... "Sun"
};
// The organization's day at the instant, daysBefore days earlier.
OrganizationDayRange organizationDayRange(sqlite::Connection& executor, std::chrono::system_clock::time_point instant,
                                          int daysBefore = 0);

// The cover of a desk row: the library's basic fields, else the shared record's, else cover_url.
std::optional<std::string> circulationCoverUrl(const Json& row);
// The desk's row form of one joined transaction row: the serialised transaction, then its title,
// library, member, material, cover, copy identifiers and effective (overdue) status.
Json serializeCirculationManagerRow(sqlite::Connection& executor, const Json& row,
                                    const CirculationOverduePolicy& overdue);

}  // namespace shelvora::collection
