#include "features/library_locations/data/shelf_items_repository.h"

#include "core/config/app_config.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "features/collection_manager/data/collection_item_repository.h"

namespace shelvora {

ShelfItemsRepository::ShelfItemsRepository(std::function<bool(std::string_view)> hasPermission,
                                           RegisterPage registerPage)
    : _hasPermission(std::move(hasPermission)), _registerPage(std::move(registerPage)) {}

ShelfItemsRepository::RegisterPage ShelfItemsRepository::registerOf(std::shared_ptr<CollectionItemRepository> items) {
    return [items](const std::string& libraryId, int limit, int offset, const std::string& search,
                   const std::string& shelf) {
        AccessionRegisterOptions options;
        options.shelfLocationMatch = "exact";
        options.sortAsc = true;
        return items->listAccessionRegister(true, libraryId, limit, offset, search, shelf, "accessionNumber", options);
    };
}

ShelfItemsRepository ShelfItemsRepository::forAppConfig(AppConfig& config) {
    auto items = std::make_shared<CollectionItemRepository>(CollectionRepositoryBackend::forAppConfig(config, nullptr));
    return ShelfItemsRepository([&config](std::string_view key) { return config.hasPermission(key); },
                                registerOf(std::move(items)));
}

CollectionItemPageResult ShelfItemsRepository::page(const std::string& libraryId, int limit, int offset,
                                                    const std::string& search, const std::string& shelfCode) {
    try {
        if (!_hasPermission || !_hasPermission("collections.view") || trim(libraryId).empty() ||
            trim(shelfCode).empty()) {
            throw refusalError(RefusalCode::shelf_inventory_unavailable);
        }
        return _registerPage(libraryId, limit, offset, trim(search), shelfCode);
    } catch (const std::exception& error) {
        SupportLogger::error("ShelfItemsRepository", "page", error.what());
        throw;
    }
}

std::vector<ShelfItemsRepository::Json> ShelfItemsRepository::all(const std::string& libraryId,
                                                                  const Progress& progress,
                                                                  const std::string& search,
                                                                  const std::string& shelfCode) {
    std::vector<Json> rows;
    while (true) {
        const auto answer = page(libraryId, 100, static_cast<int>(rows.size()), search, shelfCode);
        if (!answer.items.is_array() || answer.items.empty()) break;
        for (const auto& row : answer.items) rows.push_back(row);
        if (progress) progress(static_cast<long long>(rows.size()), answer.total);
        if (static_cast<long long>(rows.size()) >= answer.total) break;
    }
    return rows;
}

}  // namespace shelvora
