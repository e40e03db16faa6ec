#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/widgets/app_select_field.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/marc_import_repository.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/presentation/collections/collections_page.h"
#include "features/collection_manager/presentation/marc_import/marc_details_dialog.h"
#include "features/collection_manager/presentation/marc_import/marc_import_dialog.h"
#include "support/collection_repository_backends.h"
#include "support/fake_cloud_api.h"
#include "support/marc_record_writer.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpRequest;
using testing::FakeHttpResponse;
using testing::processEventsUntil;

// "Café <n>" in MARC-8 (the acute accent as a combining mark before its letter).
std::string marc8Books(int count) {
    std::string file;
    for (int i = 1; i <= count; ++i) file += testing::marcBookRecord("c" + std::to_string(i), "Caf\xE2" "e " + std::to_string(i));
    return file;
}

std::string untitledRecord() {
    return testing::marcIsoRecord({{"001", "untitled"}, {"100", testing::marcDataField("1 ", {{'a', "Nobody"}})}});
}

std::vector<CollectionMaterialTypePreset> bookType() {
    CollectionMaterialTypePreset book;
    book.key = "book";
    book.name = "Book";
    return {book};
}

std::vector<Library> mainLibrary() {
    Library main;
    main.id = "L1";
    main.name = "Main";
    return {main};
}

void settleDialog(MarcImportDialog& dialog) {
    EXPECT_TRUE(processEventsUntil([&] {
        return !dialog.busy() && !dialog.loadingPage() && QThreadPool::globalInstance()->activeThreadCount() == 0;
    }, 20000));
    testing::processEventsFor(10);
}

// Picks the file, the type and the library, and prepares the preview.
void prepareFile(MarcImportDialog& dialog) {
    dialog.fileButton()->click();
    dialog.chooseMaterialType("book");
    dialog.chooseLibrary("L1");
    EXPECT_TRUE(dialog.prepareButton()->isEnabled());
    dialog.prepareButton()->click();
    settleDialog(dialog);
}

void importAll(MarcImportDialog& dialog) {
    dialog.reviewCheck()->setChecked(true);
    ASSERT_TRUE(dialog.importButton()->isEnabled());
    dialog.importButton()->click();
    settleDialog(dialog);
}

// The dialog over the real local store (library L1), with a MARC file in a temporary folder.
class MarcImportDialogTest : public testing::ItemCreationStoreTest {
protected:
    MarcImportDialogTest() {
        repository = std::make_shared<MarcImportRepository>(testing::localCollectionBackend(
            [this]() -> SqliteDatabase& { return store(); },
            [this](std::string_view key) { return allowed && key == "collections.import"; }));
    }

