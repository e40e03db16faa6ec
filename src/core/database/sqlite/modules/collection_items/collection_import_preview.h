#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"

// The dry run of an import: what importing each row would do (create it, find it everywhere or
// find it in some of its libraries), found without writing anything.
namespace shelvora::collection {

// {"summary": {"requested", "imported", "duplicates", "failed", "dryRun": true}, "results"}: one
// result per row, in order, numbered from 1: {"row", "status" ("validated", "duplicate",
// "partial_duplicate" or "failed"), "duplicate", "existingCount", "createCount", "catalogId",
// "libraryCatalogIds", "message"}, a failed row {"row", "status", "duplicate", "message"} with
// "issues" for a validation failure. A failure while a row is checked fails only that row.
// definitions: the organization's material-type definitions; accessionMode: "auto" or "manual".
Json previewImportRows(sqlite::Connection& db, const std::string& tenantId, const Json& rows, const Json& definitions,
                       const std::string& accessionMode);

// The rows' answer without a store: every row failed with "Tenant is required.".
Json previewImportRowsWithoutTenant(const Json& rows);

// The id of the catalogue record an import of the payload would find, or none.
std::optional<std::string> existingCatalogIdForImportPreview(sqlite::Connection& db, const Json& payload);
// Library id -> live library catalogue of the record, for the given libraries of the organization.
std::map<std::string, std::string> existingLibraryCatalogIdsForCatalog(sqlite::Connection& db,
                                                                       const std::string& tenantId,
                                                                       const std::vector<std::string>& libraryIds,
                                                                       const std::string& catalogId);

// A failure as a row result shows it: a refusal as "Bad state: " and its sentence, anything else
// as its own text.
std::string importFailureText(const std::exception& error);

}  // namespace shelvora::collection

namespace shelvora::collection {

// The definition of the payload's "materialTypeKey" (the key as text) among the organization's
// definitions; null when it has none.
Json importDefinitionFor(const Json& definitions, const Json& payload);

}  // namespace shelvora::collection
