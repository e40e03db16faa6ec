#pragma once

#include <optional>

#include "features/collection_manager/presentation/collections/collections_page_services.h"
#include "features/collection_manager/presentation/copies/collection_copies_dialog.h"

class QWidget;

namespace shelvora {

// The copy cells' context with shelf suggestions from `source` for the organization and library
// (none or a blank organization: no suggestions).
CopyCellContext shelfCellContext(const ShelfCodeSource& source, const std::string& organizationId,
                                 const std::string& activeLibraryId);

// The dialog's options for a request of the collections page.
CollectionCopiesDialog::Options collectionCopiesDialogOptions(const CollectionCopiesRequest& request);

// The collections page's copies opener: shows the copies dialog modally for the request and
// answers the saved record, or none when nothing was saved.
std::optional<SessionCollectionRow> openCollectionCopiesDialog(QWidget* parent, const CollectionCopiesRequest& request);

}  // namespace shelvora
