#pragma once

#include <QThreadPool>

#include <memory>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/print_labels/print_label_store_fixture.h"
#include "core/services/implementations/sqlite/sqlite_print_label_service.h"
#include "core/utils/background_executor.h"
#include "features/collection_manager/data/collection_accession_settings_repository.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "features/collection_manager/presentation/collections/collections_page.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {

// The collections page over the real local store and the local label service, for the roads that
// make label lists and print them in local mode.
class CollectionsLabelRoadTest : public PrintLabelStoreTest {
protected:
    CollectionsLabelRoadTest() {
        CollectionRepositoryBackend backend;
        backend.mode = [] { return AppMode::Local; };
        backend.tenantId = [] { return std::optional<std::string>(kTenant); };
        backend.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        backend.background = std::make_shared<ManualBackgroundExecutor>();
        backend.hasPermission = [](std::string_view) { return true; };
        AccessionSettingsBackend accessionBackend;
        accessionBackend.collection = backend;
        accessionBackend.organizationIds = [] { return std::vector<std::string>{kTenant}; };
        accessionBackend.pickOrganization = [](const std::vector<std::string>&) { return std::string(kTenant); };
        accession = std::make_shared<CollectionAccessionSettingsRepository>(std::move(accessionBackend));
        repository = std::make_shared<CollectionItemRepository>(std::move(backend));
    }
    ~CollectionsLabelRoadTest() override { QThreadPool::globalInstance()->waitForDone(); }

    using Json = nlohmann::ordered_json;

    CollectionsPageServices services() {
        CollectionsPageServices result;
        result.items = repository;
        result.accession = accession;
        result.loadMaterialTypes = [] {
            CollectionMaterialTypeLoadResult loaded;
            loaded.settings.defaultKey = "book";
            loaded.settings.visibleKeys = {"book"};
            return loaded;
        };
        result.loadLibraries = [] {
            Library main;
            main.id = "L1";
            main.name = "Main";
            return std::vector<Library>{main};
        };
        result.preferenceOrganization = [] { return std::string(kTenant); };
        result.readPreference = [](const std::string&) { return std::optional<Json>(); };
        result.writePreference = [](const std::string&, const Json&) {};
        result.activeLibraryId = [] { return std::string("L1"); };
        result.hasPermission = [](std::string_view) { return true; };
        // As the application wires it: the label service of the current mode.
        result.createLabelList = [labels = this->labelService](const std::string& organization, const std::string& name,
                                                                const std::string& description,
                                                                const std::string& sourceType,
                                                                const std::vector<std::string>& copyIds) {
            return labels->createLabelList(organization, name, description, sourceType, copyIds);
        };
        result.labelOrganization = [] { return std::string(kTenant); };
        return result;
    }

    static void settle(CollectionsPage& page) {
        EXPECT_TRUE(processEventsUntil([&] {
            QThreadPool::globalInstance()->waitForDone(5);
            return !page.items().loading() && !page.items().loadIndicator() && !page.batchBusy() &&
                   QThreadPool::globalInstance()->activeThreadCount() == 0;
        }));
        testing::processEventsFor(20);
    }

    std::shared_ptr<CollectionItemRepository> repository;
    std::shared_ptr<CollectionAccessionSettingsRepository> accession;
    std::shared_ptr<SqlitePrintLabelService> labelService = std::make_shared<SqlitePrintLabelService>(store());
};

}  // namespace shelvora::testing
