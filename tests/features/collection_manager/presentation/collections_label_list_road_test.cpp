#include <QPushButton>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/print_labels/print_label_store_fixture.h"
#include "core/services/implementations/sqlite/sqlite_print_label_service.h"
#include "core/utils/background_executor.h"
#include "features/collection_manager/data/collection_accession_settings_repository.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "features/collection_manager/presentation/collections/collections_batch_bar.h"
#include "features/collection_manager/presentation/collections/collections_page.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;

// The road of a librarian preparing spine labels in local mode: the collections page over the
// real local store and the local label service.
class CollectionsLabelListRoad : public testing::PrintLabelStoreTest {
protected:
    CollectionsLabelListRoad() {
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
    ~CollectionsLabelListRoad() override { QThreadPool::globalInstance()->waitForDone(); }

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

TEST_F(CollectionsLabelListRoad, TwoTickedRecordsBecomeALabelListOfTheirCopiesWithCallNumbers) {
    catalogue("Dune", {"D-1", "D-2"}, "813.54 HER");
    catalogue("Emma", {"E-1"}, "823.7 AUS");
    catalogue("Ulysses", {"U-1"}, "823.912 JOY");
    auto pageServices = services();
    std::vector<std::string> opened;
    pageServices.openLabelPrinting = [&](QWidget*, const std::string& listId) { opened.push_back(listId); };
    auto page = std::make_unique<CollectionsPage>(pageServices);
    page->resize(1400, 900);
    page->show();
    settle(*page);
    ASSERT_EQ(page->items().rows().size(), 3u);
    for (const auto& row : page->items().rows()) {
        if (row.title == "Dune" || row.title == "Emma") page->setRowSelected(row.id, true);
    }
    ASSERT_TRUE(page->batchBar()->labelsButton()->isVisible());
    EXPECT_EQ(page->batchBar()->labelsButton()->text(), "Create label list");
    page->batchBar()->labelsButton()->click();
    settle(*page);

    ASSERT_TRUE(page->message());
    EXPECT_EQ(page->message()->toStdString(), "Label list prepared for 3 copies.");
    ASSERT_EQ(opened.size(), 1u);
    const Json detail = labelService->getLabelListDetail(opened[0]);
    EXPECT_EQ(detail["list"]["source_type"], "collections");
    EXPECT_EQ(detail["list"]["description"], "Created from selected collection rows.");
    std::vector<std::string> labels;
    for (const auto& item : detail["items"]) {
        labels.push_back(item["accession_number"].get<std::string>() + " " + item["call_number"].get<std::string>());
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"D-1 813.54 HER", "D-2 813.54 HER", "E-1 823.7 AUS"}));
    EXPECT_EQ(labelService->getWorkspace(kTenant)["label_lists"].size(), 1u);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
