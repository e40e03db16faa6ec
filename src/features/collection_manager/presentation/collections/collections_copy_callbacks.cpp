#include "features/collection_manager/presentation/collections/collections_copy_callbacks.h"

#include <stdexcept>
#include <string>

#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "core/domain/collection/material_json_values.h"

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

// The copy table with its newly chosen digital files stored: {"copyFields", "copyRows"}.
Json copyTableWithStoredFiles(CollectionItemRepository& items, const SessionCollectionRow& record, const Json& rows,
                              const Json& copyFields, const std::vector<CollectionMaterialTypePreset>& materialTypes,
                              const std::string& activeLibraryId) {
    const std::string defaultLibrary = !record.libraryIds.empty() ? record.libraryIds.front() : activeLibraryId;
    const Json payload{{"copyFields", copyFields}, {"copyRows", rows}};
    return items.storeDigitalResources(collectionCopiesMaterialType(record, materialTypes), defaultLibrary, payload,
                                       std::string(collectionsPageTextsEnglish().digitalFileNotStored));
}

}  // namespace

Json newItemWithStoredFiles(CollectionItemRepository& items, const Json& payload,
                            const std::vector<CollectionMaterialTypePreset>& materialTypes,
                            const std::string& activeLibraryId) {
    SessionCollectionRow typed;
    const Json& key = material_json::member(payload, "materialTypeKey");
    if (key.is_string()) typed.typeKey = key.get<std::string>();
    const Json& libraries = material_json::member(payload, "libraryIds");
    if (libraries.is_array() && !libraries.empty() && libraries.front().is_string()) {
        typed.libraryIds.push_back(libraries.front().get<std::string>());
    }
    const std::string defaultLibrary = !typed.libraryIds.empty() ? typed.libraryIds.front() : activeLibraryId;
    return items.storeDigitalResources(collectionCopiesMaterialType(typed, materialTypes), defaultLibrary, payload,
                                       std::string(collectionsPageTextsEnglish().digitalFileNotStored));
}

CollectionMaterialTypePreset collectionCopiesMaterialType(const SessionCollectionRow& row,
                                                          const std::vector<CollectionMaterialTypePreset>& types) {
    for (const auto& type : types) {
        if ((!row.typeKey.empty() && type.key == row.typeKey) || (!row.type.empty() && type.name == row.type)) return type;
    }
    const auto& builtIn = builtInCollectionMaterialTypes();
    for (const auto& type : builtIn) {
        if (type.key == row.typeKey) return type;
    }
    for (const auto& type : builtIn) {
        if (type.key == "book") return type;
    }
    return builtIn.front();
}

CollectionCopiesCallbacks collectionCopiesCallbacks(std::shared_ptr<CollectionItemRepository> repository,
                                                    std::vector<CollectionMaterialTypePreset> materialTypes,
                                                    std::string activeLibraryId) {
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
    callbacks.saveCopyRows = [repository, materialTypes, activeLibraryId](const SessionCollectionRow& record,
                                                                         const Json& rows, const Json& copyFields) {
        CollectionItemRepository& items = copyCallbacksRepository(repository);
        const Json stored = copyTableWithStoredFiles(items, record, rows, copyFields, materialTypes, activeLibraryId);
        return sessionRowFromPersisted(
            items.updateCopies(record.id, copyTableUpdate(record, stored.at("copyRows"), stored.at("copyFields"))));
    };
    callbacks.saveCopyRowsWithDeletion = [repository, materialTypes, activeLibraryId](
                                             const SessionCollectionRow& record, const Json& rows, const Json& copyFields,
                                             const CollectionCopyDeletionRequest& deletion) {
        CollectionItemRepository& items = copyCallbacksRepository(repository);
        const Json stored = copyTableWithStoredFiles(items, record, rows, copyFields, materialTypes, activeLibraryId);
        CollectionCopyTableUpdate update = copyTableUpdate(record, stored.at("copyRows"), stored.at("copyFields"));
        update.deletedCopyIds = deletion.copyIds;
        update.copyDeletionReason = deletion.reason;
        update.copyDeletionConfirmationCode = deletion.confirmationCode;
        update.copyDeletionConfirmationInput = deletion.confirmationInput;
        return sessionRowFromPersisted(items.updateCopies(record.id, update));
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
