#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/widgets/app_notification_message.h"
#include "features/collection_manager/data/collection_accession_settings_repository.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "features/collection_manager/data/marc_import_repository.h"
#include "features/collection_manager/presentation/collections/collections_page.h"
#include "features/collection_manager/presentation/marc_import/marc_import_dialog.h"
#include "support/collection_repository_backends.h"
#include "support/marc_record_writer.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;

// 29 MARC-8 records titled "Café <n>" (the accent a combining mark before its letter) and one
// without a title field, which is staged with an error.
std::string marc8FileOfThirty() {
    std::string file;
    for (int i = 1; i <= 29; ++i) {
        file += testing::marcBookRecord("c" + std::to_string(i), "Caf\xE2" "e " + std::to_string(i));
        if (i == 15) file += testing::marcIsoRecord({{"001", "untitled"}, {"500", testing::marcDataField("  ", {{'a', "No title"}})}});
    }
    return file;
}

// The collections page over the real local store, its "MARC21 import" driving the real dialog.
class MarcImportPageTest : public testing::ItemCreationStoreTest {
protected:
    MarcImportPageTest()
        : backend(testing::localCollectionBackend([this]() -> SqliteDatabase& { return store(); },
                                                  [this](std::string_view key) {
                                                      return allowed || key != "collections.import";
                                                  })) {
        std::ofstream(file, std::ios::binary) << marc8FileOfThirty();
    }

    ~MarcImportPageTest() override {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CollectionsPageServices services() {
        CollectionsPageServices result;
        result.items = std::make_shared<CollectionItemRepository>(backend);
        AccessionSettingsBackend accessionBackend;
        accessionBackend.collection = backend;
        accessionBackend.organizationIds = [] { return std::vector<std::string>{"local-organization"}; };
        accessionBackend.pickOrganization = [](const std::vector<std::string>&) { return std::string("local-organization"); };
        result.accession = std::make_shared<CollectionAccessionSettingsRepository>(std::move(accessionBackend));
        result.loadMaterialTypes = [this] {
            ++materialTypeLoads;
            CollectionMaterialTypeLoadResult loaded;
            loaded.settings.defaultKey = "book";
            loaded.settings.visibleKeys = {"book"};
            return loaded;
        };
        result.loadLibraries = [this] {
            ++libraryLoads;
            Library main;
            main.id = "L1";
            main.name = "Main";
            return std::vector<Library>{main};
        };
        result.preferenceOrganization = [] { return std::string("local-organization"); };
        result.activeLibraryId = [] { return std::string("L1"); };
        result.hasPermission = backend.hasPermission;
        result.openMarcImport = [this](QWidget* parent, const std::vector<CollectionMaterialTypePreset>& types,
                                       const std::vector<Library>& libraries) {
            ++dialogsOpened;
            offeredLibraries = libraries.size();
            MarcImportDialogServices dialogServices;
            dialogServices.repository = std::make_shared<MarcImportRepository>(backend);
            dialogServices.chooseFile = [this](QWidget*) -> std::optional<std::string> { return file.string(); };
            MarcImportDialog dialog(std::move(dialogServices), types, libraries, parent);
            dialog.show();
            drive(dialog);
            return dialog.anyImported();
        };
        return result;
    }

    std::unique_ptr<CollectionsPage> openPage() {
        auto page = std::make_unique<CollectionsPage>(services());
        page->resize(1400, 900);
        page->show();
        settle(*page);
        return page;
    }

    static void settle(CollectionsPage& page) {
        EXPECT_TRUE(processEventsUntil([&] {
            QThreadPool::globalInstance()->waitForDone(5);
            return !page.items().loading() && !page.items().loadIndicator() && !page.refreshing() &&
                   QThreadPool::globalInstance()->activeThreadCount() == 0;
        }, 10000));
        testing::processEventsFor(20);
    }

    static void settleDialog(MarcImportDialog& dialog) {
        EXPECT_TRUE(processEventsUntil([&] {
            return !dialog.busy() && !dialog.loadingPage() && QThreadPool::globalInstance()->activeThreadCount() == 0;
        }, 30000));
    }

    // What the librarian does in the dialog: the file, "Book", "Main", prepare, review, import, close.
    std::function<void(MarcImportDialog&)> drive = [this](MarcImportDialog& dialog) {
        dialog.fileButton()->click();
        dialog.chooseMaterialType("book");
        dialog.chooseLibrary("L1");
        dialog.prepareButton()->click();
        settleDialog(dialog);
        staged.push_back(dialog.total());
        dialog.reviewCheck()->setChecked(true);
        dialog.importButton()->click();
        settleDialog(dialog);
        summaries.push_back(dialog.summary());
        dialog.closeButton()->click();
    };

    CollectionRepositoryBackend backend;
    bool allowed = true;
    testing::TemporaryDirectory folder;
    std::filesystem::path file = folder.path() / "catalogue.mrc";
    int materialTypeLoads = 0;
    int libraryLoads = 0;
    int dialogsOpened = 0;
    std::size_t offeredLibraries = 0;
    std::vector<long long> staged;
    std::vector<Json> summaries;
};

}  // namespace

