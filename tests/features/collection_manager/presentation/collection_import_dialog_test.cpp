#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/utils/background_executor.h"
#include "core/utils/zip_memory_writer.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/collection_accession_settings_repository.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/presentation/collection_import/collection_import_dialog.h"
#include "features/collection_manager/presentation/collection_import/collection_import_fix_dialog.h"
#include "features/collection_manager/presentation/collection_import/collection_import_issue_card.h"
#include "features/collection_manager/presentation/collection_import/collection_import_progress_panel.h"
#include "features/collection_manager/presentation/collections/collections_page.h"
#include "support/fake_import_files.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;

using testing::FakeImportFiles;

CollectionImportPickedFile pickedBytes(const std::string& name, const std::string& bytes) {
    CollectionImportPickedFile file;
    file.name = name;
    file.size = static_cast<long long>(bytes.size());
    file.bytes = bytes;
    return file;
}

std::string pngBytes() {
    QImage image(4, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data.toStdString();
}

void waitIdle(const CollectionImportDialog& dialog) {
    EXPECT_TRUE(processEventsUntil([&] {
        return !dialog.busy() && QThreadPool::globalInstance()->activeThreadCount() == 0;
    }));
    testing::processEventsFor(10);
}

CollectionImportPreviewRow fixRow(long long number, std::vector<CollectionImportIssue> issues, Json source = Json::object()) {
    CollectionImportPreviewRow row;
    row.rowNumber = number;
    row.title = "Dune";
    row.issues = std::move(issues);
    for (const auto& issue : row.issues) (issue.severity == "warning" ? row.warnings : row.errors).push_back(issue.message);
    row.sourceRow = std::move(source);
    return row;
}

CollectionImportIssue makeIssue(std::string code, std::string field, std::string value, std::string fixType,
                                bool warning = false) {
    CollectionImportIssue issue;
    issue.code = std::move(code);
    issue.severity = warning ? "warning" : "error";
    issue.field = std::move(field);
    issue.value = std::move(value);
    issue.message = "Message of " + issue.code;
    issue.fixType = std::move(fixType);
    issue.ignorable = warning;
    return issue;
}

Library makeLibrary(std::string id, std::string name) {
    Library library;
    library.id = std::move(id);
    library.name = std::move(name);
    return library;
}

// The page, the dialog and the real local store of library L1 ("Main").
class CollectionImportDialogTest : public testing::ItemCreationStoreTest {
protected:
    CollectionImportDialogTest() {
        CollectionRepositoryBackend backend;
        backend.mode = [] { return AppMode::Local; };
        backend.tenantId = [] { return std::optional<std::string>("local-organization"); };
        backend.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        backend.background = std::make_shared<ManualBackgroundExecutor>();
        backend.hasPermission = [](std::string_view) { return true; };
        AccessionSettingsBackend accessionBackend;
        accessionBackend.collection = backend;
        accessionBackend.organizationIds = [] { return std::vector<std::string>{"local-organization"}; };
        accessionBackend.pickOrganization = [](const std::vector<std::string>&) { return std::string("local-organization"); };
        accession = std::make_shared<CollectionAccessionSettingsRepository>(std::move(accessionBackend));
        repository = std::make_shared<CollectionItemRepository>(std::move(backend));
        files = std::make_shared<FakeImportFiles>();
    }

    ~CollectionImportDialogTest() override {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LocalizationScope::setLanguage("en");
    }

    CollectionImportDialogEnvironment environment() {
        CollectionImportDialogEnvironment result;
        result.files = files;
        result.localDataDirectory = staging.path().string();
        result.guideUrl = "https://guide.example/docs/modules/collection-manager/import-collection-items";
        result.today = [] { return std::string("2026-12-19"); };
        return result;
    }

    CollectionsPageServices services() {
        CollectionsPageServices result;
        result.items = repository;
        result.loadMaterialTypes = [] {
            CollectionMaterialTypeLoadResult loaded;
            loaded.settings.defaultKey = "book";
            loaded.settings.visibleKeys = {"book"};
            return loaded;
        };
        result.loadLibraries = [] { return std::vector<Library>{makeLibrary("L1", "Main"), makeLibrary("L2", "Branch")}; };
        result.preferenceOrganization = [] { return std::string("local-organization"); };
        result.readPreference = [](const std::string&) { return std::optional<Json>(); };
        result.writePreference = [](const std::string&, const Json&) {};
        result.activeLibraryId = [] { return std::string("L1"); };
        result.hasPermission = [](std::string_view) { return true; };
        result.accession = accession;
        return result;
    }

    static void settle(CollectionsPage& page) {
        EXPECT_TRUE(processEventsUntil([&] {
            QThreadPool::globalInstance()->waitForDone(5);
            return !page.items().loading() && !page.items().loadIndicator() &&
                   QThreadPool::globalInstance()->activeThreadCount() == 0;
        }));
        testing::processEventsFor(20);
    }

    std::string coverZip() {
        const auto path = staging.path() / "covers.zip";
        std::ofstream(path, std::ios::binary) << writeZipInMemory({{"dune.png", pngBytes()}});
        return path.string();
    }

    // A shown dialog that has read and validated `count` titles of library "Main", the rows at
    // `badIsbns` with ISBN 12345.
    std::unique_ptr<CollectionImportDialog> validatedTitles(int count, const std::set<int>& badIsbns) {
        std::string csv = "Title,ISBN,Shelf,Library\n";
        for (int i = 0; i < count; ++i) csv += "T" + std::to_string(i) + (badIsbns.contains(i) ? ",12345" : ",") + ",S1,Main\n";
        auto request = CollectionImportRequest{};
        request.materialTypes = builtInCollectionMaterialTypes();
        request.libraries = {makeLibrary("L1", "Main")};
        request.initialMaterialTypeKey = "book";
        request.globalAccessionMode = "auto";
        auto dialog = std::make_unique<CollectionImportDialog>(std::move(request), environment());
        dialog->show();
        files->picks.push_back(pickedBytes("titles.csv", csv));
        dialog->spreadsheetTile()->click();
        waitIdle(*dialog);
        dialog->validate();
        waitIdle(*dialog);
        return dialog;
    }

    std::shared_ptr<CollectionItemRepository> repository;
    std::shared_ptr<CollectionAccessionSettingsRepository> accession;
    std::shared_ptr<FakeImportFiles> files;
    testing::TemporaryDirectory staging;
};

const char* kCsv =
    "Title,Author,ISBN,Copy Count,Shelf,Library,Cover\n"
    "Dune,Frank Herbert,9780441013593,2,S1,Main,dune.png\n"
    "Emma,Jane Austen,12345,1,S2,Main,\n"
    "Ulysses,James Joyce,,1,S3,Main,\n";

}  // namespace