    ~MarcImportDialogTest() override {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    MarcImportDialogServices dialogServices() {
        MarcImportDialogServices services;
        services.repository = repository;
        services.chooseFile = [this](QWidget*) -> std::optional<std::string> { return file.string(); };
        services.chooseReportPath = [this](QWidget*, const std::string& name) -> std::optional<std::string> {
            suggestedReport = name;
            return (folder.path() / name).string();
        };
        services.showDetails = [this](QWidget*, const Json& dataFields, const Json& record) {
            shownDetails = Json{{"dataFields", dataFields}, {"record", record}};
        };
        return services;
    }

    std::unique_ptr<MarcImportDialog> openDialog(std::vector<Library> libraries = mainLibrary()) {
        auto dialog = std::make_unique<MarcImportDialog>(dialogServices(), bookType(), std::move(libraries));
        dialog->show();
        return dialog;
    }

    void writeMarc(const std::string& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    bool allowed = true;
    std::shared_ptr<MarcImportRepository> repository;
    testing::TemporaryDirectory folder;
    std::filesystem::path file = folder.path() / "records.mrc";
    std::string suggestedReport;
    Json shownDetails;
};

}  // namespace

TEST_F(MarcImportDialogTest, ChoosingNeedsAFileATypeAndALibraryAndWithoutLibrariesNothingCanBePrepared) {
    writeMarc(marc8Books(2));
    auto dialog = openDialog({});
    EXPECT_EQ(dialog->windowTitle(), "MARC21 import");
    EXPECT_FALSE(dialog->prepareButton()->isEnabled());
    EXPECT_FALSE(dialog->importButton()->isVisible());
    EXPECT_FALSE(dialog->reportButton()->isVisible());
    dialog->fileButton()->click();
    settleDialog(*dialog);
    dialog->chooseMaterialType("book");
    EXPECT_FALSE(dialog->libraryField()->hasSelection());
    EXPECT_FALSE(dialog->prepareButton()->isEnabled());
    dialog->prepare();
    EXPECT_TRUE(dialog->jobId().empty());
}

TEST_F(MarcImportDialogTest, APreviewOfTwentyFiveRecordsHasOnePageAndTwentySixHaveTwo) {
    writeMarc(marc8Books(25));
    auto dialog = openDialog();
    prepareFile(*dialog);
    ASSERT_FALSE(dialog->jobId().empty());
    EXPECT_EQ(dialog->total(), 25);
    EXPECT_EQ(dialog->pageLabel()->text(), "Page 1 of 1");
    EXPECT_FALSE(dialog->nextButton()->isEnabled());
    EXPECT_FALSE(dialog->previousButton()->isEnabled());
    EXPECT_EQ(dialog->recordCards().size(), 25u);
    // The selections are locked once a job is staged; the import waits for the review.
    EXPECT_FALSE(dialog->materialTypeField()->isEnabled());
    EXPECT_FALSE(dialog->prepareButton()->isVisible());
    EXPECT_FALSE(dialog->importButton()->isEnabled());
    EXPECT_EQ(dialog->countersLabel()->text(), "Records: 25");

    // Another file gives up the staged job and goes back to choosing.
    const std::string first = dialog->jobId();
    writeMarc(marc8Books(26));
    dialog->fileButton()->click();
    settleDialog(*dialog);
    EXPECT_TRUE(dialog->jobId().empty());
    EXPECT_EQ(row("SELECT status FROM collection_import_jobs WHERE id = ?", {first})->at("status"), "cancelled");
    dialog->prepareButton()->click();
    settleDialog(*dialog);
    EXPECT_EQ(dialog->pageLabel()->text(), "Page 1 of 2");
    ASSERT_TRUE(dialog->nextButton()->isEnabled());
    dialog->nextButton()->click();
    settleDialog(*dialog);
    EXPECT_EQ(dialog->offset(), 25);
    EXPECT_EQ(dialog->pageLabel()->text(), "Page 2 of 2");
    ASSERT_EQ(dialog->recordCards().size(), 1u);
    EXPECT_EQ(dialog->recordCards()[0]->findChild<QLabel*>("marc-import-record-title")->text(),
              QString::fromUtf8("26. Caf\xC3\xA9 26"));
    EXPECT_FALSE(dialog->nextButton()->isEnabled());
}

TEST_F(MarcImportDialogTest, RecordCardsShowIssuesAndDetailsAndTheReportIsWritten) {
    writeMarc(marc8Books(1) + untitledRecord());
    auto dialog = openDialog();
    prepareFile(*dialog);
    const auto cards = dialog->recordCards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[1]->findChild<QLabel*>("marc-import-record-title")->text(), "2. Untitled record");
    EXPECT_EQ(cards[1]->findChild<QLabel*>("marc-import-record-status")->text(), "Failed");
    EXPECT_EQ(cards[1]->findChild<QLabel*>("marc-import-record-error")->text(),
              QString::fromUtf8("\u2022 The record has no usable title. Correct field 245 before importing."));
    EXPECT_EQ(cards[0]->findChild<QLabel*>("marc-import-record-status")->text(), "Ready for import");

    cards[0]->findChild<QPushButton*>("marc-import-details-button")->click();
    settleDialog(*dialog);
    EXPECT_EQ(shownDetails["dataFields"]["basic"]["title"], "Caf\xC3\xA9 1");
    EXPECT_EQ(shownDetails["record"]["fields"][0]["value"], "c1");
    EXPECT_EQ(dialog->status(), "");

