#pragma once

#include <string>

#include "features/collection_manager/domain/accession_register_export.h"

namespace shelvora {

class CollectionItemRepository;
struct AccessionRegisterQuery;

// One register request of the page's query for `libraryId` (the effective library).
AccessionRegisterPageAnswer readAccessionRegisterPage(CollectionItemRepository& repository,
                                                      const AccessionRegisterQuery& query,
                                                      const std::string& libraryId, int limit, int offset);

}  // namespace shelvora
