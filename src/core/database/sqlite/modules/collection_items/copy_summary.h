#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/collection_items/copy_search_index.h"
#include "core/database/sqlite/modules/collection_items/holding_copy_scan.h"
#include "core/database/sqlite/modules/collection_items/periodical_issue_count.h"
#include "core/database/sqlite/sqlite_connection.h"

// The derived copy summary of a library catalogue (library_catalog_copy_summary) and the entry
// point that rebuilds both derived rows. Every statement runs on the executor given: the caller's
// open transaction (or the open database), so the rows commit or roll back with the caller's write.
namespace shelvora::collection {

// Recomputes the summary and search-index rows of one library catalogue and replaces them; a
// missing or deleted library catalogue loses both rows. Every write that changes a library
// catalogue, its record, copies, identifiers or circulation calls this before its transaction ends.
void refreshLibraryCatalogDerivedData(sqlite::Connection& executor, const std::string& libraryCatalogId);

// The summary row alone. Deletes it when the library catalogue is missing or deleted (an empty
// deleted_at counts as deleted); writes nothing when its organization or library is empty.
void refreshLibraryCatalogCopySummary(sqlite::Connection& executor, const std::string& libraryCatalogId);
// The same from a scan of its copies already read (nullptr: read one).
void refreshLibraryCatalogCopySummary(sqlite::Connection& executor, const std::string& libraryCatalogId,
                                      const HoldingCopyScan* scan);

// --- Counts over the active copies (deleted_at null) of one library catalogue -------------------

std::int64_t activeCopyCount(sqlite::Connection& executor, const std::string& libraryCatalogId);
// Copies whose trimmed, lower-cased status is one of the words; 0 for an empty list.
std::int64_t activeCopyStatusCount(sqlite::Connection& executor, const std::string& libraryCatalogId,
                                   const std::vector<std::string>& statusWords);
// Distinct copies on an open issue or renewal of the library catalogue within its organization
// and library.
std::int64_t activeCirculationCopyCount(sqlite::Connection& executor, const std::string& libraryCatalogId,
                                        const std::string& tenantId, const std::string& libraryId);
// Copies whose lending restriction is "Reference Only", "Restricted" or "Special Approval" (any
// letter case).
std::int64_t activeCopyRestrictedCount(sqlite::Connection& executor, const std::string& libraryCatalogId);
// Distinct copies with a current identifier row or, when active, a non-empty identifier column.
std::int64_t currentIdentifierCopyCount(sqlite::Connection& executor, const std::string& libraryCatalogId);
// The token list of the active copies' statuses ("|lost|under repair|"), or none.
std::optional<std::string> copyStatusSummaryText(sqlite::Connection& executor,
                                                 const std::string& libraryCatalogId);

// --- Pure helpers ---------------------------------------------------------------------------

// The attention statuses, in the summary's order: lost, damaged, under repair, withdrawn, retired.
const std::vector<std::string>& attentionStatuses();

// Status token: trimmed, lower-cased, white-space runs collapsed to one blank, then each "|"
// replaced by a blank. Null gives the empty text.
std::string copyStatusToken(const Json& value);
std::string copyStatusToken(const std::string& value);

// "no_copies" for total 0; the one distinct non-empty token when it is not "available";
// else "available" when available > 0, else "unavailable".
std::string statusSummaryFromValues(const std::vector<std::string>& values, std::int64_t available,
                                    std::int64_t total);

// The distinct non-empty tokens, first seen first, as "|a|b|"; none when no token.
std::optional<std::string> statusSummaryTextFromValues(const std::vector<std::string>& values);

// Whether a copy's lending restriction (lendingRestriction, lending_restriction or
// lendingrestriction of its metadata) restricts lending.
bool isRestrictedLendingRestriction(const Json& copyMetadata);

}  // namespace shelvora::collection
