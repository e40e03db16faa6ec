#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/database/sqlite/modules/library_locations/location_store_seed.h"
#include "features/library_locations/presentation/library_locations_page.h"
#include "features/library_locations/presentation/location_dialogs.h"
#include "core/widgets/collection_view_toggle.h"
#include "core/widgets/hover_image_preview.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/table_action_menu.h"
#include "features/library_locations/presentation/location_cards.h"
#include "features/library_locations/presentation/location_picture.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::LocationStoreTest;
using testing::processEventsUntil;
using Json = nlohmann::ordered_json;

// A small PNG as a data URL: a picture the page reads without any file or network.
std::string pictureDataUrl() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(0x0F, 0x76, 0x6E));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "data:image/png;base64," + bytes.toBase64().toStdString();
}

std::vector<QString> menuLabels(const TableActionMenu* menu) {
    std::vector<QString> labels;
    for (const auto& item : menu->items()) {
        if (item) labels.push_back(item->label + (item->enabled ? QString() : QStringLiteral(" (off)")));
    }
    return labels;
}

// The page over a real local store, with the dialogs answered by the test.
class LibraryLocationsPageTest : public LocationStoreTest {
protected:
    LibraryLocationsPageServices services() {
        LibraryLocationsPageServices services;
        services.repository = [this] {
            ++repositoryCalls;
            CollectionRepositoryBackend backend;
            backend.mode = [] { return AppMode::Local; };
            backend.localDatabase = [this]() -> SqliteDatabase& { return store(); };
            backend.localDataDirectory = [this] { return _folder.path(); };
            return std::make_shared<LibraryLocationRepository>(std::move(backend));
        };
        services.organizationId = [] { return std::string(kTenant); };
        services.libraryId = [this] { return library; };
        services.contextKey = [this] { return "local||" + library; };
        services.editLocation = [this](QWidget*, const std::optional<Json>&) { return formAnswer; };
        services.confirmDelete = [this](QWidget*, const QString&, const QString& message) {
            confirmMessages.push_back(message);
            return true;
        };
        services.confirmBulkDelete = [this](QWidget*, const QString&, const QString& code,
                                            std::function<void()> deleteAll) {
            EXPECT_EQ(code, "4321");
            for (int attempt = 0; attempt < bulkAttempts; ++attempt) {
                try {
                    deleteAll();
                    return true;
                } catch (const std::exception& error) {
                    bulkErrors.push_back(error.what());
                    if (betweenAttempts) betweenAttempts();
                }
            }
            return false;
        };
        services.drawCode = [] { return std::string("4321"); };
        services.viewImage = [this](QWidget*, const Json& location) { viewedImages.push_back(location["code"]); };
        services.organizationName = [] { return std::string("City Trust"); };
        services.libraryName = [](const std::string&, const std::string&) { return std::string("Main Branch"); };
        services.savePath = [this](QWidget*, const QString&, const QString& fileName) -> std::optional<std::filesystem::path> {
            suggestedFile = fileName;
            return _folder.path() / "report";
        };
        return services;
    }
    std::unique_ptr<LibraryLocationsPage> openPage() {
        auto page = std::make_unique<LibraryLocationsPage>(services());
        page->resize(1200, 800);
        EXPECT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
        return page;
    }
    void reload(LibraryLocationsPage& page) {
        page.load();
        ASSERT_TRUE(processEventsUntil([&] { return !page.isLoading(); }));
    }
    std::vector<std::string> codes(const LibraryLocationsPage& page) {
        std::vector<std::string> shown;
        for (const auto& location : page.locations()) shown.push_back(location["code"]);
        return shown;
    }

    std::string library = kLibrary;
    int repositoryCalls = 0;
    std::vector<std::string> viewedImages;
    std::optional<LocationFormValues> formAnswer;
    std::vector<QString> confirmMessages;
    QString suggestedFile;
    std::vector<std::string> bulkErrors;
    int bulkAttempts = 1;
    std::function<void()> betweenAttempts;
    testing::TemporaryDirectory _folder;
};

}  // namespace