TEST_F(MarcImportPageTest, ImportingAMarc8FileListsItsRecordsWithTheirAccentsAndASecondImportFindsThemAll) {
    auto page = openPage();
    ASSERT_TRUE(page->marcImportButton()->isVisible());
    EXPECT_EQ(page->marcImportButton()->text(), "MARC21 import");
    const int loadsBefore = materialTypeLoads;
    page->marcImportButton()->click();
    settle(*page);
    ASSERT_EQ(dialogsOpened, 1);
    EXPECT_EQ(staged, std::vector<long long>{30});
    EXPECT_EQ(summaries[0]["imported"], 29);
    EXPECT_EQ(summaries[0]["failed"], 1);
    // Records were imported: the page refreshed and lists them, accents composed.
    EXPECT_GT(materialTypeLoads, loadsBefore);
    EXPECT_EQ(page->totalLabel()->text(), "29");
    ASSERT_FALSE(page->items().rows().empty());
    for (const auto& row : page->items().rows()) EXPECT_EQ(row.title.rfind("Caf\xC3\xA9 ", 0), 0u) << row.title;

    // The accent typed in the search box finds the imported record.
    page->searchBox()->setText(QString::fromUtf8("Caf\xC3\xA9 29"));
    QTest::keyClick(page->searchBox(), Qt::Key_Return);
    settle(*page);
    ASSERT_EQ(page->items().rows().size(), 1u);
    EXPECT_EQ(page->items().rows()[0].title, "Caf\xC3\xA9 29");
    page->clearSearch();
    settle(*page);

    // The same file again: nothing new, every record a duplicate.
    const int loadsAfterFirst = materialTypeLoads;
    page->marcImportButton()->click();
    settle(*page);
    ASSERT_EQ(dialogsOpened, 2);
    EXPECT_EQ(summaries[1]["duplicates"], 29);
    EXPECT_EQ(summaries[1]["imported"], 0);
    EXPECT_EQ(materialTypeLoads, loadsAfterFirst);  // nothing imported, no refresh
    EXPECT_EQ(page->totalLabel()->text(), "29");
}

TEST_F(MarcImportPageTest, WithoutTheImportPermissionThePageRefusesAndWithoutLibrariesItLoadsThemFirst) {
    allowed = false;
    auto page = openPage();
    page->marcImportButton()->click();
    settle(*page);
    EXPECT_EQ(dialogsOpened, 0);
    ASSERT_TRUE(page->message().has_value());
    EXPECT_EQ(*page->message(), "You do not have permission to import catalog records.");
    EXPECT_EQ(page->messageType(), AppNotificationType::error);

    allowed = true;
    drive = [](MarcImportDialog& dialog) { dialog.closeButton()->click(); };
    auto services = this->services();
    bool empty = true;
    services.loadLibraries = [&, original = services.loadLibraries] {
        if (empty) ++libraryLoads;
        return empty ? std::vector<Library>{} : original();
    };
    CollectionsPage second(services);
    second.show();
    settle(second);
    empty = false;
    const int loads = libraryLoads;
    second.marcImportButton()->click();
    settle(second);
    EXPECT_EQ(libraryLoads, loads + 1);
    EXPECT_EQ(dialogsOpened, 1);
    EXPECT_EQ(offeredLibraries, 1u);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
