#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// The set reads of the bulk import over libraries, organization records, library catalogues and
// their copies: one query per group of values, each served by an index.
namespace shelvora::collection {

// The given libraries that belong to the organization or to none.
std::set<std::string> fastImportValidLibraryIds(sqlite::Connection& db, const std::string& tenantId,
                                                const std::vector<std::string>& libraryIds);

struct TenantCatalogRef {
    std::string id;
    bool detached = false;
};
// Catalogue id -> the organization's record of it, detached ones included.
std::map<std::string, TenantCatalogRef> fastImportTenantCatalogs(sqlite::Connection& db, const std::string& tenantId,
                                                                 const std::vector<std::string>& catalogIds);

// The holdings' lookup for a group of `catalogs` catalogue ids in `libraries` libraries: the
// organization, the catalogue ids, then the library ids.
std::string fastImportLibraryCatalogSql(std::size_t catalogs, std::size_t libraries, bool deleted);

// "library id|catalogue id" -> library catalogue id, live ones or (deleted) soft-deleted ones, of
// the catalogues in the libraries.
std::map<std::string, std::string> fastImportLibraryCatalogs(sqlite::Connection& db, const std::string& tenantId,
                                                             const std::vector<std::string>& catalogIds,
                                                             const std::vector<std::string>& libraryIds,
                                                             bool deleted = false);

// The live copies (every column) of the library catalogues.
std::vector<sqlite::Row> fastImportExistingCopies(sqlite::Connection& db,
                                                  const std::vector<std::string>& libraryCatalogIds);

}  // namespace shelvora::collection
