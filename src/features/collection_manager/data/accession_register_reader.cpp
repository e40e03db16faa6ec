#include "features/collection_manager/data/accession_register_reader.h"

#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/domain/accession_register_query.h"

namespace shelvora {

AccessionRegisterPageAnswer readAccessionRegisterPage(CollectionItemRepository& repository,
                                                      const AccessionRegisterQuery& query,
                                                      const std::string& libraryId, int limit, int offset) {
    AccessionRegisterOptions options;
    options.accessionPrefix = query.accessionPrefix;
    options.category = query.category;
    options.materialType = query.materialType;
    options.status = query.status;
    options.vendor = query.vendor;
    options.searchField = query.searchField;
    options.searchMatch = query.searchMatch;
    options.smartList = query.smartList;
    options.sortAsc = query.sortAscending;
    CollectionItemPageResult page = repository.listAccessionRegister(
        query.includeBlank, libraryId, limit, offset, query.search, query.shelfLocation, query.sortKey, options);
    return {std::move(page.items), page.total};
}

}  // namespace shelvora
