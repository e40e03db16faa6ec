#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/database/sqlite/modules/collection_items/bulk_import_rows.h"

// Which copy identifiers of the import's libraries are already taken, read for all rows at once:
// one query per library, identifier type and group of values.
namespace shelvora::collection {

// Library identifier key ("library id|type:VALUE") -> the copies that hold it.
using IdentifierHolders = std::map<std::string, std::set<std::string>>;

// "library id|type:VALUE" for each identity key of a copy row.
std::vector<std::string> libraryIdentifierKeys(const std::string& libraryId, const Json& copyRow);

// The current identifiers (copy_identifiers) of the rows' copy values in their libraries; with
// columns, also the live copies holding a value in their identifier columns (copies older than
// the identifier history).
IdentifierHolders fastImportExistingIdentifierCopies(sqlite::Connection& db, const std::string& tenantId,
                                                     const std::vector<const FastImportRow*>& rows,
                                                     bool withColumns = false);

// The normalised values among the given ones that a copy of the library holds, in its current
// identifiers or its columns, under the identifier type.
std::unordered_set<std::string> takenCopyIdentifierValues(sqlite::Connection& db, const std::string& tenantId,
                                                          const std::string& libraryId, const std::string& type,
                                                          const std::vector<std::string>& normalizedValues);

}  // namespace shelvora::collection