TEST_F(LibraryLocationsPageTest, UsedLocationsCanBeSelectedButOnlyEmptyOnesDeleted) {
    createLocation("A-1");
    createLocation("B-2");
    for (const auto* id : {"c1", "c2", "c3"}) shelvedCopy(id, "A-1");
    auto page = openPage();
    ASSERT_EQ(codes(*page), (std::vector<std::string>{"A-1", "B-2"}));
    const Json used = page->locations()[0];
    page->toggleSelected(used);
    EXPECT_EQ(page->selection().ids().size(), 1u);  // picked for export, not for deletion
    EXPECT_FALSE(page->deleteSelectedButton()->isVisibleTo(page.get()));
    page->toggleSelected(used);
    EXPECT_TRUE(page->selection().ids().empty());
    page->deleteLocation(used);
    EXPECT_TRUE(confirmMessages.empty());
    EXPECT_EQ(count("library_locations"), 2);

    EXPECT_FALSE(page->selectAllBox()->isChecked());
    page->toggleAll();
    EXPECT_EQ(page->selection().ids().size(), 1u);
    EXPECT_TRUE(page->selectAllBox()->isChecked());
    EXPECT_TRUE(page->selectionBar()->isVisibleTo(page.get()));
    EXPECT_EQ(page->deleteSelectedButton()->text(), "Delete selected (1)");

    page->deleteLocation(page->locations()[1]);
    ASSERT_TRUE(processEventsUntil([&] { return page->locations().size() == 1u && !page->isLoading(); }));
    EXPECT_EQ(confirmMessages, (std::vector<QString>{"Delete B-2 and its image?"}));
    EXPECT_TRUE(page->selection().ids().empty());
}

