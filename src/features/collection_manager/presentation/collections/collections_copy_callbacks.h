#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_copies_callbacks.h"
#include "core/domain/collection/collection_material_type_preset.h"

namespace shelvora {

class CollectionItemRepository;

// The copies dialog's store calls over the collections page's repository: every stored copy (500
// a page, at most 1,000), the copy-table save (with a deletion when one is asked) mapped back to a
// record row, and the "delete unused copies" preview. Before a save, newly chosen digital files of
// the copies are stored (the record's material type from `materialTypes`; files of a copy without
// a library go to the record's first library, else `activeLibraryId`).
CollectionCopiesCallbacks collectionCopiesCallbacks(std::shared_ptr<CollectionItemRepository> repository,
                                                    std::vector<CollectionMaterialTypePreset> materialTypes = {},
                                                    std::string activeLibraryId = {});

// The material type whose files a record's copies carry: the first offered whose key equals the
// row's type key or whose name equals its type name, else the built-in type of that key, else the
// built-in book.
CollectionMaterialTypePreset collectionCopiesMaterialType(const SessionCollectionRow& row,
                                                          const std::vector<CollectionMaterialTypePreset>& types);

// A new item's payload (from the add-item dialog) with its newly chosen digital files stored, the
// same step a copy-table save takes: the type of the payload's "materialTypeKey"; files of a copy
// without a library go to the payload's first library, else `activeLibraryId`.
nlohmann::ordered_json newItemWithStoredFiles(CollectionItemRepository& items, const nlohmann::ordered_json& payload,
                                              const std::vector<CollectionMaterialTypePreset>& materialTypes,
                                              const std::string& activeLibraryId);

}  // namespace shelvora
