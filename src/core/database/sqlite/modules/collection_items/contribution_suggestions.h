#pragma once

#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

// Contribution suggestions: the bibliographic part of locally created items, queued in
// catalog_contribution_suggestions for the shared central catalogue.
namespace shelvora::collection {

inline constexpr const char* kContributionSource = "shelvora-local-contribution";

// Queues (or rewrites) the suggestion of one created item. The payload is the repository's map:
// "tenant_id", "library_id", "libraryIds", "materialTypeKey", "materialTypeName", "dataFields".
// A payload without an organization writes nothing. Runs the schema step first; opens no
// transaction and leaves the change counter alone. Failures reach the caller.
void queueCatalogContributionSuggestion(SqliteDatabase& database, const Json& payload);

// The stored payload: "materialTypeKey", "materialTypeName" (each only when not blank) and the
// shared-record sanitising of "dataFields" without local paths and classifications.
Json catalogContributionCommonPayload(const Json& payload);
// "isbn13:...", else "isbn10:...", else "title:<material type key>:<normalised title>".
std::string catalogContributionSuggestionKey(const Json& contributionPayload);
// {"isbn10", "isbn13" (null when none), "payloadHash" (SHA-256 hex of the JSON text)}.
Json catalogContributionSuggestionMeta(const Json& contributionPayload, const std::string& payloadJson);

// Backfill step 1: rewrites queued rows of earlier versions into the current payload form.
void backfillCatalogContributionSuggestions(sqlite::Connection& executor);

}  // namespace shelvora::collection
