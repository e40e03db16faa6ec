#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/utils/background_executor.h"
#include "core/widgets/table_action_menu.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "features/collection_manager/presentation/catalog_edit/catalog_edit_opener.h"
#include "features/collection_manager/presentation/collections/collections_page.h"
#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"
#include "features/data_quality/data/data_quality_repository.h"
#include "features/data_quality/presentation/data_quality_page.h"
#include "features/data_quality/presentation/quality_finding_dialog.h"
#include "support/app_config_fakes.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;

// A cataloguer of library L1 in local mode: runs the checks, opens the invalid ISBN from its
// finding in the real catalogue editor, corrects it and runs the checks again.
class DataQualityRoad : public testing::ItemCreationStoreTest {
protected:
    DataQualityRoad() {
        CoverPreviewFrame::setRemoteLoader([](QObject*, const QString&, std::function<void(QByteArray)> done) { done(QByteArray()); });
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setActiveLibraryId(std::string("L1"));
        SessionUserUpdate user;
        user.userId = "local-admin";
        user.role = "admin";
        config->setSessionUser(user);
        CollectionRepositoryBackend backend;
        backend.mode = [] { return AppMode::Local; };
        backend.tenantId = [] { return std::optional<std::string>("local-organization"); };
        backend.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        backend.background = std::make_shared<ManualBackgroundExecutor>();
        backend.hasPermission = [](std::string_view) { return true; };
        collection = std::make_shared<CollectionItemRepository>(std::move(backend));
    }
    ~DataQualityRoad() override {
        collections.reset();
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        config.reset();
    }
    CollectionsPageServices collectionServices() {
        CollectionsPageServices services;
        services.items = collection;
        services.loadMaterialTypes = [] {
            CollectionMaterialTypeLoadResult loaded;
            loaded.settings.defaultKey = "book";
            loaded.settings.visibleKeys = {"book"};
            return loaded;
        };
        services.loadLibraries = [] {
            Library main;
            main.id = "L1";
            main.name = "Main";
            return std::vector<Library>{main};
        };
        services.preferenceOrganization = [] { return std::string("local-organization"); };
        services.activeLibraryId = [] { return std::string("L1"); };
        services.hasPermission = [](std::string_view) { return true; };
        // The real catalogue editor; the road corrects the ISBN in it and saves.
        services.openCatalog = [this](QWidget*, const CollectionCatalogRequest& request) -> std::optional<SessionCollectionRow> {
            editorOpened = true;
            editorEditable = request.editable;
            CatalogEditDialog dialog(catalogEditDialogOptions(request));
            dialog.show();
            dialog.updateField(QStringLiteral("basic"), QStringLiteral("isbn13"), "978-0-306-40615-7");
            QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
            EXPECT_TRUE(processEventsUntil([&] {
                QThreadPool::globalInstance()->waitForDone(5);
                return !dialog.saving();
            }));
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.errorMessage().toStdString();
            saved = dialog.savedRow().has_value();
            return dialog.savedRow();
        };
        return services;
    }
    void openPage(std::function<void(QDialog&)> runDialog) {
        DataQualityPageOptions options;
        options.repository = [this] {
            DataQualityRepositoryBackends backends;
            backends.localDatabase = [this]() -> SqliteDatabase& { return store(); };
            return std::make_shared<DataQualityRepository>(*config, std::move(backends));
        };
        options.library = [] { return std::make_shared<testing::StubLibraryService>(); };
        options.openRecord = [this](const Json& entity, bool edit) {
            ASSERT_EQ(entity["type"], "catalog");
            CollectionsPageStart start;
            start.reviewItemId = entity["id"].get<std::string>();
            start.reviewLibraryId = entity["libraryId"].get<std::string>();
            start.reviewEditable = edit;
            collections = std::make_unique<CollectionsPage>(collectionServices(), start);
            collections->show();
            ASSERT_TRUE(processEventsUntil([&] { return saved; }, 15000));
        };
        options.runDialog = std::move(runDialog);
        page = std::make_unique<DataQualityPage>(*config, std::move(options));
        page->resize(1100, 900);
        page->show();
        // The header loads the organization and its libraries once shown.
        testing::processEventsFor(300);
    }
    bool run() {
        page->runButton()->click();
        return processEventsUntil([&] { return !page->isRunning() && !page->isLoading(); }, 20000);
    }
    std::vector<std::string> rules() {
        std::vector<std::string> shown;
        for (const auto& item : page->items()) shown.push_back(item["rule"].get<std::string>());
        return shown;
    }

    testing::SupportLogRecording log;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<CollectionItemRepository> collection;
    std::unique_ptr<DataQualityPage> page;
    std::unique_ptr<CollectionsPage> collections;
    bool editorOpened = false;
    bool editorEditable = false;
    bool saved = false;
};

TEST_F(DataQualityRoad, AnInvalidIsbnCorrectedInTheEditorIsGoneOnTheNextRunWhileTheMemberConflictRemains) {
    for (const char* id : {"m1", "m2"}) {
        exec("INSERT INTO members (id, tenant_id, user_id, membership_plan_id, member_type_id, full_name, library_card_number, status, "
             "created_at, updated_at) VALUES (?, 'local-organization', ?, 'mp', 't', ?, 'C-7', 'active', 'x', 'x')",
             {std::string(id), std::string("u-") + id, std::string("Member ") + id});
        exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES (?, 'local-organization', ?, 'L1')",
             {std::string("ml-") + id, std::string(id)});
    }
    Json record = payload("Atlas", {"L1"}, copyRows(1, "AT-"));
    record["dataFields"]["basic"]["isbn13"] = "978-0-306-40615-8";
    collection->create(record);

    openPage([](QDialog& dialog) {
        auto& finding = static_cast<QualityFindingDialog&>(dialog);
        dialog.show();
        ASSERT_TRUE(processEventsUntil([&] { return !finding.isLoading(); }));
        ASSERT_EQ(finding.actionMenus().size(), 1u);
        const auto& actions = finding.actionMenus()[0]->items();
        ASSERT_EQ(actions.size(), 2u);
        ASSERT_EQ(actions[1]->label, "Edit");
        actions[1]->onSelected();
    });
    ASSERT_TRUE(run());
    const auto first = rules();
    ASSERT_NE(std::find(first.begin(), first.end(), "invalid_isbn"), first.end());
    ASSERT_NE(std::find(first.begin(), first.end(), "member_id_conflict"), first.end());

    const auto isbn = std::find_if(page->items().begin(), page->items().end(),
                                   [](const Json& item) { return item["rule"] == "invalid_isbn"; });
    const int index = static_cast<int>(isbn - page->items().begin());
    page->findingButtons().at(static_cast<size_t>(index))->click();
    ASSERT_TRUE(editorOpened);
    EXPECT_TRUE(editorEditable);
    ASSERT_TRUE(saved);
    collections.reset();

    ASSERT_TRUE(run());
    const auto second = rules();
    EXPECT_EQ(std::find(second.begin(), second.end(), "invalid_isbn"), second.end());
    EXPECT_NE(std::find(second.begin(), second.end(), "member_id_conflict"), second.end());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