// A cataloguer imports a CSV of titles with copy counts and a cover ZIP, fixes the one bad ISBN,
// validates again and imports; the page shows the records and the notice. The same file again
// counts every row as a duplicate.
TEST_F(CollectionImportDialogTest, ImportRoadFixesAnIsbnImportsAndCountsASecondRunAsDuplicates) {
    accession->saveState("auto", accession->loadState().revision);
    auto pageServices = services();
    std::vector<std::string> notices;
    int openings = 0;
    pageServices.openImport = [&](QWidget* parent, CollectionImportRequest request) {
        ++openings;
        EXPECT_EQ(request.initialMaterialTypeKey, "book");
        EXPECT_EQ(request.globalAccessionMode, "auto");
        auto env = environment();
        env.presentFixDialog = [](CollectionImportFixDialog& fix) -> std::optional<std::string> {
            fix.show();
            auto cards = fix.cards();
            EXPECT_EQ(cards.size(), 1u);
            if (cards.empty()) return std::nullopt;
            EXPECT_EQ(cards[0]->issue().code, "invalid_isbn");
            EXPECT_EQ(cards[0]->editText(), "12345");
            cards[0]->setEditText("978-0-14-143951-8");
            cards[0]->button("Save fix")->click();
            EXPECT_TRUE(processEventsUntil([&] { return !fix.applying(); }));
            EXPECT_TRUE(fix.rowFixedShown());
            EXPECT_EQ(fix.subtitleText(), "0 issues found. Fixes stay inside this import.");
            return std::nullopt;
        };
        CollectionImportDialog dialog(std::move(request), env, parent);
        dialog.show();
        files->picks.push_back(pickedBytes("titles.csv", kCsv));
        CollectionImportPickedFile zip;
        zip.name = "covers.zip";
        zip.path = coverZip();
        files->picks.push_back(zip);
        dialog.spreadsheetTile()->click();
        EXPECT_TRUE(processEventsUntil([&] { return dialog.coverZipName().has_value() && !dialog.busy(); }));
        waitIdle(dialog);
        EXPECT_EQ(dialog.parsedRows().size(), 3u);
        EXPECT_EQ(*dialog.infoMessage(), "1 cover images found in covers.zip.");
        dialog.validateButton()->click();
        waitIdle(dialog);
        EXPECT_EQ(dialog.previewRows().size(), 3u);
        // The same file twice: its bad ISBN is fixed in each run.
        EXPECT_FALSE(dialog.primaryButton()->isEnabled());
        QPushButton* status = dialog.statusButton(3);
        EXPECT_NE(status, nullptr);
        if (status) status->click();
        waitIdle(dialog);
        EXPECT_FALSE(dialog.needsRevalidation());
        EXPECT_TRUE(dialog.allRowsReadyToImport()) << dialog.statusText().toStdString();
        EXPECT_TRUE(dialog.primaryButton()->isEnabled());
        dialog.primaryButton()->click();
        EXPECT_TRUE(processEventsUntil([&] { return dialog.completed() || dialog.errorMessage().has_value(); }, 60000));
        waitIdle(dialog);
        EXPECT_FALSE(dialog.errorMessage()) << *dialog.errorMessage();
        EXPECT_EQ(dialog.statusText(), "Import completed.");
        EXPECT_EQ(dialog.progressPanel()->titleText(), "Import completed");
        EXPECT_EQ(dialog.progressPanel()->headlineText(), "3/3");
        EXPECT_EQ(dialog.primaryButton()->text(), "Complete");
        dialog.primaryButton()->click();
        return dialog.result() == QDialog::Accepted;
    };
    auto page = std::make_unique<CollectionsPage>(pageServices);
    page->resize(1400, 900);
    page->show();
    settle(*page);
    ASSERT_TRUE(page->importButton()->isVisible());
    EXPECT_EQ(page->importButton()->text(), "Import");
    page->importButton()->click();
    settle(*page);
    std::vector<std::string> titles;
    for (const auto& row : page->items().rows()) titles.push_back(row.title);
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Dune", "Emma", "Ulysses"}));
    ASSERT_TRUE(page->message());
    EXPECT_EQ(page->message()->toStdString(), "3 items imported successfully.");
    EXPECT_EQ(page->messageType(), AppNotificationType::success);
    for (const auto& row : page->items().rows()) {
        if (row.title == "Dune") EXPECT_EQ(row.copies, 2);
    }

    page->importButton()->click();
    settle(*page);
    EXPECT_EQ(openings, 2);
    ASSERT_TRUE(page->message());
    EXPECT_EQ(page->message()->toStdString(), "3 duplicate items skipped.");
    EXPECT_EQ(page->messageType(), AppNotificationType::warning);
    EXPECT_EQ(page->items().rows().size(), 3u);
}