TEST_F(LibraryLocationsPageTest, AUsedLocationIsExportedWithItsCountAndBlankFieldsReadAsCodeAndNA) {
    createLocation("A-1", kLibrary, {{"name", "East"}, {"description", "=SUM(A1)"}});
    createLocation("B-2");
    shelvedCopy("c1", "A-1");
    shelvedCopy("c2", "A-1");
    auto page = openPage();
    for (const auto& location : page->locations()) page->toggleSelected(location);
    page->exportSelected("csv");
    EXPECT_TRUE(page->isExporting());
    EXPECT_FALSE(page->exportPdfButton()->isEnabled());
    ASSERT_TRUE(processEventsUntil([&] { return !page->isExporting(); }));
    EXPECT_TRUE(suggestedFile.startsWith("shelf-locations-"));
    EXPECT_TRUE(suggestedFile.endsWith(".csv"));
    std::ifstream in(_folder.path() / "report.csv", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string csv = bytes.str();
    EXPECT_NE(csv.find("\"Library\",\"Main Branch\""), std::string::npos);
    EXPECT_NE(csv.find("\"Organization\",\"City Trust\""), std::string::npos);
    EXPECT_NE(csv.find("\"Total items\",\"2\""), std::string::npos);
    EXPECT_NE(csv.find("\"A-1 / East\",\"2\",\"'=SUM(A1)\""), std::string::npos);
    EXPECT_NE(csv.find("\"B-2\",\"0\",\"N/A\""), std::string::npos);
    EXPECT_EQ(page->selection().ids().size(), 2u);  // the selection stays
}

TEST_F(LibraryLocationsPageTest, SearchPagingAndPageSizeLoadTheRightPage) {
    for (int i = 0; i < 60; ++i) createLocation("S-" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    auto page = openPage();
    EXPECT_EQ(page->locations().size(), 25u);
    page->toggleAll();
    page->goToPage(2);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(page->pageIndex(), 2);
    EXPECT_EQ(page->locations().front()["code"], "S-50");
    EXPECT_TRUE(page->selection().ids().empty());
    page->setPageSize(50);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(page->pageIndex(), 0);
    EXPECT_EQ(page->locations().size(), 50u);

    QTest::keyClicks(page->searchField(), "S-0");
    ASSERT_TRUE(processEventsUntil([&] { return page->locations().size() == 10u && !page->isLoading(); }));
}

TEST_F(LibraryLocationsPageTest, ALateAnswerForThePreviousLibraryIsDropped) {
    createLocation("A-1");
    createLocation("Z-9", "L2");
    auto page = openPage();
    page->load();
    library = "L2";
    page->load();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(codes(*page), (std::vector<std::string>{"Z-9"}));
    library.clear();
    reload(*page);
    EXPECT_EQ(page->errorText(), "Choose a library in the main header to load shelf locations.");
}

TEST_F(LibraryLocationsPageTest, ARetriedBulkRunFinishesWhatTheFailedRunLeft) {
    for (const auto* code : {"D-1", "D-2", "D-3"}) createLocation(code);
    auto page = openPage();
    page->toggleAll();
    // The second location gains a copy after the page loaded, so the first run stops there; the
    // copy goes before the retry.
    shelvedCopy("late", "D-2");
    bulkAttempts = 2;
    betweenAttempts = [&] {
        EXPECT_EQ(count("library_locations"), 2);
        exec("UPDATE copies SET deleted_at = '2026-03-01T00:00:00Z' WHERE id = 'late'");
    };
    page->deleteSelected();
    ASSERT_EQ(bulkErrors, (std::vector<std::string>{
                              "This location is used by 1 item(s). Reassign those items before deleting it."}));
    EXPECT_EQ(count("library_locations"), 0);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_TRUE(page->locations().empty());
}

TEST_F(LibraryLocationsPageTest, CancellingTheBulkDialogReloadsNothing) {
    createLocation("E-1");
    auto page = openPage();
    page->toggleAll();
    bulkAttempts = 0;
    page->deleteSelected();
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(page->selection().ids().size(), 1u);
    EXPECT_EQ(count("library_locations"), 1);
}

TEST_F(LibraryLocationsPageTest, SwitchingViewsKeepsThePageAndTheSelectionAndLoadsNothing) {
    for (int i = 0; i < 30; ++i) createLocation("S-" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    auto page = openPage();
    page->goToPage(1);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    ASSERT_EQ(page->locations().size(), 5u);
    page->toggleSelected(page->locations()[0]);
    page->toggleSelected(page->locations()[3]);
    const int calls = repositoryCalls;

    page->viewToggle()->gridButton()->click();
    EXPECT_EQ(page->viewMode(), "grid");
    ASSERT_NE(page->grid(), nullptr);
    EXPECT_EQ(page->table(), nullptr);
    EXPECT_FALSE(page->selectAllBox()->isVisibleTo(page.get()));
    const auto& cards = page->grid()->cards();
    ASSERT_EQ(cards.size(), 5u);
    EXPECT_TRUE(cards[0]->isSelected());
    EXPECT_FALSE(cards[1]->isSelected());
    EXPECT_TRUE(cards[3]->isSelected());
    EXPECT_TRUE(cards[1]->checkBox()->isVisibleTo(cards[1]));  // something is selected: every card offers its box

    page->viewToggle()->tableButton()->click();
    EXPECT_EQ(page->viewMode(), "table");
    ASSERT_NE(page->table(), nullptr);
    EXPECT_EQ(page->grid(), nullptr);
    EXPECT_EQ(repositoryCalls, calls);
    EXPECT_EQ(page->pageIndex(), 1);
    EXPECT_EQ(page->selection().ids().size(), 2u);
    EXPECT_TRUE(page->selectionBar()->isVisibleTo(page.get()));
    auto* view = page->table()->scrollingView();
    auto* first = qobject_cast<QCheckBox*>(view->indexWidget(view->model()->index(0, 0)));
    auto* second = qobject_cast<QCheckBox*>(view->indexWidget(view->model()->index(1, 0)));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isChecked());
    EXPECT_FALSE(second->isChecked());
}

TEST_F(LibraryLocationsPageTest, GridCardsCountItemsOfferTheirPictureAndSelectByLongPress) {
    createLocation("A-1", kLibrary, {{"name", "East wall, beside the reading tables"}, {"image_path", pictureDataUrl()}});
    createLocation("B-2");
    createLocation("C-3");
    for (const auto* id : {"c1", "c2", "c3"}) shelvedCopy(id, "A-1");
    shelvedCopy("c4", "C-3");
    auto page = openPage();
    page->show();
    page->setViewMode(QStringLiteral("grid"));
    ASSERT_NE(page->grid(), nullptr);
    const auto& cards = page->grid()->cards();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0]->countLabel()->text(), "3 items");
    EXPECT_EQ(cards[1]->countLabel()->text(), "0 items");
    EXPECT_EQ(cards[2]->countLabel()->text(), "1 item");
    // No "View Items" on the grid; "View Image" only with a picture; a used shelf cannot be deleted.
    EXPECT_EQ(menuLabels(cards[0]->actionMenu()), (std::vector<QString>{"View Image", "Edit", "Delete (off)"}));
    EXPECT_EQ(menuLabels(cards[1]->actionMenu()), (std::vector<QString>{"Edit", "Delete"}));
    EXPECT_FALSE(cards[0]->checkBox()->isVisibleTo(cards[0]));

    // The picture loads off the UI thread; then the hover preview and the viewer are offered.
    auto* thumbnail = qobject_cast<HoverImagePreview*>(cards[0]->picture());
    ASSERT_NE(thumbnail, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return thumbnail->hasImage(); }));
    thumbnail->activate();
    EXPECT_EQ(viewedImages, (std::vector<std::string>{"A-1"}));
    // Without a picture: the placeholder, no preview and no click.
    EXPECT_EQ(qobject_cast<HoverImagePreview*>(cards[1]->picture()), nullptr);

    cards[1]->hold();
    EXPECT_EQ(page->selection().ids().size(), 1u);
    EXPECT_TRUE(cards[1]->isSelected());
    EXPECT_TRUE(cards[0]->checkBox()->isVisibleTo(cards[0]));
    cards[1]->hold();
    EXPECT_TRUE(page->selection().ids().empty());
    EXPECT_FALSE(cards[0]->checkBox()->isVisibleTo(cards[0]));

    // Each card is 0.82 times as wide as high, in as many columns as the width allows.
    page->resize(700, 800);
    ASSERT_TRUE(processEventsUntil([&] { return page->grid()->columns() == 2; }));
    EXPECT_NEAR(cards[0]->width(), 0.82 * cards[0]->height(), 1.0);
    EXPECT_EQ(cards[0]->y(), cards[1]->y());
    EXPECT_LT(cards[0]->x(), cards[1]->x());
}

