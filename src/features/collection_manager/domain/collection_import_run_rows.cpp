#include "features/collection_manager/domain/collection_import_run_rows.h"

namespace shelvora {

CollectionImportRunRows collectionImportRunRows(std::shared_ptr<const CollectionImportValidator>,
                                                std::shared_ptr<const std::vector<CollectionImportPreviewRow>> rows) {
    CollectionImportRunRows payloads;
    payloads.reserve(rows->size());
    for (const auto& row : *rows) {
        if (row.valid()) payloads.push_back(row.payload);
    }
    return payloads;
}

}  // namespace shelvora
