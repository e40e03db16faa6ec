#include "features/collection_manager/presentation/catalog_edit/catalog_edit_opener.h"

#include <stdexcept>

#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/domain/entry_helpers.h"

namespace shelvora {

CatalogEditDialog::Options catalogEditDialogOptions(const CollectionCatalogRequest& request) {
    CatalogEditDialog::Options options;
    options.row = request.row;
    options.materialTypes = request.materialTypes;
    options.readOnly = !request.editable;
    auto items = request.items;
    // The catalogues are constant tables: the save may read the one chosen now on its worker.
    const AppLocalizations* localizations = &LocalizationScope::current();
    options.save = [items, localizations](const SessionCollectionRow& row, const CollectionMaterialTypePreset& type,
                                          const nlohmann::ordered_json& dataFields) {
        if (!items) throw std::runtime_error(std::string(collectionsPageTextsEnglish().repositoryNotReady));
        return sessionRowFromPersisted(
            items->updateCatalog(row.id, type.key, materialTypeNameLabel(*localizations, type), dataFields));
    };
    if (items) {
        options.findCover = [items](const std::string& isbn) -> std::optional<std::string> {
            const auto cover = items->discoverCover(isbn);
            if (!cover) return std::nullopt;
            return cover->coverUrl;
        };
    }
    return options;
}

std::optional<SessionCollectionRow> openCatalogEditDialog(QWidget* parent, const CollectionCatalogRequest& request) {
    CatalogEditDialog dialog(catalogEditDialogOptions(request), parent);
    dialog.exec();
    return dialog.savedRow();
}

}  // namespace shelvora
