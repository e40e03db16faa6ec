#pragma once

#include <array>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

// A count of a table's rows per key, kept by triggers in the transaction of every write, whoever
// writes: a page total reads a few tally rows instead of counting a large table at every load.
namespace shelvora::sqlite {

struct KeptTally {
    // One key column of the tally and the value it takes from a counted row, with "{row}" standing
    // for NEW or OLD (a column name alone when the tally column has the source column's name).
    struct Key {
        std::string_view column;
        std::string_view expression;
        std::string_view type;
    };
    std::string_view source;
    std::string_view table;
    std::string_view countColumn;
    std::vector<Key> keys;
    // Which rows count, over "{row}"; empty when every row does.
    std::string_view counted;
    // Insert, update and delete triggers. Bump a name's version when the text of the tally changes.
    std::array<std::string_view, 3> triggers;
    // What each counted row adds, over "{row}" (the units a delivery was billed for, say); empty
    // when each adds one.
    std::string_view amount = {};
    // How many of the first keys make the tally's primary key; 0 when all do. The others are kept
    // beside it to be read by, and may be NULL (a primary key column of the tally may not).
    std::size_t primaryKeys = 0;
};

// Whether the tally and every trigger that keeps it exist.
bool keptTallyReady(Connection& db, const KeptTally& tally);

// Creates the tally and its triggers and counts the existing rows once. Nothing when they are
// there already or the counted table is missing.
void ensureKeptTally(Connection& db, const KeptTally& tally);

// For tallies whose triggers span several tables (written by hand, not from a KeptTally):
// whether the table exists with every one of the columns;
bool tableHasColumns(Connection& db, const char* table, std::span<const char* const> columns);
// the triggers whose names begin with the prefix (one of the store's own names, never input);
std::set<std::string> triggersNamedFrom(Connection& db, std::string_view prefix);
// " OF a, b" for an update trigger over the columns (a statement that sets none of them does not
// start it), and "OLD.a IS NOT NEW.a OR ..." for its condition;
std::string updateOfColumns(std::span<const char* const> columns);
std::string anyColumnChanged(std::span<const char* const> columns);
// and whether the tables exist and every one of the triggers of that prefix.
bool tallyTablesAndTriggersPresent(Connection& db, std::span<const char* const> tables, std::string_view prefix,
                                   std::span<const std::string_view> triggers);

}  // namespace shelvora::sqlite
