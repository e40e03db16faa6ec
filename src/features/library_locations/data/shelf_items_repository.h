#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/data/collection_repository_results.h"

namespace shelvora {

class AppConfig;
class CollectionItemRepository;

// The copies standing on one shelf (exact shelf match, accession order, unnumbered copies
// included), read through the accession register in both modes.
class ShelfItemsRepository {
public:
    using Json = nlohmann::ordered_json;
    // One register page: library, limit, offset, trimmed search, shelf code.
    using RegisterPage = std::function<CollectionItemPageResult(const std::string& libraryId, int limit, int offset,
                                                                const std::string& search, const std::string& shelf)>;
    using Progress = std::function<void(long long loaded, long long total)>;

    ShelfItemsRepository(std::function<bool(std::string_view)> hasPermission, RegisterPage registerPage);
    static ShelfItemsRepository forAppConfig(AppConfig& config);
    // The register of the given collection repository.
    static RegisterPage registerOf(std::shared_ptr<CollectionItemRepository> items);

    // Needs "collections.view", a library and a shelf code.
    CollectionItemPageResult page(const std::string& libraryId, int limit, int offset, const std::string& search,
                                  const std::string& shelfCode);
    // Every copy on the shelf in pages of 100, one after another, reporting progress after each.
    std::vector<Json> all(const std::string& libraryId, const Progress& progress, const std::string& search,
                          const std::string& shelfCode);

private:
    std::function<bool(std::string_view)> _hasPermission;
    RegisterPage _registerPage;
};

}  // namespace shelvora
