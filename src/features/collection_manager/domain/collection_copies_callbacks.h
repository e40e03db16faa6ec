#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_accession_mode_state.h"
#include "features/collection_manager/domain/collection_copy_deletion.h"
#include "features/collection_manager/domain/session_collection_row.h"

namespace shelvora {

// How the copies dialog reaches the store: through its opener. Each call runs off the UI thread
// and throws on failure.
struct CollectionCopiesCallbacks {
    using Json = nlohmann::ordered_json;

    // Every stored copy row of the record.
    std::function<Json(const SessionCollectionRow& record)> loadCopyRows;
    // Saves the whole copy table; answers the saved record.
    std::function<SessionCollectionRow(const SessionCollectionRow& record, const Json& rows, const Json& copyFields)>
        saveCopyRows;
    // The store's deletion preview of stored copies ({"affected", "skippedCopyIds"}).
    std::function<Json(const std::vector<std::string>& copyIds)> previewCopyDeletion;
    std::function<SessionCollectionRow(const SessionCollectionRow& record, const Json& rows, const Json& copyFields,
                                       const CollectionCopyDeletionRequest& deletion)>
        saveCopyRowsWithDeletion;
    // The store's next accession numbers for the rows added in the dialog (the library, the
    // numbering settings map and {"dataFields", "copyFields", "copyRows", "category"}).
    std::function<std::vector<std::string>(const std::string& libraryId, const Json& accessionSettings,
                                           const Json& values)>
        previewAccessionNumbers;
    // Saves the organization's accession mode based on a revision; none when nothing was confirmed.
    std::function<std::optional<CollectionAccessionModeState>(const std::string& mode, std::int64_t revision)>
        saveGlobalAccessionMode;
};

}  // namespace shelvora
