#pragma once

#include "core/database/sqlite/sqlite_connection.h"

// Indexes of the catalogue records that carry an ISBN. The unique ISBN columns' own indexes also
// hold every record without one; in a library where many records have none, their statistics
// give each value thousands of matches, and the planner answers a bulk lookup of a few hundred
// ISBNs with a scan of all records. These hold only the given values, so a lookup that names
// "isbn_13 IS NOT NULL" (or the ISBN-10 form) is served by them whatever the share of records
// without an ISBN.
namespace shelvora::collection {

// Creates the missing indexes (with statistics where the store has them). Does nothing without
// the catalogs table.
void ensureCatalogIsbnLookupIndexes(sqlite::Connection& db);

}  // namespace shelvora::collection
