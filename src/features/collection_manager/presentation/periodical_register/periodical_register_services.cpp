#include "features/collection_manager/presentation/periodical_register/periodical_register_services.h"

#include <QFileDialog>

#include "core/config/app_config.h"
#include "core/utils/clock.h"
#include "features/settings/domain/organization_calendar_rules.h"
#include "features/audit/presentation/audit_history_dialog.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/presentation/accession_register/accession_register_services.h"
#include "features/collection_manager/presentation/collections/collections_page_services.h"
#include "features/collection_manager/presentation/periodical_register/periodical_register_dialogs.h"

namespace shelvora {

namespace {

constexpr const char* kRegisterLocalOrganization = "local-organization";

}  // namespace

PeriodicalRegisterServices PeriodicalRegisterServices::forAppConfig(AppConfig& config, std::function<void()> onBack) {
    // The register shares the collections page's repository, library list, header and checks.
    CollectionsPageServices collections = CollectionsPageServices::forAppConfig(config, std::move(onBack));
    auto items = collections.items;
    AppConfig* app = &config;
    PeriodicalRegisterServices services;
    // The repository reads the mode and organization in force at each call.
    auto registerRows = std::make_shared<PeriodicalRegisterRepository>(CollectionRepositoryBackend::forAppConfig(config, nullptr));
    services.listRegister = [registerRows](const PeriodicalRegisterQuery& query) { return registerRows->list(query); };
    services.loadLibraries = collections.loadLibraries;
    services.batchCopyAction = [items](const std::string& action, const std::vector<std::string>& copyIds,
                                       const CollectionCopyBatchOptions& options) {
        return items->batchCopyAction(action, copyIds, options);
    };
    services.loadTimeline = [items](const std::string& copyId) { return items->accessionTimeline(copyId); };
    services.reportCondition = libraryConditionReporter(config);
    services.activeLibraryId = collections.activeLibraryId;
    services.scopeKey = collections.scopeKey;
    services.watchSettings = collections.watchSettings;
    services.hasPermission = collections.hasPermission;
    services.isAdmin = [app] { return app->isAdmin(); };
    services.datePattern = collections.datePattern;
    services.today = [app] { return organization_calendar::organizationToday(app->timezone(), systemClockInstance()); };
    services.chooseSavePath = [](QWidget* parent, const QString& title, const std::string& suggestedName,
                                 const std::string& extension) -> std::optional<std::string> {
        const QString chosen = QFileDialog::getSaveFileName(parent, title, QString::fromStdString(suggestedName),
                                                            QStringLiteral("*.") + QString::fromStdString(extension));
        if (chosen.isEmpty()) return std::nullopt;
        return chosen.toStdString();
    };
    services.confirm = askPeriodicalRegisterQuestion;
    services.openAuditHistory = [app](QWidget* parent, const std::string& libraryCatalogId, const QString& title) {
        AuditHistoryRequest request;
        request.tenantId = app->mode() == AppMode::Cloud ? app->tenantId().value_or("") : kRegisterLocalOrganization;
        request.entityType = "collection_item";
        request.entityId = libraryCatalogId;
        request.title = title;
        request.allowDelete = false;
        AuditHistoryDialog dialog(std::move(request), AuditHistoryContext::fromConfig(*app), parent);
        dialog.exec();
    };
    services.makeHeader = collections.makeHeader;
    return services;
}

}  // namespace shelvora
