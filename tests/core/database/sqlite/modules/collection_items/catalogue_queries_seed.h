#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_list_query.h"
#include "core/database/sqlite/modules/collection_items/create_seed.h"

namespace shelvora::testing {

// Items created through the store (so their summary and search rows exist), with helpers to page
// the collection list.
class CatalogueQueryTest : public ItemCreationStoreTest {
protected:
    Json create(Json payload) { return collectionItems().creation().createCollectionItemRow(payload); }

    Json itemWithTitle(const std::string& title, const std::vector<std::string>& libraries, Json rows = Json::array(),
                       const std::string& type = "book") {
        Json body = payload(title, libraries, std::move(rows));
        body["materialTypeKey"] = type;
        return create(std::move(body));
    }

    Json page(collection::CollectionListFilter filter, int limit = 100, std::optional<std::string> sortKey = {}) {
        collection::CollectionItemPageRequest request;
        request.tenantId = kTenant;
        request.limit = limit;
        request.sortKey = std::move(sortKey);
        request.filter = std::move(filter);
        return collectionItems().itemList().getCollectionItemRows(request);
    }

    static std::vector<std::string> titles(const Json& rows) {
        std::vector<std::string> list;
        for (const auto& row : rows) list.push_back(row["title"].get<std::string>());
        return list;
    }

    std::int64_t count(const collection::CollectionListFilter& filter) {
        return collectionItems().itemList().countCollectionItemRows(kTenant, filter);
    }

    void restrictTo(const std::vector<std::string>& libraries) {
        store().setCurrentActorContext(false, libraries, std::string("staff-1"));
    }
};

}  // namespace shelvora::testing
