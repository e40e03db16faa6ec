#include "features/library_cards/presentation/library_cards_page_services.h"

#include <QDesktopServices>
#include <QUrl>

#include "core/config/app_config.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/barcode_encoder.h"
#include "core/config/paths.h"
#include "features/dashboard/domain/navigation_catalogue.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/library_cards/presentation/card_print_presets_resource.h"
#include "platform/qt_document_printer.h"

namespace shelvora {

LibraryCardsPageServices LibraryCardsPageServices::forAppConfig(AppConfig& config, std::function<void()> onBack,
                                                                std::function<void()> openMembersPage) {
    AppConfig* app = &config;
    LibraryCardsPageServices services;
    services.cards = [app]() -> std::shared_ptr<LibraryCardService> {
        auto* backend = dynamic_cast<ServiceBackendManager*>(&app->backendManager());
        return backend ? backend->libraryCards() : nullptr;
    };
    services.memberTypes = [app]() -> std::shared_ptr<MemberTypeService> {
        auto* backend = dynamic_cast<ServiceBackendManager*>(&app->backendManager());
        return backend ? backend->memberTypes() : nullptr;
    };
    services.printer = std::make_shared<QtDocumentPrinter>();
    services.encoder = makeZintBarcodeEncoder();
    services.pictures.dataFolder = PathHelper::getDataDirectorySync();
    services.pictures.fetch = card_printing::httpsCardImageFetcher();
    services.fetchLogo = card_printing::httpsCardImageFetcher();
    services.tenantId = [app] { return app->tenantId().value_or(""); };
    services.userKey = [app] { return app->currentUserKey(); };
    services.canManageAll = [app] { return app->isAdmin(); };
    services.modeName = [app] { return std::string(app->mode() == AppMode::Cloud ? "cloud" : "local"); };
    services.organization = [app] {
        return library_cards::CardOrganization{.name = app->establishmentName().value_or(""),
                                               .address = app->establishmentAddress().value_or(""),
                                               .logoUrl = app->establishmentLogoUrl().value_or("")};
    };
    services.timezone = [app] { return app->timezone(); };
    services.hasPermission = [app](std::string_view key) { return app->hasPermission(key); };
    services.presetCatalog = [] { return library_cards::readCardPrintPresetCatalog(); };
    services.openUrl = [](const QString& url) { return QDesktopServices::openUrl(QUrl(url)); };
    services.guideUrl = QString::fromStdString(productGuidePageUrl("/docs/modules/member-management/library-cards"));
    services.openMembersPage = std::move(openMembersPage);
    services.makeHeader = [app, onBack = std::move(onBack)](QWidget* parent) -> QWidget* {
        MainPageHeaderOptions options;
        options.onBack = onBack;
        return new MainPageHeader(*app, std::move(options), parent);
    };
    return services;
}

}  // namespace shelvora