TEST_F(LibraryLocationsPageTest, ANarrowTableShowsCardsThatReadRightToLeft) {
    QApplication::setLayoutDirection(Qt::RightToLeft);
    struct LeftToRightAgain {
        ~LeftToRightAgain() { QApplication::setLayoutDirection(Qt::LeftToRight); }
    } restore;
    createLocation("A-1", kLibrary, {{"image_path", pictureDataUrl()}});
    createLocation("B-2", kLibrary, {{"name", "North"}});
    auto page = openPage();
    page->resize(560, 800);
    page->show();
    ASSERT_TRUE(processEventsUntil([&] { return page->table()->showsCards(); }));
    ASSERT_EQ(page->narrowCards().size(), 2u);
    LocationNarrowCard* withPicture = page->narrowCards()[0];
    LocationNarrowCard* named = page->narrowCards()[1];
    EXPECT_EQ(menuLabels(withPicture->actionMenu()),
              (std::vector<QString>{"View Items", "View Image", "Edit", "Delete"}));
    EXPECT_EQ(menuLabels(named->actionMenu()), (std::vector<QString>{"View Items", "Edit", "Delete"}));
    ASSERT_NE(withPicture->viewImageButton(), nullptr);
    EXPECT_EQ(named->viewImageButton(), nullptr);
    withPicture->viewImageButton()->click();
    EXPECT_EQ(viewedImages, (std::vector<std::string>{"A-1"}));

    EXPECT_FALSE(named->checkBox()->isVisibleTo(named));
    named->hold();
    ASSERT_TRUE(named->checkBox()->isVisibleTo(named));
    EXPECT_TRUE(named->checkBox()->isChecked());
    EXPECT_TRUE(named->isSelected());
    // Right to left the box leads at the right, the menu closes the row at the left.
    const int box = named->checkBox()->mapTo(named, QPoint(0, 0)).x();
    const int code = named->codeLabel()->mapTo(named, QPoint(0, 0)).x();
    const int menu = named->actionMenu()->mapTo(named, QPoint(0, 0)).x();
    EXPECT_GT(box, code);
    EXPECT_GT(code, menu);

    // The grid mirrors too: its first card stands at the right.
    page->setViewMode(QStringLiteral("grid"));
    ASSERT_TRUE(processEventsUntil([&] { return page->grid()->columns() == 2; }));
    EXPECT_GT(page->grid()->cards()[0]->x(), page->grid()->cards()[1]->x());
}

