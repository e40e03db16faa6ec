#pragma once

#include "core/database/sqlite/sqlite_connection.h"

// The stored title key of each catalogue record (catalogs.title_key): its title trimmed and
// lower-cased in every script, written by every record write, so that an import finds records by
// title through an index instead of comparing lower(trim(primary_title)) row by row (which no
// index serves and which the engine lower-cases for ASCII only).
namespace shelvora::collection {

// Adds the column and its index when missing and fills the key of every record that has none.
// Does nothing without the catalogs table. All or nothing.
void ensureCatalogTitleKeys(sqlite::Connection& db);

}  // namespace shelvora::collection
