#include "features/collection_manager/presentation/print_labels/print_labels_page_services.h"

#include <QDesktopServices>
#include <QUrl>

#include "core/config/app_config.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/print_label_service.h"
#include "core/theme/app_assets.h"
#include "core/domain/print_labels/page_layout_presets.h"
#include "features/collection_manager/presentation/print_labels/label_template_editor_dialog.h"
#include "features/dashboard/domain/navigation_catalogue.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "platform/qt_document_printer.h"

namespace shelvora {

PrintLabelsPageServices PrintLabelsPageServices::forAppConfig(AppConfig& config, std::function<void()> onBack) {
    AppConfig* app = &config;
    PrintLabelsPageServices services;
    services.labels = [app]() -> std::shared_ptr<PrintLabelService> {
        auto* backend = dynamic_cast<ServiceBackendManager*>(&app->backendManager());
        return backend ? backend->printLabels() : nullptr;
    };
    services.printer = std::make_shared<QtDocumentPrinter>();
    services.tenantId = [app] { return app->tenantId().value_or(""); };
    services.userKey = [app] { return app->currentUserKey(); };
    services.modeName = [app] { return std::string(app->mode() == AppMode::Cloud ? "cloud" : "local"); };
    services.hasPermission = [app](std::string_view key) { return app->hasPermission(key); };
    services.timezone = [app] { return app->timezone(); };
    services.datePattern = [app] { return app->dateTimeFormat(); };
    services.loadLayoutPresets = [] {
        const QString file = AppAssets::path(QString::fromUtf8(print_labels::kPrintLabelPresetsAsset.data(),
                                                               static_cast<qsizetype>(print_labels::kPrintLabelPresetsAsset.size()))
                                                 .remove(QStringLiteral("assets/")));
        return print_labels::loadPrintLabelLayoutPresets(std::filesystem::path(file.toStdU16String()));
    };
    services.openUrl = [](const QString& url) { return QDesktopServices::openUrl(QUrl(url)); };
    services.editTemplate = [](QWidget* parent, const print_labels::Json& draft) {
        return openLabelTemplateEditor(parent, draft);
    };
    services.guideUrl = QString::fromStdString(productGuidePageUrl("/docs/modules/collection-manager/print-labels"));
    services.makeHeader = [app, onBack = std::move(onBack)](QWidget* parent) -> QWidget* {
        MainPageHeaderOptions options;
        options.onBack = onBack;
        return new MainPageHeader(*app, std::move(options), parent);
    };
    return services;
}

}  // namespace shelvora