// The page strip keeps its buttons from redraw to redraw; each names and opens its own page.
TEST_F(CollectionImportDialogTest, ThePageStripFollowsTheShownPageAndTheFilter) {
    auto owned = validatedTitles(1000, {740});
    CollectionImportDialog& dialog = *owned;
    ASSERT_EQ(dialog.previewRows().size(), 1000u);
    const auto shownButtons = [&] {
        std::vector<std::string> texts;
        for (auto* button : dialog.findChildren<QPushButton*>()) {
            if (button->objectName().startsWith("collection-import-page-") && button->isVisible()) {
                texts.push_back(button->objectName().mid(23).toStdString() + ":" + button->text().toStdString());
            }
        }
        return texts;
    };
    const auto click = [&](int page) {
        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("collection-import-page-%1").arg(page));
        ASSERT_NE(button, nullptr) << page;
        button->click();
    };
    // 40 pages; row 742 (on page 30) has the one error.
    EXPECT_EQ(shownButtons().size(), 21u);
    EXPECT_EQ(shownButtons().front(), "1:1");
    click(21);
    EXPECT_EQ(dialog.currentPage().shownPage, 20);
    EXPECT_EQ(shownButtons().front(), "11:11");
    EXPECT_EQ(shownButtons()[19], "30:30 \u25CF");
    EXPECT_EQ(shownButtons().back(), "31:31");
    click(30);
    EXPECT_EQ(dialog.currentPage().shownPage, 29);
    EXPECT_EQ(shownButtons().back(), "40:40");
    // One page under the errors filter: the other buttons are hidden and named no page.
    dialog.setRowFilter("errors");
    EXPECT_EQ(shownButtons(), (std::vector<std::string>{"1:1 \u25CF"}));
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("collection-import-page-2")), nullptr);
    ASSERT_NE(dialog.statusButton(742), nullptr);
    EXPECT_EQ(dialog.statusButton(742)->property("importStatus").toString(), "error");
}

