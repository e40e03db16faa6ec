#pragma once

#include <string>
#include <string_view>

#include "core/database/sqlite/modules/collection_items/search_text_deferral.h"

namespace shelvora::sqlite {
class Connection;
}

// A trigram index over each catalogue record's own text, for the rows of a library's list that
// show an organization record the library does not hold (virtual rows): their search compares
// the record's title, subtitle, publisher, ISBNs and contributor names, which no holding's text
// is sure to hold. Like the holdings' index it only chooses candidates; the list still applies
// its exact conditions.
namespace shelvora::collection {

// Creates catalog_search_text (one row per record) with its FTS5 trigram index and the triggers
// on catalogs and catalog_contributors that keep it in step, and fills it once when it is
// created. Does nothing while those tables do not exist; may run any number of times.
void ensureCatalogSearchText(sqlite::Connection& db);
// Drops the triggers while one of their source tables is missing; the schema run calls it first.
void dropCatalogSearchTriggersWithoutSources(sqlite::Connection& db);
// Whether the index and every trigger that keeps it exist on this database.
bool catalogSearchTextExists(sqlite::Connection& db);
// The statement of the named trigger as this build makes it and the schema keeps it ("CREATE
// TRIGGER name ..."); empty for a name that is not one of the index's triggers.
std::string catalogSearchTriggerSql(std::string_view name);

// Within one transaction, puts off the per-row rewrite of the records' text while a bulk write
// adds records and their contributors (each contributor would rewrite its record's text once
// more, and each rewrite flushes the index's pending entries to a segment of its own), and
// rewrites each touched record once at finish() (or, failing that, on destruction). Does nothing
// outside a transaction, or inside another deferral (the outer one rewrites).
class CatalogSearchTextDeferral : public SearchTextDeferral {
public:
    explicit CatalogSearchTextDeferral(sqlite::Connection& db);
};

}  // namespace shelvora::collection
