#include "features/collection_manager/presentation/accession_register/accession_register_services.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "core/config/app_config.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/circulation_service.h"
#include "features/collection_manager/data/accession_register_reader.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/presentation/collections/collections_page_services.h"

namespace shelvora {

namespace {

constexpr const char* kAccessionLocalOrganization = "local-organization";

// The circulation service of the current mode (refused without the application's services).
std::shared_ptr<CirculationService> accessionCirculationService(AppConfig& config) {
    auto* services = dynamic_cast<ServiceBackendManager*>(&config.backendManager());
    auto circulation = services ? services->circulation() : nullptr;
    if (!circulation) throw std::runtime_error("The circulation service is not available.");
    return circulation;
}

}  // namespace

std::function<nlohmann::ordered_json(const std::string&, const std::string&)> libraryConditionReporter(AppConfig& config) {
    AppConfig* app = &config;
    return [app](const std::string& condition, const std::string& copyId) {
        const std::string tenant = app->tenantId().value_or(kAccessionLocalOrganization);
        return accessionCirculationService(*app)->reportLibraryCondition(tenant, condition, copyId);
    };
}

AccessionRegisterServices AccessionRegisterServices::forAppConfig(AppConfig& config, std::function<void()> onBack) {
    // The register shares the collections page's repository, library list, header and checks.
    CollectionsPageServices collections = CollectionsPageServices::forAppConfig(config, std::move(onBack));
    auto items = collections.items;
    AccessionRegisterServices services;
    services.listRegister = [items](const AccessionRegisterQuery& query, const std::string& libraryId, int limit,
                                    int offset) {
        return readAccessionRegisterPage(*items, query, libraryId, limit, offset);
    };
    services.loadLibraries = collections.loadLibraries;
    services.findGaps = [items](const std::string& libraryId, const std::string& prefix,
                                const std::optional<std::string>& start, const std::optional<std::string>& end) {
        return items->accessionRegisterGaps(libraryId, prefix, start, end);
    };
    services.findDuplicates = [items](const std::string& libraryId) {
        return items->accessionRegisterDuplicates(libraryId);
    };
    services.loadTimeline = [items](const std::string& copyId) { return items->accessionTimeline(copyId); };
    services.categoryOptions = [items](const std::string& libraryId, int limit, const std::string& materialType,
                                       int offset, const std::string& search) {
        return items->fetchCategoryOptions(libraryId, limit, materialType, offset, search);
    };
    AppConfig* app = &config;
    services.reportCondition = libraryConditionReporter(config);
    services.activeLibraryId = collections.activeLibraryId;
    services.scopeKey = [app] {
        return std::string(app->mode() == AppMode::Cloud ? "cloud" : "local") + "|" + app->tenantId().value_or("") +
               "|" + app->activeLibraryId().value_or("");
    };
    services.hasPermission = collections.hasPermission;
    services.chooseSavePath = [](QWidget* parent, const QString& title, const std::string& suggestedName,
                                 const std::string& extension) -> std::optional<std::string> {
        const QString chosen = QFileDialog::getSaveFileName(parent, title, QString::fromStdString(suggestedName),
                                                            QStringLiteral("*.") + QString::fromStdString(extension));
        if (chosen.isEmpty()) return std::nullopt;
        return chosen.toStdString();
    };
    services.confirm = [](QWidget* parent, const QString& title, const QString& text, const QString& cancel,
                          const QString& accept) {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
        box.addButton(cancel, QMessageBox::RejectRole);
        QPushButton* yes = box.addButton(accept, QMessageBox::AcceptRole);
        box.exec();
        return box.clickedButton() == yes;
    };
    services.makeHeader = collections.makeHeader;
    return services;
}

}  // namespace shelvora