// A fix builds again only the shown rows it changed: the table then reads as one drawn afresh
// from the rows, the other cells stay as they were, and the page strip and readiness follow the
// rows. A column skip, which changes every row, does the same for the whole page.
TEST_F(CollectionImportDialogTest, AFixRedrawsTheShownRowsItChangedAsAFullRedrawWould) {
    auto owned = validatedTitles(60, {3, 40});
    CollectionImportDialog& dialog = *owned;
    ASSERT_EQ(dialog.previewRows().size(), 60u);
    QTableWidget* table = dialog.table();
    // Each cell's text (a status button's as "[text]") and whether it has the error tint.
    const auto cells = [&] {
        std::vector<std::string> texts;
        for (int r = 0; r < table->rowCount(); ++r) {
            for (int c = 0; c < table->columnCount(); ++c) {
                std::string text;
                if (auto* button = qobject_cast<QPushButton*>(table->cellWidget(r, c))) {
                    text = "[" + button->text().toStdString() + "]";
                } else if (auto* item = table->item(r, c)) {
                    text = item->text().toStdString() + (item->background().style() != Qt::NoBrush ? " (tinted)" : "");
                }
                texts.push_back(text);
            }
        }
        return texts;
    };
    const auto redrawnAfresh = [&] {
        const int page = dialog.currentPage().shownPage;
        dialog.setPage(page == 0 ? 1 : 0);
        dialog.setPage(page);
        return cells();
    };
    const auto fixAndWait = [&](long long rowNumber, CollectionImportFix fix) {
        const auto& rows = dialog.previewRows();
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.rowNumber == rowNumber; });
        ASSERT_NE(found, rows.end());
        bool finished = false;
        dialog.applyRowFix(*found, fix, {}, [&](std::optional<CollectionImportPreviewRow>) { finished = true; });
        EXPECT_TRUE(processEventsUntil([&] { return finished; }));
    };
    EXPECT_EQ(dialog.currentPage().errorPages, (std::set<int>{0, 1}));
    ASSERT_NE(dialog.statusButton(5), nullptr);
    QTableWidgetItem* keptTitle = table->item(0, 2);

    CollectionImportFix isbn;
    isbn.key = "isbn";
    isbn.columnUpdates = Json{{"isbn", "978-0-14-143951-8"}};
    fixAndWait(5, isbn);
    EXPECT_EQ(dialog.statusButton(5), nullptr);
    EXPECT_EQ(table->item(3, 1)->text().toStdString(), "Ready");
    EXPECT_EQ(table->item(3, 3)->text().toStdString(), dialog.previewRows()[3].isbn);
    EXPECT_EQ(table->item(0, 2), keptTitle);
    EXPECT_EQ(dialog.currentPage().errorPages, (std::set<int>{1}));
    EXPECT_FALSE(dialog.allRowsReadyToImport());
    const auto afterFix = cells();
    EXPECT_EQ(afterFix, redrawnAfresh());

    // A fix of a row on another page leaves the shown one as it is.
    keptTitle = table->item(0, 2);
    CollectionImportFix bad;
    bad.key = "isbn";
    bad.columnUpdates = Json{{"isbn", "99999"}};
    fixAndWait(7, bad);
    EXPECT_EQ(table->item(0, 2), keptTitle);
    ASSERT_NE(dialog.statusButton(7), nullptr);
    EXPECT_EQ(cells(), redrawnAfresh());

    CollectionImportFix skip;
    skip.key = "isbn";
    skip.applyColumn = true;
    skip.columnUpdates = Json{{"isbn", ""}};
    fixAndWait(7, skip);
    EXPECT_EQ(dialog.statusButton(7), nullptr);
    EXPECT_TRUE(dialog.currentPage().errorPages.empty());
    EXPECT_TRUE(dialog.allRowsReadyToImport());
    EXPECT_EQ(cells(), redrawnAfresh());
    dialog.setRowFilter("errors");
    EXPECT_EQ(dialog.currentPage().filteredRows, 0u);
}

