#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// How a collection list reacts after a save or a delete.
namespace shelvora {

// What a list does with a batch delete's result before it reloads.
struct CollectionDeleteReconciliation {
    // The list's total after the delete.
    std::int64_t remainingTotal = 0;
    // The ids to remove from the loaded rows.
    std::set<std::string> deletedIds;
    // The ids that stay selected: the skipped ones, then the failed ones.
    std::vector<std::string> retainedSelection;
};

// Whether a failed silent reload should warn: only after a saved change, and only when no newer
// load has overtaken it.
bool shouldShowCollectionRefreshWarning(std::int64_t latestRequest, bool afterMutation, std::int64_t request);

// The total drops by the deleted count (held between 0 and the total before).
CollectionDeleteReconciliation reconcileCollectionDelete(std::int64_t totalBefore, std::int64_t deletedCount,
                                                         const std::vector<std::string>& deletedIds,
                                                         const std::vector<std::string>& failedIds,
                                                         const std::vector<std::string>& skippedIds);

}  // namespace shelvora
