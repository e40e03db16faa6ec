#include "core/widgets/app_config_notifier.h"
#include "core/utils/clock.h"
#include "core/utils/zone_day.h"
#include "core/config/app_config.h"
#include "core/services/security_service.h"
#include "core/widgets/destructive_confirmation.h"
#include "core/widgets/localization_scope.h"
#include "features/accounts_manager/presentation/account_document_print_job.h"
#include "features/acquisition_manager/data/acquisition_repository.h"
#include "features/acquisition_manager/presentation/acquisition_copy.h"
#include "features/acquisition_manager/presentation/acquisition_editor.h"
#include "features/acquisition_manager/presentation/acquisition_page.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "platform/qt_document_printer.h"

namespace shelvora {

AcquisitionPageServices AcquisitionPageServices::forAppConfig(AppConfig& config, std::function<void()> onBack,
                                                              std::function<void()> openReports,
                                                              std::shared_ptr<DocumentPrinter> printer) {
    AppConfig* app = &config;
    AcquisitionPageServices services;
    services.scopeKey = [app] { return AcquisitionRepository::configurationScope(*app); };
    services.can = [app](const std::string& key) { return app->hasPermission(key); };
    services.libraryId = [app] { return app->activeLibraryId().value_or(""); };
    services.datePattern = [app] { return app->dateTimeFormat(); };
    services.timePattern = [app] { return app->timeFormat(); };
    services.timezone = [app] { return app->timezone(); };
    services.repository = [app] {
        auto repository = std::make_shared<AcquisitionRepository>(*app);
        AcquisitionPageCalls calls;
        calls.list = [repository](const std::string& resource, long long page, long long perPage,
                                  const std::string& search) { return repository->list(resource, page, perPage, search); };
        calls.get = [repository](const std::string& resource, const std::string& id) { return repository->get(resource, id); };
        calls.settings = [repository] { return repository->settings(); };
        calls.mutate = [repository](const std::string& resource, const std::string& action,
                                    const nlohmann::ordered_json& payload, const std::optional<std::string>& id,
                                    const std::string& key, std::optional<long long> version) {
            return repository->mutate(resource, action, payload, id, key, version);
        };
        calls.catalogContext = [repository] { return repository->catalogContext(); };
        calls.exactCatalog = [repository](const std::string& id) { return repository->exactCatalog(id); };
        return calls;
    };
    services.watchSettings = [app](QObject* owner, std::function<void()> changed) {
        auto* notifier = new AppConfigNotifier(*app, owner);
        QObject::connect(notifier, &AppConfigNotifier::changed, owner, [changed = std::move(changed)] { changed(); });
    };
    services.makeHeader = [app, onBack](QWidget* parent, std::function<void()> onLibraryChanged) -> QWidget* {
        MainPageHeaderOptions options;
        options.onBack = onBack;
        options.onLibraryChanged = std::move(onLibraryChanged);
        return new MainPageHeader(*app, std::move(options), parent);
    };
    services.onBack = std::move(onBack);
    services.openReports = std::move(openReports);
    services.confirmDelete = [](QWidget* parent, const QString& title, const QString& message) {
        const AcquisitionPageWords& words = acquisitionPageWords(LocalizationScope::current().language());
        return confirmDestructive(parent, title, message, LocalizationScope::text(words.cancel),
                                  LocalizationScope::text(words.deleteAction));
    };
    services.printDocument = [app, printer](QWidget* parent, const nlohmann::ordered_json& document,
                                            const std::string& datePattern,
                                            const std::map<std::string, std::string>& labels,
                                            std::function<void(const std::string&)> failed) {
        // The printer stays alive until the run has ended: the document is laid out on a worker first.
        std::shared_ptr<DocumentPrinter> target =
            printer ? printer : std::static_pointer_cast<DocumentPrinter>(std::make_shared<QtDocumentPrinter>(parent));
        const AccountDocumentPrintContext context = AccountDocumentPrintContext::fromConfig(*app, *target);
        const account_document::Labels shown(labels.begin(), labels.end());
        account_document::printAccountDocument(
            parent, document, datePattern, shown, context.options, *target, context.images,
            [target, failed = std::move(failed)](DocumentPrintEnd end, const std::string& failure) {
                if (end == DocumentPrintEnd::Failed && failed) failed(failure);
            });
    };
    services.newIdempotencyKey = [] { return SecurityService::generateUuidV7(); };
    services.openEditor = [app](QWidget* parent, const AcquisitionPageCalls& calls, const std::string& resource,
                                const std::string& action, const std::optional<AcquisitionItem>& record,
                                std::function<bool()> isCurrent) {
        AcquisitionEditorServices editor;
        editor.calls = calls;
        editor.currencyCode = app->currencyCode();
        editor.datePattern = app->dateTimeFormat();
        editor.today = [app] { return calendarDayInZone(app->timezone(), systemClockInstance().now()); };
        editor.libraryId = app->activeLibraryId().value_or("");
        editor.can = [app](const std::string& key) { return app->hasPermission(key); };
        editor.newKey = [] { return SecurityService::generateUuidV7(); };
        return AcquisitionEditor::open(parent, std::move(editor), resource, action, record, std::move(isCurrent));
    };
    return services;
}

}  // namespace shelvora
