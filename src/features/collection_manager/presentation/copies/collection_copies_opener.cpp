#include "features/collection_manager/presentation/copies/collection_copies_opener.h"

#include <QPointer>

#include <memory>

namespace shelvora {

CopyCellContext shelfCellContext(const ShelfCodeSource& source, const std::string& organizationId,
                                 const std::string& activeLibraryId) {
    CopyCellContext context;
    context.organizationId = QString::fromStdString(organizationId);
    context.activeLibraryId = QString::fromStdString(activeLibraryId);
    if (source) {
        context.shelfLocations = [source](const QString& organization, const QString& library, const QString& text) {
            QStringList codes;
            for (const auto& code : source(organization.toStdString(), library.toStdString(), text.toStdString())) {
                codes.push_back(QString::fromStdString(code));
            }
            return codes;
        };
    }
    return context;
}

CollectionCopiesDialog::Options collectionCopiesDialogOptions(const CollectionCopiesRequest& request) {
    CollectionCopiesDialog::Options options;
    options.context = shelfCellContext(request.shelfCodes, request.organizationId, request.activeLibraryId);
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
    options.periodicalDueToday = request.periodicalDueToday;
    return options;
}

std::optional<SessionCollectionRow> openCollectionCopiesDialog(QWidget* parent, const CollectionCopiesRequest& request) {
    auto options = collectionCopiesDialogOptions(request);
    auto open = std::make_shared<QPointer<CollectionCopiesDialog>>();
    if (request.onRecordArrival) {
        // The arrival is recorded over the page, so the issue history steps aside first.
        options.onRecordArrival = [open, record = request.onRecordArrival] {
            if (*open) (*open)->reject();
            record();
        };
    }
    CollectionCopiesDialog dialog(std::move(options), parent);
    *open = &dialog;
    dialog.exec();
    return dialog.savedRow();
}

}  // namespace shelvora
