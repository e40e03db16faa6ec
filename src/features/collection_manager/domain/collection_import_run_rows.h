#pragma once

#include <memory>
#include <vector>

#include "features/collection_manager/domain/collection_import_attempt.h"
#include "features/collection_manager/domain/collection_import_validation.h"

// The rows an import run sends: the payloads of the checked rows that are valid, in file order.
namespace shelvora {

using CollectionImportRunRows = std::vector<CollectionImportRow>;

// `validator` is the one that checked `rows`.
CollectionImportRunRows collectionImportRunRows(std::shared_ptr<const CollectionImportValidator> validator,
                                                std::shared_ptr<const std::vector<CollectionImportPreviewRow>> rows);

}  // namespace shelvora
