#include "features/collection_manager/presentation/marc_import/marc_import_opener.h"

#include <QFileDialog>

#include "core/utils/background_executor.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/collection_repository_backend.h"
#include "features/collection_manager/data/marc_import_repository.h"
#include "features/collection_manager/domain/marc_import_texts.h"
#include "features/collection_manager/presentation/marc_import/marc_import_dialog.h"

namespace shelvora {

bool openMarcImportDialog(QWidget* parent, MarcImportDialogServices services,
                          const std::vector<CollectionMaterialTypePreset>& types, const std::vector<Library>& libraries) {
    MarcImportDialog dialog(std::move(services), types, libraries, parent);
    dialog.exec();
    return dialog.anyImported();
}

MarcImportOpener marcImportOpenerForAppConfig(AppConfig& config) {
    // Stopped and joined by the process's shutdown, before the store closes.
    static const auto background = std::make_shared<ThreadBackgroundExecutor>("MARC import covers");
    AppConfig* app = &config;
    return [app](QWidget* parent, const std::vector<CollectionMaterialTypePreset>& types,
                 const std::vector<Library>& libraries) {
        MarcImportDialogServices services;
        services.repository =
            std::make_shared<MarcImportRepository>(CollectionRepositoryBackend::forAppConfig(*app, background));
        services.chooseFile = [](QWidget* owner) -> std::optional<std::string> {
            const QString chosen = QFileDialog::getOpenFileName(
                owner, LocalizationScope::text(marcImportTexts(LocalizationScope::current()).marcFile), QString(),
                QStringLiteral("MARC (*.mrc *.marc *.iso *.xml *.marcxml)"));
            if (chosen.isEmpty()) return std::nullopt;
            return chosen.toStdString();
        };
        services.chooseReportPath = [](QWidget* owner, const std::string& suggested) -> std::optional<std::string> {
            const QString chosen = QFileDialog::getSaveFileName(
                owner, LocalizationScope::text(marcImportTexts(LocalizationScope::current()).downloadReport),
                QString::fromStdString(suggested), QStringLiteral("CSV (*.csv)"));
            if (chosen.isEmpty()) return std::nullopt;
            return chosen.toStdString();
        };
        return openMarcImportDialog(parent, std::move(services), types, libraries);
    };
}

}  // namespace shelvora