    dialog->reportButton()->click();
    settleDialog(*dialog);
    EXPECT_EQ(suggestedReport, "marc-import-report.csv");
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "marc-import-report.csv"));
    EXPECT_TRUE(dialog->errorText().isEmpty());

    // Once the import runs, a card it has not reached yet waits; a failed one stays failed.
    dialog->setConfirmed(true);
    dialog->startImport();
    const auto running = dialog->recordCards();
    ASSERT_EQ(running.size(), 2u);
    EXPECT_EQ(running[0]->findChild<QLabel*>("marc-import-record-status")->text(), "Waiting to import");
    EXPECT_EQ(running[1]->findChild<QLabel*>("marc-import-record-status")->text(), "Failed");
    settleDialog(*dialog);

    // The details dialog shows the mapped fields and the record as JSON, left to right.
    MarcDetailsDialog details(Json{{"basic", {{"title", "Dune"}}}}, Json{{"leader", "x"}});
    EXPECT_EQ(details.jsonView()->layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(details.jsonView()->toPlainText().startsWith("{\n  \"dataFields\": {\n    \"basic\""));
}

TEST_F(MarcImportDialogTest, AStopWhilePreparingLeavesNoJobStaged) {
    writeMarc(marc8Books(200));
    auto dialog = openDialog();
    dialog->fileButton()->click();
    dialog->chooseMaterialType("book");
    dialog->chooseLibrary("L1");
    dialog->prepare();
    ASSERT_TRUE(dialog->stopButton()->isVisible());
    dialog->stopButton()->click();
    EXPECT_EQ(dialog->phaseLabel()->text(), QString::fromUtf8("Stopping\u2026"));
    EXPECT_FALSE(dialog->stopButton()->isEnabled());
    EXPECT_FALSE(dialog->closeButton()->isEnabled());
    settleDialog(*dialog);
    EXPECT_EQ(dialog->status(), "cancelled");
    EXPECT_EQ(dialog->phaseLabel()->text(), "Import stopped. Records already imported remain available.");
    EXPECT_TRUE(dialog->jobId().empty());
    EXPECT_TRUE(dialog->errorText().isEmpty());
    EXPECT_TRUE(dialog->materialTypeField()->isEnabled());
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM collection_import_jobs WHERE status <> 'cancelled'"), 0);
}

TEST_F(MarcImportDialogTest, AStopDuringTheImportCancelsTheJobAndOffersNoResume) {
    writeMarc(marc8Books(60));
    auto dialog = openDialog();
    prepareFile(*dialog);
    dialog->reviewCheck()->setChecked(true);
    dialog->importButton()->click();
    ASSERT_TRUE(dialog->stopButton()->isVisible());
    dialog->requestStop();
    EXPECT_EQ(dialog->phaseLabel()->text(), QString::fromUtf8("Stopping\u2026"));
    settleDialog(*dialog);
    EXPECT_TRUE(dialog->done());
    EXPECT_EQ(dialog->status(), "cancelled");
    EXPECT_FALSE(dialog->importButton()->isVisible());
    EXPECT_FALSE(dialog->reviewCheck()->isVisible());
    EXPECT_TRUE(dialog->fileButton()->isEnabled());
    EXPECT_EQ(row("SELECT status FROM collection_import_jobs WHERE id = ?", {dialog->jobId()})->at("status"),
              "cancelled");
    EXPECT_FALSE(dialog->anyImported());
}

TEST_F(MarcImportDialogTest, AFileWhoseOnlyRecordIsCutOffNamesWhereItEnds) {
    const std::string record = marc8Books(1);
    const std::size_t kept = record.size() - 10;
    writeMarc(record.substr(0, kept));
    auto dialog = openDialog();
    prepareFile(*dialog);
    EXPECT_TRUE(dialog->done());
    EXPECT_EQ(dialog->errorText().toStdString(),
              "The last record is cut off: the file ends at byte " + std::to_string(kept) + ".");
}

TEST_F(MarcImportDialogTest, AFatalFileStaysBrowsableWithoutImport) {
    writeMarc("");
    auto dialog = openDialog();
    prepareFile(*dialog);
    EXPECT_TRUE(dialog->done());
    EXPECT_EQ(dialog->status(), "failed");
    EXPECT_EQ(dialog->phaseLabel()->text(), "Import stopped with an error.");
    EXPECT_EQ(dialog->errorText(), "Could not prepare the file. Check the file and your import access, then retry.");
    EXPECT_FALSE(dialog->importButton()->isVisible());
    EXPECT_TRUE(dialog->reportButton()->isVisible());
    EXPECT_EQ(dialog->recordCards().size(), 1u);
}