TEST_F(CollectionImportDialogTest, TheImportActionNeedsTheImportPermission) {
    auto pageServices = services();
    pageServices.openImport = [](QWidget*, CollectionImportRequest) { return false; };
    pageServices.hasPermission = [](std::string_view key) { return key != "collections.import"; };
    CollectionsPage page(pageServices);
    page.show();
    settle(page);
    EXPECT_FALSE(page.importButton()->isVisible());
}

TEST_F(CollectionImportDialogTest, FileStepsReportWhatHappenedInTheFooter) {
    CollectionImportRequest request;
    request.materialTypes = builtInCollectionMaterialTypes();
    request.libraries = {makeLibrary("L1", "Main")};
    request.initialMaterialTypeKey = "missing";
    request.globalAccessionMode = "auto";
    request.repository = repository;
    CollectionImportDialog dialog(request, environment());
    dialog.show();
    // An initial key that is not offered selects the first type.
    EXPECT_EQ(dialog.materialTypeKey(), request.materialTypes.front().key);
    EXPECT_EQ(dialog.statusText(), "");
    EXPECT_FALSE(dialog.validateButton()->isEnabled());
    // An empty file keeps nothing and says so.
    files->picks.push_back(pickedBytes("empty.csv", ""));
    dialog.pickSpreadsheet();
    EXPECT_EQ(dialog.statusText(), "Unable to read import file.");
    EXPECT_FALSE(dialog.spreadsheetName());
    // An unreadable file is still chosen; validation reports it.
    files->picks.push_back(pickedBytes("broken.xlsx", "not a workbook"));
    dialog.pickSpreadsheet();
    waitIdle(dialog);
    EXPECT_EQ(dialog.statusText(), "Import file selected. Validate it before importing.");
    dialog.validate();
    waitIdle(dialog);
    EXPECT_EQ(dialog.statusText().left(32), "Unable to validate import file: ");
    // A cancelled cover prompt after reading tells that the ZIP was skipped.
    files->picks.push_back(pickedBytes("titles.csv", kCsv));
    files->picks.push_back(std::nullopt);
    dialog.pickSpreadsheet();
    waitIdle(dialog);
    EXPECT_EQ(dialog.statusText(),
              "Cover images ZIP skipped. You can add it before validation if the file references images.");
    EXPECT_EQ(files->pickedExtensions.back(), std::vector<std::string>{"zip"});
    dialog.validate();
    waitIdle(dialog);
    EXPECT_EQ(dialog.statusText(), "3 rows checked, 2 ready to import.");
    EXPECT_TRUE(dialog.pageBarText()->text().contains(QStringLiteral("1 page with errors")));
    // The guide opens at its path; a refusal is shown briefly.
    dialog.openImportGuide();
    EXPECT_EQ(files->openedUrls.back(), "https://guide.example/docs/modules/collection-manager/import-collection-items");
    // The issues file: every row with issues, formula starts guarded.
    const auto issuesPath = staging.path() / "issues.csv";
    files->savePath = issuesPath.string();
    dialog.exportIssues();
    EXPECT_EQ(files->proposedNames.back(), "collection-import-issues-2026-12-19.csv");
    std::ifstream in(issuesPath, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written.rfind("Row,Title,ISBN,Cover,Digital File,Issues\r\n", 0), 0u) << written;
    EXPECT_NE(written.find("\r\n3,Emma,12345,"), std::string::npos) << written;
    dialog.downloadTemplate();
    EXPECT_EQ(files->proposedNames.back(), "collection-import-" + dialog.materialTypeKey() + "-template.csv");
}

