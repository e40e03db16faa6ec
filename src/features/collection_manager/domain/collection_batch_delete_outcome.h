#pragma once

#include <optional>
#include <string>
#include <vector>

#include "features/collection_manager/domain/session_collection_row.h"

// The words around the batch delete of the collections page: the typed confirmation, the refusal
// for records that only other libraries hold, and the one message that reports the outcome.
namespace shelvora {

struct CollectionsPageTexts;

// What a batch delete reported, as far as the message needs it.
struct CollectionDeleteSummary {
    long long deleted = 0;
    long long skipped = 0;
    long long unavailableSkipped = 0;
    std::size_t failedCount = 0;
    std::optional<std::string> failureMessage;
};

struct CollectionDeleteOutcome {
    std::string message;
    bool error = false;
};

// The confirmation matches when the typed text, trimmed, is the count in decimal ("07" is not 7).
bool collectionDeleteConfirmationMatches(const std::string& typed, std::size_t count);

// The owners named when a selected record of the shown rows is an organization record this library
// does not hold (id "tenant-catalog:..."): its distinct trimmed owner names joined by ", ".
std::optional<std::string> collectionOtherLibraryDeleteOwnerNames(const std::vector<SessionCollectionRow>& rows,
                                                                  const std::vector<std::string>& ids);

CollectionDeleteOutcome collectionDeleteOutcome(const CollectionDeleteSummary& summary, std::size_t selectedCount,
                                                const CollectionsPageTexts& texts);

}  // namespace shelvora
