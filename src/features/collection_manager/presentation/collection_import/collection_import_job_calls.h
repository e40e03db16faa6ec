#pragma once

#include <memory>

#include "features/collection_manager/domain/collection_import_run.h"

namespace shelvora {

class CollectionItemRepository;

// The import job calls of a page's repository, for the runs of the collection import.
CollectionImportJobCalls collectionImportJobCalls(const std::shared_ptr<CollectionItemRepository>& items);

}  // namespace shelvora
