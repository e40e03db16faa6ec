#include "features/collection_manager/presentation/copies/collection_copies_opener.h"

namespace shelvora {

CollectionCopiesDialog::Options collectionCopiesDialogOptions(const CollectionCopiesRequest& request) {
    CollectionCopiesDialog::Options options;
    options.row = request.row;
    options.materialTypes = request.materialTypes;
    for (const auto& library : request.libraries) options.libraries.push_back({library.id, library.name});
    options.globalAccessionMode = request.accessionMode;
    options.globalAccessionRevision = request.accessionRevision;
    options.accessionModes = request.accessionModes;
    options.canManageAccessionSettings = request.canManageAccessionSettings;
    options.dateFormat = request.dateFormat.empty() ? "d/m/Y" : request.dateFormat;
    options.canDeleteCopies = request.canDeleteCopies;
    options.callbacks = request.callbacks;
    return options;
}

std::optional<SessionCollectionRow> openCollectionCopiesDialog(QWidget* parent, const CollectionCopiesRequest& request) {
    CollectionCopiesDialog dialog(collectionCopiesDialogOptions(request), parent);
    dialog.exec();
    return dialog.savedRow();
}

}  // namespace shelvora
