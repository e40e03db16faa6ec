// The collections page's "MARC21 import" action.
#include "core/utils/support_logger.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/marc_import_texts.h"
#include "features/collection_manager/presentation/collections/collections_page.h"

namespace shelvora {

void CollectionsPage::openMarcImport() {
    if (!_services.openMarcImport) return;
    if (!_services.hasPermission || !_services.hasPermission("collections.import")) {
        SupportLogger::action("MarcImport", "permission_denied");
        showMessage(LocalizationScope::text(marcImportTexts(LocalizationScope::current()).permissionDenied),
                    AppNotificationType::error);
        return;
    }
    if (_libraries.empty()) {
        loadLibraries([this] { showMarcImportDialog(); });
        return;
    }
    showMarcImportDialog();
}

void CollectionsPage::showMarcImportDialog() {
    if (_services.openMarcImport(this, _catalogingTypes, _libraries)) refresh();
}

}  // namespace shelvora