TEST_F(LibraryLocationsPageTest, WithNoLocationsTheGridIsEmptyAndTheTableSaysHowToStart) {
    auto page = openPage();
    ASSERT_NE(page->table(), nullptr);
    EXPECT_TRUE(page->table()->showsEmptyState());
    auto* empty = page->table()->findChild<QLabel*>(QStringLiteral("shelf-empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), "Add a shelf location to link its image to item copies.");
    page->setViewMode(QStringLiteral("grid"));
    ASSERT_NE(page->grid(), nullptr);
    EXPECT_TRUE(page->grid()->cards().empty());
    EXPECT_EQ(page->grid()->heightForWidth(900), 0);
}

TEST(LocationFormDialogTest, SaveFollowsTheFormRulesAndAnswersThePicture) {
    const Json stored{{"id", "l1"}, {"code", "A-1"}, {"name", "East"}, {"imageUrl", "/nowhere/a.png"}};
    std::optional<QString> chosen = QStringLiteral("/home/u/Pictures/Shelf A.png");
    LocationFormDialog edit(stored, [&](QWidget*) { return chosen; });
    EXPECT_FALSE(edit.saveButton()->isEnabled());
    edit.nameField()->setText(QStringLiteral(" East "));
    EXPECT_FALSE(edit.saveButton()->isEnabled());
    EXPECT_TRUE(edit.removeButton()->isVisibleTo(&edit));
    edit.removePicture();
    EXPECT_FALSE(edit.removeButton()->isVisibleTo(&edit));
    EXPECT_TRUE(edit.saveButton()->isEnabled());
    edit.choosePicture();
    EXPECT_EQ(edit.pictureButton()->text(), "Shelf A.png");
    edit.save();
    ASSERT_TRUE(edit.values());
    EXPECT_EQ(edit.values()->imagePath, "/home/u/Pictures/Shelf A.png");
    EXPECT_FALSE(edit.values()->removeImage);
    EXPECT_EQ(edit.values()->name, "East");

    LocationFormDialog create(std::nullopt, nullptr);
    create.nameField()->setText(QStringLiteral("Only a name"));
    EXPECT_FALSE(create.saveButton()->isEnabled());
    create.codeField()->setText(QStringLiteral(" B-1 "));
    EXPECT_TRUE(create.saveButton()->isEnabled());
    EXPECT_EQ(create.pictureButton()->text(), "Choose shelf location image");
    EXPECT_FALSE(create.removeButton()->isVisibleTo(&create));
}

TEST(LocationBulkDeleteDialogTest, TheTypedCodeGuardsTheRunAndAFailureKeepsTheDialogOpen) {
    int runs = 0;
    LocationBulkDeleteDialog dialog(QStringLiteral("2 selected"), QStringLiteral("4812"), [&] {
        if (++runs == 1) throw std::runtime_error("Bad state: Location not found.");
    });
    QTest::keyClicks(dialog.codeInput(), "4813");
    EXPECT_FALSE(dialog.confirmButton()->isEnabled());
    QTest::keyClick(dialog.codeInput(), Qt::Key_Return);
    EXPECT_EQ(runs, 0);
    dialog.codeInput()->setText(QStringLiteral(" 48 1 2 "));
    EXPECT_TRUE(dialog.confirmButton()->isEnabled());
    dialog.confirm();
    ASSERT_TRUE(processEventsUntil([&] { return !dialog.isBusy(); }));
    EXPECT_EQ(dialog.errorLabel()->text(), "Unable to delete selected items: Location not found.");
    EXPECT_EQ(dialog.result(), 0);
    dialog.confirm();
    ASSERT_TRUE(processEventsUntil([&] { return dialog.result() == QDialog::Accepted; }));
    EXPECT_EQ(runs, 2);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