TEST_F(CollectionImportDialogTest, TheFixDialogShowsTheRowAndAppliesFixes) {
    CollectionImportFixDialogOptions options;
    options.libraries = {makeLibrary("L1", "Main Library"), makeLibrary("L2", "Branch Two"), makeLibrary("L3", "Annex")};
    options.row = fixRow(4, {makeIssue("library_unmatched", "Library", "main library; branch two", "library")},
                         Json{{"Library", "main library; branch two"}});
    std::vector<CollectionImportFix> applied;
    options.onApplyFix = [&](const CollectionImportPreviewRow& row, const CollectionImportFix& fix,
                             std::function<void(const CollectionImportProgress&)> onProgress,
                             std::function<void(std::optional<CollectionImportPreviewRow>)> done) {
        applied.push_back(fix);
        CollectionImportPreviewRow fixed = row;
        fixed.issues.clear();
        fixed.errors.clear();
        if (onProgress) onProgress(CollectionImportProgress::start(12, "fixing"));
        QTimer::singleShot(20, [done, fixed] { done(fixed); });
    };
    CollectionImportFixDialog dialog(options);
    dialog.show();
    EXPECT_EQ(dialog.subtitleText(), "1 issue found. Fixes stay inside this import.");
    auto* card = dialog.cards().at(0);
    const auto chips = card->chips();
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_TRUE(chips[0]->isChecked());
    EXPECT_TRUE(chips[1]->isChecked());
    EXPECT_FALSE(chips[2]->isChecked());
    chips[1]->click();
    EXPECT_EQ(card->editText(), "main library");
    chips[0]->click();
    EXPECT_EQ(card->editText(), "");
    EXPECT_FALSE(card->button("Save libraries")->isEnabled());
    EXPECT_FALSE(card->button("Fix similar rows")->isEnabled());
    chips[2]->click();
    EXPECT_EQ(card->editText(), "Annex");
    card->button("Fix similar rows")->click();
    EXPECT_TRUE(dialog.applying());
    EXPECT_EQ(dialog.noticeText(), "Fixing similar rows: 0/0");
    EXPECT_FALSE(dialog.nextButton()->isEnabled());
    EXPECT_TRUE(processEventsUntil([&] { return !dialog.applying(); }));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_TRUE(applied[0].applySimilar);
    EXPECT_EQ(applied[0].key, std::optional<std::string>("Library"));
    EXPECT_EQ(applied[0].issueCode, std::optional<std::string>("library_unmatched"));
    EXPECT_EQ(applied[0].columnUpdates, (Json{{"Library", "Annex"}}));
    EXPECT_TRUE(dialog.rowFixedShown());
    EXPECT_TRUE(dialog.cards().empty());
    EXPECT_EQ(dialog.subtitleText(), "0 issues found. Fixes stay inside this import.");
    // The group progress stays 900 ms after the fix.
    EXPECT_TRUE(dialog.fixProgress().has_value());
    EXPECT_TRUE(processEventsUntil([&] { return !dialog.fixProgress().has_value(); }, 3000));
}

