#pragma once

#include <memory>

#include "features/collection_manager/domain/collection_copies_callbacks.h"

namespace shelvora {

class CollectionItemRepository;

// The copies dialog's store calls over the collections page's repository: every stored copy (500
// a page, at most 1,000), the copy-table save (with a deletion when one is asked) mapped back to a
// record row, and the "delete unused copies" preview.
CollectionCopiesCallbacks collectionCopiesCallbacks(std::shared_ptr<CollectionItemRepository> repository);

}  // namespace shelvora
