#pragma once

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

}  // namespace shelvora::collection
