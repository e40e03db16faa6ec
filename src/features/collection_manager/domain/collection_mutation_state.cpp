#include "features/collection_manager/domain/collection_mutation_state.h"

#include <algorithm>

namespace shelvora {

bool shouldShowCollectionRefreshWarning(std::int64_t latestRequest, bool afterMutation, std::int64_t request) {
    return afterMutation && latestRequest == request;
}

CollectionDeleteReconciliation reconcileCollectionDelete(std::int64_t totalBefore, std::int64_t deletedCount,
                                                         const std::vector<std::string>& deletedIds,
                                                         const std::vector<std::string>& failedIds,
                                                         const std::vector<std::string>& skippedIds) {
    CollectionDeleteReconciliation result;
    result.remainingTotal = std::clamp<std::int64_t>(totalBefore - deletedCount, 0, std::max<std::int64_t>(totalBefore, 0));
    result.deletedIds.insert(deletedIds.begin(), deletedIds.end());
    // A set in the order the ids come: skipped first, then failed, each id once.
    for (const auto* ids : {&skippedIds, &failedIds}) {
        for (const auto& id : *ids) {
            if (std::find(result.retainedSelection.begin(), result.retainedSelection.end(), id) ==
                result.retainedSelection.end()) {
                result.retainedSelection.push_back(id);
            }
        }
    }
    return result;
}

}  // namespace shelvora
