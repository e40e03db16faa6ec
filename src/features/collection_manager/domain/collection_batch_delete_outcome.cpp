#include "features/collection_manager/domain/collection_batch_delete_outcome.h"

#include <algorithm>
#include <set>

#include "core/utils/text.h"
#include "features/collection_manager/domain/collection_delete_failure.h"
#include "features/collection_manager/domain/collections_page_texts.h"

namespace shelvora {

bool collectionDeleteConfirmationMatches(const std::string& typed, std::size_t count) {
    return trim(typed) == std::to_string(count);
}

std::optional<std::string> collectionOtherLibraryDeleteOwnerNames(const std::vector<SessionCollectionRow>& rows,
                                                                  const std::vector<std::string>& ids) {
    std::set<std::string> chosen;
    for (const auto& id : ids) chosen.insert(trim(id));
    for (const auto& row : rows) {
        if (!chosen.count(row.id) || !startsWith(row.id, "tenant-catalog:")) continue;
        std::vector<std::string> names;
        for (const auto& owner : row.owningLibraries) {
            std::string name = trim(owner.name);
            if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
        if (!names.empty()) return join(names, ", ");
    }
    return std::nullopt;
}

CollectionDeleteOutcome collectionDeleteOutcome(const CollectionDeleteSummary& summary, std::size_t selectedCount,
                                                const CollectionsPageTexts& texts) {
    const bool failed = summary.failedCount > 0;
    const bool issued = classifyCollectionDeleteFailure(summary.failureMessage) == CollectionDeleteFailureKind::issuedItem;
    CollectionDeleteOutcome outcome;
    outcome.error = failed;
    if (issued && summary.deleted == 0) {
        outcome.message = std::string(texts.deleteIssuedNote);
        return outcome;
    }
    if (!failed && summary.skipped == 0) {
        outcome.message = std::string(selectedCount == 1 ? texts.deletedOne : texts.deletedMany);
        return outcome;
    }
    std::string message = fillCollectionsText(
        texts.deleteCounts, {{"deleted", std::to_string(summary.deleted)}, {"skipped", std::to_string(summary.skipped)}});
    if (summary.unavailableSkipped > 0) {
        message += " " + fillCollectionsText(texts.deleteUnavailableNote, {{"count", std::to_string(summary.unavailableSkipped)}});
    }
    if (issued) message += " " + std::string(texts.deleteIssuedNote);
    if (failed && !issued) {
        message += " " + fillCollectionsText(texts.deleteSomeFailed,
                                             {{"error", summary.failureMessage.value_or(std::string(texts.actionFailed))}});
    }
    outcome.message = std::move(message);
    return outcome;
}

}  // namespace shelvora
