#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

class CirculationService;

// Building, merging and pruning the desk's return rows, so that a member's loans can be reloaded
// at any time without losing what the user chose; and the display helpers of a return run.

// The member's open loans ("activeLoanItems", else "activeLoansList") as fresh, unselected rows.
std::vector<nlohmann::ordered_json> activeReturnLoans(const nlohmann::ordered_json& member);

// The new queue from freshly loaded loans, keeping each loan's earlier selection, condition and
// retry key. Excluded transactions are left out; a loan of `selectedCopyId` comes in selected.
std::vector<nlohmann::ordered_json> preserveReturnQueueState(const std::vector<nlohmann::ordered_json>& loans,
                                                             const std::vector<nlohmann::ordered_json>& previousQueue,
                                                             const std::set<std::string>& excludedTransactionIds = {},
                                                             const std::string& selectedCopyId = "");

std::vector<nlohmann::ordered_json> retainUnresolvedReturnRows(const std::vector<nlohmann::ordered_json>& rows,
                                                               const std::set<std::string>& resolvedTransactionIds);

// The member with a scanned copy's loan details merged into the loan of that copy (or id).
nlohmann::ordered_json mergeReturnLookupContext(const nlohmann::ordered_json& member,
                                                const nlohmann::ordered_json& lookup);

// One selected return row made from a record-view row and the loan found for it.
nlohmann::ordered_json mergeManagerReturnLookupContext(const nlohmann::ordered_json& recordRow,
                                                       const nlohmann::ordered_json& loan);

// Return rows for loans picked in the record views: each borrower is looked up once (library and
// member), at most six lookups at a time. Throws std::runtime_error with the sentence the views
// show when a borrower or loan cannot be found.
std::vector<nlohmann::ordered_json> hydrateManagerReturnRows(const std::vector<nlohmann::ordered_json>& rows,
                                                             CirculationService& circulation,
                                                             const std::string& tenantId,
                                                             const std::optional<std::string>& activeLibraryId);

// "-" for a blank value; a real leading calendar date, or a readable date and time, in the date
// pattern; anything else as written.
std::string circulationDateDisplay(const nlohmann::ordered_json& value, const std::string& datePattern);

// The run's wire map with only its successful items and "failed" 0 (the memo's view).
nlohmann::ordered_json successfulReturnReceiptResult(const nlohmann::ordered_json& result);

// "All selected items have been returned successfully." and the like for two or more successes
// of a known operation without failure; otherwise "<n> completed · <m> failed".
std::string circulationBatchFeedback(const std::string& operation, int succeeded, int failed);

}  // namespace shelvora