namespace {

// The dialog over the cloud service of a fake server, for answers the local store never gives.
class CloudMarcImportDialogTest : public ::testing::Test {
protected:
    CloudMarcImportDialogTest() {
        cloud.signIn();
        repository = std::make_shared<MarcImportRepository>(testing::cloudCollectionBackend(cloud, folder.path(), "org-1"));
        std::ofstream(folder.path() / "records.mrc") << "x";
    }
    ~CloudMarcImportDialogTest() override { QThreadPool::globalInstance()->waitForDone(); }

    std::unique_ptr<MarcImportDialog> openDialog() {
        MarcImportDialogServices services;
        services.repository = repository;
        services.chooseFile = [this](QWidget*) -> std::optional<std::string> {
            return (folder.path() / "records.mrc").string();
        };
        auto dialog = std::make_unique<MarcImportDialog>(std::move(services), bookType(), mainLibrary());
        dialog->show();
        return dialog;
    }

    void stagedJobOf(int total) {
        cloud.server.on("POST", "/collection/items/marc-import-jobs",
                        FakeHttpResponse::json(200, R"({"job":{"id":"j1","phase":"uploaded"},"summary":{}})"));
        Json items = Json::array();
        for (int i = 1; i <= std::min(total, 25); ++i) items.push_back(Json{{"rowNumber", i}, {"title", "T"}, {"status", "pending"}});
        cloud.server.on("GET", "/collection/items/import-jobs/j1/rows",
                        FakeHttpResponse::json(200, Json{{"items", items}, {"total", total}, {"offset", 0}}.dump()));
    }

    FakeCloudApi cloud;
    testing::TemporaryDirectory folder;
    std::shared_ptr<MarcImportRepository> repository;
};

}  // namespace

TEST_F(CloudMarcImportDialogTest, AJobWithoutRecordsCannotBeImported) {
    stagedJobOf(0);
    auto dialog = openDialog();
    prepareFile(*dialog);
    EXPECT_EQ(dialog->jobId(), "j1");
    EXPECT_EQ(dialog->pageLabel()->text(), "Page 1 of 1");
    EXPECT_TRUE(dialog->findChild<QLabel*>("marc-import-no-records")->isVisible());
    dialog->reviewCheck()->setChecked(true);
    EXPECT_FALSE(dialog->importButton()->isEnabled());
}

TEST_F(CloudMarcImportDialogTest, AnInterruptedImportIsResumedOnTheSameJob) {
    stagedJobOf(3);
    int processCalls = 0;
    cloud.server.on("POST", "/collection/items/import-jobs/j1/start", FakeHttpResponse::json(200, "{}"));
    cloud.server.on("POST", "/collection/items/import-jobs/j1/process", [&](const FakeHttpRequest&) {
        if (++processCalls == 1) return FakeHttpResponse::json(503, R"({"message":"Service unavailable"})");
        return FakeHttpResponse::json(
            200, R"({"job":{"status":"completed"},"summary":{"imported":3,"duplicates":0,"failed":0,"processed":3},
                     "hasMore":false})");
    });
    auto dialog = openDialog();
    prepareFile(*dialog);
    importAll(*dialog);
    EXPECT_EQ(dialog->errorText(),
              "Import was interrupted. Resume to continue the same job without starting another import.");
    EXPECT_FALSE(dialog->done());
    EXPECT_EQ(dialog->importButton()->text(), "Resume import");
    EXPECT_FALSE(dialog->fileButton()->isEnabled());
    dialog->importButton()->click();
    settleDialog(*dialog);
    EXPECT_TRUE(dialog->done());
    EXPECT_EQ(dialog->status(), "completed");
    EXPECT_EQ(dialog->phaseLabel()->text(), "Import completed.");
    EXPECT_TRUE(dialog->anyImported());
    EXPECT_EQ(dialog->countersLabel()->text(), "Records: 3   Imported: 3   Duplicates: 0   Failed: 0   Processed 3 of 3");
    int starts = 0;
    for (const auto& request : cloud.server.requests()) starts += request.path == "/collection/items/import-jobs/j1/start";
    EXPECT_EQ(starts, 2);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
