#include "features/collection_manager/presentation/collections/collections_page_services.h"

#include "features/library_locations/data/library_location_repository.h"

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/errors/errors.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/modules/user_module.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/library_service.h"
#include "core/services/interfaces/print_label_service.h"
#include "core/utils/background_executor.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_service.h"
#include "features/collection_manager/data/collection_accession_settings_repository.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "core/utils/text.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/presentation/catalog_edit/catalog_edit_opener.h"
#include "features/collection_manager/presentation/collection_import/collection_import_dialog.h"
#include "features/collection_manager/presentation/copies/collection_copies_opener.h"
#include "features/collection_manager/presentation/marc_import/marc_import_opener.h"
#include "features/audit/presentation/audit_history_dialog.h"
#include "features/dashboard/presentation/main_page_header.h"

namespace shelvora {

namespace {

constexpr const char* kCollectionsLocalOrganization = "local-organization";

// The local store's preferences belong to the signed-in user in both modes.
std::string collectionsPreferenceUser(AppConfig& config) {
    const std::string key = config.currentUserKey();
    return key.empty() ? std::string("local-user") : key;
}

// The library service of the current mode (refused without the application's services).
std::shared_ptr<LibraryService> collectionsLibraryService(AppConfig& config) {
    auto* services = dynamic_cast<ServiceBackendManager*>(&config.backendManager());
    auto library = services ? services->library() : nullptr;
    if (!library) throw std::runtime_error("The library service is not available.");
    return library;
}

}  // namespace

std::string collectionsViewModeKey(const std::string& organization) { return "collections.view_mode." + organization; }
std::string collectionsColumnOrderKey(const std::string& organization) {
    return "collections.table.column_order." + organization;
}
std::string collectionsEntryPreferencesKey(const std::string& organization) {
    return "collections.add_item.entry_preferences." + organization;
}

CollectionsPageServices CollectionsPageServices::forAppConfig(AppConfig& config, std::function<void()> onBack) {
    // Stopped and joined by the process's shutdown, before the store closes.
    static const auto background = std::make_shared<ThreadBackgroundExecutor>("collections page covers");
    CollectionsPageServices services;
    services.items = std::make_shared<CollectionItemRepository>(CollectionRepositoryBackend::forAppConfig(config, background));
    services.accession =
        std::make_shared<CollectionAccessionSettingsRepository>(AccessionSettingsBackend::forAppConfig(config));
    AppConfig* app = &config;
    services.makeDiscovery = [app]() -> std::shared_ptr<const CatalogDiscoveryService> {
        // The shared catalogue through the cloud client when there is one; the outside services
        // on the installation's discovery settings.
        std::shared_ptr<SecureApiClient> api;
        if (auto* backend = dynamic_cast<ServiceBackendManager*>(&app->backendManager())) api = backend->cloudApi();
        return std::make_shared<CatalogDiscoveryService>(api, CatalogDiscoverySettings::fromEnvironment());
    };
    services.shelfCodes = [app](const std::string& organizationId, const std::string& libraryId,
                                const std::string& text) {
        return LibraryLocationRepository::forAppConfig(*app).shelfCodeSuggestions(organizationId, libraryId, text);
    };
    services.shelfOrganization = [app] {
        try {
            return collectionRepositoryOrganizationId(CollectionRepositoryBackend::forAppConfig(*app, nullptr));
        } catch (const std::exception&) {
            return std::string();
        }
    };
    services.loadMaterialTypes = [app] {
        return CollectionMaterialTypeSettingsRepository::forAppConfig(*app).loadAll(defaultCatalogingMaterialTypeKeys());
    };
    services.loadLibraries = [app] {
        auto library = collectionsLibraryService(*app);
        std::vector<std::string> ids;
        for (const auto& tenant : library->getTenants()) ids.push_back(tenant.id);
        return library->getLibraries(app->tenantIdForCurrentMode(ids), app->currentUserKey());
    };
    services.preferenceOrganization = [app] {
        try {
            std::vector<std::string> ids;
            for (const auto& tenant : collectionsLibraryService(*app)->getTenants()) ids.push_back(tenant.id);
            return app->tenantIdForCurrentMode(ids);
        } catch (...) {
            if (app->mode() != AppMode::Cloud) return std::string(kCollectionsLocalOrganization);
            return app->tenantId().value_or(kCollectionsLocalOrganization);
        }
    };
    services.readPreference = [app](const std::string& key) {
        return SqliteDatabase::instance().users().getUserPreference(collectionsPreferenceUser(*app), key);
    };
    services.writePreference = [app](const std::string& key, const Json& value) {
        SqliteDatabase::instance().users().saveUserPreference(collectionsPreferenceUser(*app), key, value);
    };
    services.activeLibraryId = [app] { return app->activeLibraryId().value_or(""); };
    services.establishmentName = [app] { return app->establishmentName().value_or(""); };
    services.scopeKey = [app] {
        return std::string(app->mode() == AppMode::Cloud ? "cloud" : "local") + "|" + app->tenantId().value_or("") +
               "|" + app->activeLibraryId().value_or("");
    };
    services.watchSettings = [app](QObject* owner, std::function<void()> changed) {
        auto* notifier = new AppConfigNotifier(*app, owner);
        QObject::connect(notifier, &AppConfigNotifier::changed, owner, [changed = std::move(changed)] { changed(); });
    };
    services.hasPermission = [app](std::string_view key) { return app->hasPermission(key); };
    services.datePattern = [app] { return app->dateTimeFormat(); };
    services.openCopies = openCollectionCopiesDialog;
    const auto locations = CollectionRepositoryBackend::forAppConfig(config, background);
    services.loadShelfLocations = [locations](const std::string& libraryId, const std::string& query) {
        const bool cloud = locations.mode && locations.mode() == AppMode::Cloud;
        const std::string tenant = cloud ? trim(locations.tenantId ? locations.tenantId().value_or("") : "")
                                         : collectionRepositoryOrganizationId(locations);
        if (tenant.empty() || trim(libraryId).empty()) return std::vector<std::string>{};
        return LibraryLocationRepository(locations).shelfCodeSuggestions(tenant, libraryId, query);
    };
    services.openCatalog = openCatalogEditDialog;
    services.openImport = [app](QWidget* parent, CollectionImportRequest request) {
        CollectionImportDialog dialog(std::move(request), defaultCollectionImportEnvironment(app->mode() == AppMode::Cloud),
                                      parent);
        return dialog.exec() == QDialog::Accepted;
    };
    services.openMarcImport = marcImportOpenerForAppConfig(config);
    services.openAuditHistory = [app](QWidget* parent, const SessionCollectionRow& row) {
        AuditHistoryRequest request;
        request.tenantId = app->mode() == AppMode::Cloud ? app->tenantId().value_or("") : kCollectionsLocalOrganization;
        request.entityType = "collection_item";
        request.entityId = row.id;
        request.title = LocalizationScope::text(collectionsPageTexts(LocalizationScope::current()).auditHistory) +
                        QStringLiteral(": ") + QString::fromStdString(row.title);
        AuditHistoryDialog dialog(std::move(request), AuditHistoryContext::fromConfig(*app), parent);
        dialog.exec();
    };
    // Label lists through the label service of the current mode (the local one keeps them in
    // the label store).
    auto* backend = dynamic_cast<ServiceBackendManager*>(&app->backendManager());
    if (backend) {
        services.createLabelList = [backend](const std::string& organization, const std::string& name,
                                             const std::string& description, const std::string& sourceType,
                                             const std::vector<std::string>& copyIds) -> Json {
            auto labels = backend->printLabels();
            if (!labels) throw StateError("Unable to create label list.");
            return labels->createLabelList(organization, name, description, sourceType, copyIds);
        };
        services.labelOrganization = [app] { return app->tenantId().value_or(kCollectionsLocalOrganization); };
    }
    services.makeHeader = [app, onBack = std::move(onBack)](QWidget* parent, std::function<void()> onLibraryChanged) -> QWidget* {
        MainPageHeaderOptions options;
        options.onBack = onBack;
        options.onLibraryChanged = std::move(onLibraryChanged);
        return new MainPageHeader(*app, std::move(options), parent);
    };
    return services;
}

}  // namespace shelvora