TEST_F(CollectionImportDialogTest, CoverCardsOfferTenNamesAndDigitalCardsWithoutSupportATextField) {
    CollectionImportFixDialogOptions options;
    for (int i = 1; i <= 14; ++i) options.coverImageNames.push_back("cover-" + std::to_string(i) + ".png");
    options.row = fixRow(2, {makeIssue("cover_file_missing", "Cover", "x.png", "cover", true),
                             makeIssue("digital_zip_missing", "Digital File", "a.pdf", "digital", true)});
    std::vector<CollectionImportFix> applied;
    options.onApplyFix = [&](const CollectionImportPreviewRow& row, const CollectionImportFix& fix,
                             std::function<void(const CollectionImportProgress&)>,
                             std::function<void(std::optional<CollectionImportPreviewRow>)> done) {
        applied.push_back(fix);
        done(row);
    };
    CollectionImportFixDialog dialog(options);
    dialog.show();
    EXPECT_EQ(dialog.subtitleText(), "2 issues found. Fixes stay inside this import.");
    auto cards = dialog.cards();
    ASSERT_EQ(cards.size(), 2u);
    ASSERT_EQ(cards[0]->fileButtons().size(), 10u);
    EXPECT_EQ(cards[0]->fileButtons().back()->text(), "cover-10.png");
    EXPECT_NE(cards[0]->button("Ignore all image warnings"), nullptr);
    EXPECT_TRUE(cards[1]->fileButtons().empty());
    EXPECT_EQ(cards[1]->field()->placeholderText(), "Correct value");
    // Pressing a name applies it at once.
    cards[0]->fileButtons()[2]->click();
    EXPECT_TRUE(processEventsUntil([&] { return applied.size() == 1 && !dialog.applying(); }));
    EXPECT_EQ(applied[0].columnUpdates, (Json{{"Cover", "cover-3.png"}}));
    EXPECT_FALSE(applied[0].touchesSeveralRows());
    dialog.cards()[0]->button("Ignore all image warnings")->click();
    EXPECT_TRUE(processEventsUntil([&] { return applied.size() == 2 && !dialog.applying(); }));
    EXPECT_TRUE(applied[1].ignoreAllImageWarnings);
    EXPECT_EQ(applied[1].fixType, std::optional<std::string>("cover"));
    EXPECT_EQ(applied[1].columnUpdates, (Json{{"Cover", ""}}));
}

TEST_F(CollectionImportDialogTest, IssueNavigationWrapsAroundAndStopsWithOneIssueRow) {
    CollectionImportRequest request;
    request.materialTypes = builtInCollectionMaterialTypes();
    request.libraries = {makeLibrary("L1", "Main")};
    request.initialMaterialTypeKey = "book";
    request.globalAccessionMode = "auto";
    auto env = environment();
    std::vector<long long> visited;
    std::deque<std::optional<std::string>> answers{"next", "next", "next", std::nullopt};
    env.presentFixDialog = [&](CollectionImportFixDialog& fix) -> std::optional<std::string> {
        visited.push_back(fix.currentRow().rowNumber);
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    };
    CollectionImportDialog dialog(request, env);
    dialog.show();
    files->picks.push_back(pickedBytes("titles.csv",
                                       "Title,ISBN,Shelf\nA,1,S\nB,9780441013593,S\nC,2,S\nD,9780441013593,S\n"));
    dialog.pickSpreadsheet();
    waitIdle(dialog);
    dialog.validate();
    waitIdle(dialog);
    dialog.showRowIssues(4);
    EXPECT_EQ(visited, (std::vector<long long>{4, 2, 4, 2}));
    visited.clear();
    answers = {"previous", std::nullopt};
    // Row 3 (B) has no issue: nothing opens.
    dialog.showRowIssues(3);
    EXPECT_TRUE(visited.empty());
    dialog.showRowIssues(2);
    EXPECT_EQ(visited, (std::vector<long long>{2, 4}));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
