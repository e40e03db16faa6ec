#pragma once

#include <exception>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// The layers of a catalogue record: the shared record (catalogs and its publication,
// contributor and classification rows), the organization record (tenant_catalogs) and the
// library catalogue (library_catalogs). These steps run on the caller's executor, open no
// transaction and do not mark the store dirty.
namespace shelvora::collection {

// ---- Sanitising rules ----------------------------------------------------------------------

// The shared record's data: a new map with only "basic", "publication" and "classification"
// (in that order), copy-level, library and category keys removed at every depth. An absent or
// null group counts as empty; a group that is not a map throws FormatError.
Json sanitizeCommonCatalogDataFields(const Json& dataFields);
// The shared-record rule applied to one value (map, list or scalar); values are not rewritten.
Json sanitizeCommonCatalogMetadataValue(const Json& value);

// The organization record's (and library catalogue's) data: every group of the input kept, in
// order, copy-level and library keys removed at every depth and values normalised (page counts,
// date-only values) outside discovery metadata. Not a map: an empty map. Throws FormatError
// for a page count outside 1 to 100,000.
Json sanitizeTenantCatalogDataFields(const Json& dataFields);
Json sanitizeTenantCatalogMetadataValue(const Json& value, bool normalize);

// True for an image value: a map with a local or storage path and one of mime type, url,
// name or source.
bool isCatalogImageMetadata(const Json& map);

// {"materialTypeName": the name unchanged, "dataFields": the organization-record sanitising}.
Json tenantCatalogMetadata(const Json& dataFields, const Json& materialTypeName);

// ---- Organization record -------------------------------------------------------------------

// The id of the organization's record of a shared record, created when missing and otherwise
// re-attached (and, except for a MARC import, merged with the payload's name and data fields).
// Reads the payload's "materialTypeKey", "materialTypeName", "dataFields" and "marcSource".
// An insert that loses the race on the unique (tenant_id, catalog_id) index is retried once.
std::string findOrCreateTenantCatalog(sqlite::Connection& executor, const std::string& tenantId,
                                      const std::string& catalogId, const Json& payload, bool retry = true);

// The organization record of a library_catalogs row (a map with "id", "tenant_id",
// "catalog_id", "material_type_key", "tenant_catalog_id"); finds or creates it and links the row
// when the row has none. Empty text when the row names no organization or no shared record.
std::string ensureTenantCatalogForLibraryCatalog(sqlite::Connection& executor, const Json& libraryCatalogRow);

// True for a unique-constraint violation of the database.
bool isUniqueConstraintError(const std::exception& error);

// ---- Related rows of the shared record -----------------------------------------------------

// Adds the missing publication, contributor and classification rows of a shared record; rows
// are only ever added.
void upsertLocalCatalogRelatedRows(sqlite::Connection& executor, const std::string& catalogId, const Json& basic,
                                   const Json& publication, const Json& classification);
void upsertLocalCatalogPublication(sqlite::Connection& executor, const std::string& catalogId,
                                   const Json& publication, const std::string& timestamp);
void upsertLocalCatalogContributors(sqlite::Connection& executor, const std::string& catalogId, const Json& basic,
                                    const std::string& timestamp);
void upsertLocalCatalogClassifications(sqlite::Connection& executor, const std::string& catalogId,
                                       const Json& classification, const std::string& timestamp);

// True when no value of the map has non-blank text (an empty map too).
bool mapHasOnlyBlankValues(const Json& map);

}  // namespace shelvora::collection
