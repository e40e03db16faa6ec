#pragma once

#include <functional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {

// Item reads and cover handling that the catalogue writes call but that live with the item rows
// and cover storage. The module fills them in; an empty hook uses the fallback below, which does
// the least the writes need.
struct CollectionItemReadHooks {
    // The data fields to store for an item, given already sanitised for the organization's
    // record: with the periodical summary added for periodicals (sanitised data fields, material
    // type key, copy rows).
    std::function<Json(Json sanitisedFields, const std::string& materialTypeKey, const Json& copyRows)>
        periodicalSanitisedDataFieldsWithIssueSummary;
    // The item row of one live library catalogue of the organization, read after a write; an
    // empty map when there is none.
    std::function<Json(const std::string& tenantId, const std::string& libraryCatalogId)> collectionItemRowById;
    // The data fields with their cover value turned into a local file, never downloading.
    std::function<Json(sqlite::Connection& executor, const Json& dataFields, const std::string& catalogId,
                       const std::string& materialTypeKey)>
        normalizeCoverWithoutDownload;
};

// The hook's answer, else the organization-record sanitising of the data fields alone.
Json periodicalDataFieldsWithIssueSummary(const CollectionItemReadHooks& hooks, const Json& dataFields,
                                          const std::string& materialTypeKey, const Json& copyRows);
// The same for data fields already sanitised for the organization's record (the hook's answer,
// else those fields unchanged).
Json periodicalSanitisedDataFieldsWithIssueSummary(const CollectionItemReadHooks& hooks, Json sanitisedFields,
                                                   const std::string& materialTypeKey, const Json& copyRows);

// The hook's answer, else a reduced item row read on the executor: the item's ids, type, library,
// stored data fields, settings, times and live copy rows (empty map when not found).
Json collectionItemRowById(const CollectionItemReadHooks& hooks, sqlite::Connection& executor,
                           const std::string& tenantId, const std::string& libraryCatalogId);

// The hook's answer, else the data fields unchanged.
Json normalizeCoverWithoutDownload(const CollectionItemReadHooks& hooks, sqlite::Connection& executor,
                                   const Json& dataFields, const std::string& catalogId,
                                   const std::string& materialTypeKey);

}  // namespace shelvora::collection
