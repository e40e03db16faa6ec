#pragma once

#include "core/database/sqlite/modules/collection_items/search_text_deferral.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shelvora::sqlite {
class Connection;
}

// A trigram index over each holding's searchable text, so that an "all fields" search reads the few
// holdings whose text holds the term instead of testing every holding in list order. The text of a
// holding joins every value the list search compares (scoped title, subtitle, publisher and ISBNs,
// author override and contributor names, all its copy identifier values and its search index row);
// library names are not in it. It is a candidate filter only: the list still applies its exact
// conditions to the rows it returns.
namespace shelvora::collection {

// Creates holding_search_text (one row per holding) with its FTS5 trigram index and the triggers
// on the source tables that keep it in step, and fills it once when it is created. Does nothing
// while the catalogue tables do not exist yet; may run any number of times.
void ensureHoldingSearchText(sqlite::Connection& db);
// Drops the triggers that keep the search text in step when one of their source tables is
// missing; the schema run calls it first.
void dropHoldingSearchTriggersWithoutSources(sqlite::Connection& db);

// Within one transaction, puts off the per-row rebuild of the search text while a bulk write
// (item creation, a copy table save, a batch of copies) adds or changes many rows of the same
// holdings, and rebuilds each touched holding once at finish() (or, failing that, on
// destruction). Single edits outside such a scope keep the per-row rebuild. Does nothing outside
// a transaction, or inside another deferral (the outer one rebuilds).
class HoldingSearchTextDeferral : public SearchTextDeferral {
public:
    explicit HoldingSearchTextDeferral(sqlite::Connection& db);
};

// While a bulk write defers the rebuild, notes the holdings among `ids` for the rebuild at its end
// in one statement, as the triggers would one row at a time; the triggers then skip those
// holdings' rows. Does nothing when no bulk write defers the rebuild.
void noteHoldingsForSearchText(sqlite::Connection& db, const std::vector<std::string>& ids);

// Rewrites the text of the holdings a deferred bulk write noted and ends the deferral now; a
// rebuild of most holdings writes at most `holdingsPerStatement` of them per statement (the
// deferral's own end uses a bound of its own).
void rebuildNotedHoldingSearchText(sqlite::Connection& db, std::size_t holdingsPerStatement);

// Whether the index exists on this database.
bool holdingSearchTextExists(sqlite::Connection& db);
// The statement of the named trigger as this build makes it and the schema keeps it ("CREATE
// TRIGGER name ..."); empty for a name that is not one of the text's triggers.
std::string holdingSearchTriggerSql(std::string_view name);

// The FTS5 query (one quoted phrase) that finds every text holding the lower-cased term as a
// substring, case-folded; none when the term is shorter than three characters (a trigram index
// cannot answer it).
std::optional<std::string> holdingSearchPhrase(const std::string& loweredTerm);

}  // namespace shelvora::collection
