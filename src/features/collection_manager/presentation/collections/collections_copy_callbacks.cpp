#include "features/collection_manager/presentation/collections/collections_copy_callbacks.h"

#include <stdexcept>
#include <string>

#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/domain/material_json_values.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

// A record's copies are edited together only up to 1,000.
constexpr long long kCopyTableLimit = 1000;

CollectionItemRepository& copyCallbacksRepository(const std::shared_ptr<CollectionItemRepository>& repository) {
    if (!repository) throw std::runtime_error(std::string(collectionsPageTextsEnglish().repositoryNotReady));
    return *repository;
}

CollectionCopyTableUpdate copyTableUpdate(const SessionCollectionRow& record, const Json& rows, const Json& copyFields) {
    CollectionCopyTableUpdate update;
    update.accessionSettings = record.accessionSettings;
    update.barcodeSettings = record.barcodeSettings;
    update.copyRows = rows;
    update.copyFields = copyFields;
    // What the store's numbering reads of the record (its category and material type).
    update.item = Json{{"title", record.title},
                       {"type", record.type},
                       {"materialType", record.typeKey},
                       {"dataFields", record.dataFields}};
    const Json& category = material_json::member(material_json::member(record.dataFields, "basic"), "category");
    if (!category.is_null()) update.item["category"] = category;
    return update;
}

}  // namespace

CollectionCopiesCallbacks collectionCopiesCallbacks(std::shared_ptr<CollectionItemRepository> repository) {
    CollectionCopiesCallbacks callbacks;
    callbacks.loadCopyRows = [repository](const SessionCollectionRow& record) {
        CollectionItemRepository& items = copyCallbacksRepository(repository);
        if (record.copies > kCopyTableLimit) throw std::runtime_error(std::string(collectionsPageTextsEnglish().actionFailed));
        Json rows = Json::array();
        for (int offset = 0;;) {
            const auto page = items.listCopies(record.id, offset);
            if (page.total > kCopyTableLimit) throw std::runtime_error(std::string(collectionsPageTextsEnglish().actionFailed));
            for (const auto& copy : page.items) rows.push_back(copy);
            offset += static_cast<int>(page.items.size());
            if (page.items.empty() || static_cast<long long>(rows.size()) >= page.total) break;
        }
        return rows;
    };
    callbacks.saveCopyRows = [repository](const SessionCollectionRow& record, const Json& rows, const Json& copyFields) {
        return sessionRowFromPersisted(
            copyCallbacksRepository(repository).updateCopies(record.id, copyTableUpdate(record, rows, copyFields)));
    };
    callbacks.saveCopyRowsWithDeletion = [repository](const SessionCollectionRow& record, const Json& rows,
                                                      const Json& copyFields,
                                                      const CollectionCopyDeletionRequest& deletion) {
        CollectionCopyTableUpdate update = copyTableUpdate(record, rows, copyFields);
        update.deletedCopyIds = deletion.copyIds;
        update.copyDeletionReason = deletion.reason;
        update.copyDeletionConfirmationCode = deletion.confirmationCode;
        update.copyDeletionConfirmationInput = deletion.confirmationInput;
        return sessionRowFromPersisted(copyCallbacksRepository(repository).updateCopies(record.id, update));
    };
    callbacks.previewAccessionNumbers = [repository](const std::string& libraryId, const Json& accessionSettings,
                                                     const Json& values) {
        return copyCallbacksRepository(repository).previewAccessionNumbers(libraryId, accessionSettings, values);
    };
    callbacks.previewCopyDeletion = [repository](const std::vector<std::string>& copyIds) {
        CollectionCopyBatchOptions options;
        options.preview = true;
        options.unusedOnly = true;
        return copyCallbacksRepository(repository).batchCopyAction("delete", copyIds, options);
    };
    return callbacks;
}

}  // namespace shelvora
