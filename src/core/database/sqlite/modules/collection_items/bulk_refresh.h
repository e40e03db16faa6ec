#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

// Cheaper ways to write the derived copy summary and search-index rows when an import or a
// legacy migration writes many library catalogues in one transaction. They do not write exactly
// what the single refresh writes (see bulk_refresh.cpp); a later single refresh replaces them.
namespace shelvora::collection {

// Both rows of a library catalogue that an import has just created, built in memory from the
// item payload and its copy rows; only the existing created_at values are read. Fails with
// "Copy status cannot be a circulation transaction state." for such a row status.
void refreshImportedLibraryCatalogDerivedData(sqlite::Connection& executor, const std::string& tenantId,
                                              const std::string& libraryId, const std::string& libraryCatalogId,
                                              const std::string& catalogId, const Json& payload,
                                              const Json& copyRows);
// The search-index row of the imported form, with the given refresh time.
void refreshImportedCopySearchIndex(sqlite::Connection& executor, const std::string& tenantId,
                                    const std::string& libraryId, const std::string& libraryCatalogId,
                                    const std::string& catalogId, const Json& payload, const Json& copyRows,
                                    const std::string& refreshedAt);

// At most this many library catalogue ids go into one statement of the bulk form.
inline constexpr std::size_t kBulkRefreshChunkSize = 400;

// The entries' "libraryCatalogId" values as text, blanks dropped, each once in first-seen order,
// in chunks of at most kBulkRefreshChunkSize.
std::vector<std::vector<std::string>> bulkRefreshChunks(const std::vector<Json>& entries);

// Refreshes the library catalogues named by the entries' "libraryCatalogId" (each once, in
// chunks of at most 400) with a fixed set of aggregate queries and one write batch per chunk;
// missing, deleted and record-less ones lose both rows. Runs on the caller's transaction.
void refreshExistingImportDerivedDataBulk(sqlite::Connection& executor, const std::vector<Json>& entries);

// The bulk form for the legacy migration and its remap: ids trimmed, blanks dropped.
void refreshLegacyMigrationCollectionDerivedData(sqlite::Connection& transaction,
                                                 const std::vector<std::string>& libraryCatalogIds);
// The same for ids too many to hold at once (the list form above hands its ids over this way):
// `forEachId` hands them over one by one, in order, and only a chunk of them is held at a time. An
// id that comes again in a later chunk is refreshed again, to the same rows. `holdingsNoted`: a
// caller whose bulk write has already noted every one of these holdings for the search-text
// rebuild at its end (each was inserted while that rebuild was put off) spares the noting again.
using LibraryCatalogIdSource = std::function<void(const std::function<void(const std::string&)>& take)>;
void refreshLegacyMigrationCollectionDerivedData(sqlite::Connection& transaction,
                                                 const LibraryCatalogIdSource& forEachId, bool holdingsNoted = false);

struct RepairResult {
    std::int64_t processed = 0;
    std::int64_t total = 0;
    std::int64_t limit = 500;
    std::int64_t offset = 0;
    bool hasMore = false;
    Json toJson() const;
};

// Runs the single refresh over the first 500 live library catalogues of the organization (and
// library, when not blank), oldest updated_at first. A blank organization does nothing and opens
// nothing. Each library catalogue is refreshed in a transaction of its own, so those refreshed
// before a failure stay refreshed.
RepairResult repairCollectionSearchIndex(SqliteDatabase& database, const std::string& tenantId,
                                         const std::string& libraryId);

}  // namespace shelvora::collection
