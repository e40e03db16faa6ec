#pragma once

#include <optional>

#include "features/collection_manager/presentation/catalog_edit/catalog_edit_dialog.h"
#include "features/collection_manager/presentation/collections/collections_page_services.h"

class QWidget;

namespace shelvora {

// The dialog's options for a request of the collections page: saving through the repository's
// updateCatalog with the material type's key and display name, covers through its ISBN lookup.
CatalogEditDialog::Options catalogEditDialogOptions(const CollectionCatalogRequest& request);

// The collections page's catalogue opener: shows the dialog modally and answers the saved record,
// or none when nothing was saved.
std::optional<SessionCollectionRow> openCatalogEditDialog(QWidget* parent, const CollectionCatalogRequest& request);

}  // namespace shelvora
