#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <memory>
#include <string>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/config/paths.h"
#include "core/services/user_preference_backend.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/table_action_menu.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/presentation/collections/collections_page.h"
#include "features/collection_manager/domain/collection_copies_dialog_rows.h"
#include "features/collection_manager/presentation/copies/collection_copies_dialog.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/library_locations/presentation/library_locations_page.h"
#include "features/library_locations/presentation/inventory/inventory_item_tile.h"
#include "features/library_locations/presentation/inventory/inventory_start_dialog.h"
#include "features/library_locations/presentation/location_dialogs.h"
#include "features/library_locations/presentation/shelf_items_dialog.h"
#include "support/app_config_fakes.h"
#include "support/local_dashboard_road.h"
#include "support/stub_auth_service.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

SqliteDatabase& roadStore() {
    return localRoadStore([](SqliteDatabase& opened) { opened.collectionItems().schema().ensureTables(); });
}

// A librarian in local mode opens Shelf Locations from the dashboard, adds a shelf with a picture,
// shelves a copy there from the copies dialog, lists and exports the shelf's items, renames the
// shelf and deletes two empty ones.
class LibraryLocationsRoad : public LocalDashboardRoad {
protected:
    void SetUp() override {
        store = &roadStore();
        openDashboard({.sessionUserId = "1", .loginKey = "rahim@city-lib.org"});
    }

    template <typename Page>
    Page* open(const char* name, const QString& title) {
        dashboard->openWorkspacePage(NavigationTarget{.page = name, .view = "", .sections = {}}, title);
        auto* page = qobject_cast<Page*>(dashboard->currentPage());
        EXPECT_NE(page, nullptr) << name;
        return page;
    }
    static void settle(LibraryLocationsPage& page) {
        EXPECT_TRUE(processEventsUntil([&] {
            QThreadPool::globalInstance()->waitForDone(5);
            return !page.isLoading() && QThreadPool::globalInstance()->activeThreadCount() == 0;
        }));
        processEventsFor(20);
    }
    // Waits for a save or deletion to land and the page to show the reloaded list.
    static void settleUntil(LibraryLocationsPage& page, const std::function<bool()>& shown) {
        EXPECT_TRUE(processEventsUntil([&] {
            QThreadPool::globalInstance()->waitForDone(5);
            return shown() && !page.isLoading() && QThreadPool::globalInstance()->activeThreadCount() == 0;
        })) << page.errorText().toStdString();
    }
    static QPushButton* buttonNamed(QWidget& parent, const QString& text) {
        for (auto* button : parent.findChildren<QPushButton*>()) {
            if (button->text() == text && button->isVisible()) return button;
        }
        return nullptr;
    }
    static const Json* locationCoded(const LibraryLocationsPage& page, const std::string& code) {
        const auto& shown = page.locations();
        const auto found = std::find_if(shown.begin(), shown.end(), [&](const Json& l) { return l.value("code", "") == code; });
        return found == shown.end() ? nullptr : &*found;
    }
    // Answers the next location form with this code and, when given, a picture chosen in the file
    // dialog.
    static void answerForm(DialogAnswers& answers, const QString& code, const QString& picture = {}) {
        answers.then([code, picture](QWidget* widget) {
            auto* form = qobject_cast<LocationFormDialog*>(widget);
            if (!form) return false;
            form->codeField()->setText(code);
            QMetaObject::invokeMethod(picture.isEmpty() ? form->saveButton() : form->pictureButton(), "click",
                                      Qt::QueuedConnection);
            return true;
        });
        if (picture.isEmpty()) return;
        answers.then(fileDialogAnswer(picture));
        answers.then([picture](QWidget* widget) {
            auto* form = qobject_cast<LocationFormDialog*>(widget);
            if (!form) return false;
            QMetaObject::invokeMethod(form->saveButton(), "click", Qt::QueuedConnection);
            return true;
        });
    }
    std::string copyShelf(const std::string& accession) {
        return store->withConnection([&](sqlite::Connection& db) {
            const auto row = db.queryOne("SELECT shelf_location AS s FROM copies WHERE accession_number = ?", {accession});
            return row && (*row)["s"].is_string() ? (*row)["s"].get<std::string>() : std::string("(none)");
        });
    }

    SqliteDatabase* store = nullptr;
};

// The same librarian checks two shelves: one copy found where it belongs, one found on the other
// shelf, one identifier of no copy; the misplaced copy moves to the shelf it was found on.
class StockVerificationRoad : public LibraryLocationsRoad {
protected:
    void book(const std::string& title, const std::string& accession, const std::string& shelf) {
        Json item{{"tenant_id", "local-organization"},
                  {"libraryIds", Json::array({"L1"})},
                  {"materialTypeKey", "book"},
                  {"materialTypeName", "Book"},
                  {"dataFields", {{"basic", {{"title", title}}}}},
                  {"copyRows", Json::array({Json{{"accessionNumber", accession}, {"status", "Available"},
                                                 {"shelfLocation", shelf}}})}};
        CollectionItemRepository(CollectionRepositoryBackend::forAppConfig(*config, nullptr)).create(item);
    }
    // The check's view, once nothing runs in it.
    static InventoryWorkspace* idleCheck(QWidget* widget) {
        auto* dialog = qobject_cast<InventoryCheckDialog*>(widget);
        if (!dialog || dialog->workspace()->isBusy()) return nullptr;
        return dialog->workspace();
    }
    static void scanThen(DialogAnswers& answers, const QString& code, std::function<bool(InventoryWorkspace&)> ready) {
        answers.then([code, ready](QWidget* widget) {
            InventoryWorkspace* check = idleCheck(widget);
            if (!check || !ready(*check)) return false;
            QTest::keyClicks(check->scanField(), code);
            QTest::keyClick(check->scanField(), Qt::Key_Return);
            return true;
        });
    }
    static void confirmWith(DialogAnswers& answers, const QString& yes) {
        answers.then([yes](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box) return false;
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == yes) QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
            }
            return true;
        });
    }
    static bool scanned(const InventoryWorkspace& check, int count) {
        return check.countLabel("scannedCount")->text().toInt() + check.countLabel("unknownCount")->text().toInt() >=
               count;
    }
};

}  // namespace

TEST_F(StockVerificationRoad, CheckTwoShelvesCompleteMoveTheMisplacedCopyAndPrintTheReport) {
    book("Dune", "SV-1", "S-1");
    book("Emma", "SV-2", "S-2");
    auto* page = open<LibraryLocationsPage>("LibraryLocationsPage", QStringLiteral("Shelf Locations"));
    ASSERT_NE(page, nullptr);
    settle(*page);
    ASSERT_NE(locationCoded(*page, "S-1"), nullptr);
    ASSERT_NE(page->inventoryButton(), nullptr);
    page->inventoryButton()->click();
    ASSERT_TRUE(page->inInventoryMode());
    InventoryWorkspace* list = page->inventoryWorkspace();
    // The list loads right after it is first shown.
    QCoreApplication::processEvents();
    ASSERT_TRUE(processEventsUntil([&] { return !list->isBusy(); }));

    DialogAnswers answers;
    QString printedAs;
    answers.then([](QWidget* widget) {
        auto* dialog = qobject_cast<InventoryStartDialog*>(widget);
        if (!dialog) return false;
        dialog->nameField()->setText(QStringLiteral("Year-end check"));
        dialog->allLocationsBox()->setChecked(false);
        for (QCheckBox* box : dialog->locationBoxes()) {
            if (box->text().startsWith("S-")) box->setChecked(true);
        }
        QMetaObject::invokeMethod(dialog->startButton(), "click", Qt::QueuedConnection);
        return true;
    });
    scanThen(answers, QStringLiteral("SV-1"), [](InventoryWorkspace& check) { return check.shelf() == "S-1"; });
    scanThen(answers, QStringLiteral("SV-2"), [](InventoryWorkspace& check) { return scanned(check, 1); });
    scanThen(answers, QStringLiteral("NOT-IN-LIBRARY"), [](InventoryWorkspace& check) { return scanned(check, 2); });
    answers.then([](QWidget* widget) {
        InventoryWorkspace* check = idleCheck(widget);
        if (!check || !scanned(*check, 3)) return false;
        EXPECT_EQ(check->countLabel("foundCount")->text(), "1");
        EXPECT_EQ(check->countLabel("misplacedCount")->text(), "1");
        EXPECT_EQ(check->countLabel("unknownCount")->text(), "1");
        QMetaObject::invokeMethod(check->completeButton(), "click", Qt::QueuedConnection);
        return true;
    });
    confirmWith(answers, QStringLiteral("Complete session"));
    answers.then([](QWidget* widget) {
        InventoryWorkspace* check = idleCheck(widget);
        if (!check || check->session().value("status", "") != "completed") return false;
        EXPECT_FALSE(check->scanRow()->isVisible());
        for (const InventoryItemTile* tile : check->tiles()) {
            if (tile->item().value("identifier", "") != "SV-2") continue;
            for (const auto& action : presentTableActions(tile->menu()->items())) {
                if (action.label == QStringLiteral("Move to verified shelf")) {
                    QTimer::singleShot(0, action.onSelected);
                    return true;
                }
            }
        }
        ADD_FAILURE() << "the misplaced copy offers no move";
        return true;
    });
    confirmWith(answers, QStringLiteral("Ok"));
    answers.then([this](QWidget* widget) {
        InventoryWorkspace* check = idleCheck(widget);
        if (!check || copyShelf("SV-2") != "S-1") return false;
        QMetaObject::invokeMethod(check->reportButton(), "click", Qt::QueuedConnection);
        return true;
    });
    answers.then([&printedAs](QWidget* widget) {
        auto* dialog = qobject_cast<QPrintDialog*>(widget);
        if (!dialog) return false;
        printedAs = dialog->windowTitle();
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        return true;
    });
    answers.then([](QWidget* widget) {
        InventoryWorkspace* check = idleCheck(widget);
        if (!check) return false;
        QMetaObject::invokeMethod(check->closeButton(), "click", Qt::QueuedConnection);
        return true;
    });
    QTimer::singleShot(0, list, [list] { list->start(); });
    ASSERT_TRUE(processEventsUntil([&] { return answers.done() && !QApplication::activeModalWidget() && !list->isBusy(); },
                                   30000));
    EXPECT_EQ(printedAs, "inventory-discrepancies.pdf");
    // The list shows the completed check once the view has closed.
    list->setStatusFilter("completed");
    ASSERT_TRUE(processEventsUntil([&] { return !list->isBusy(); }));
    ASSERT_EQ(list->sessions().size(), 1u);
    EXPECT_EQ(list->sessions()[0]["name"], "Year-end check");
    EXPECT_EQ(list->sessions()[0]["misplacedCount"], 1);

    // The collections page shows the copy on the shelf where it was found.
    page->returnToLocations();
    auto* collections = open<CollectionsPage>("CollectionsPage", QStringLiteral("Collections"));
    ASSERT_NE(collections, nullptr);
    ASSERT_TRUE(processEventsUntil([&] {
        return !collections->items().loading() && collections->items().rows().size() == 2u &&
               QThreadPool::globalInstance()->activeThreadCount() == 0;
    }));
    const auto& rows = collections->items().rows();
    const auto emma = std::find_if(rows.begin(), rows.end(), [](const SessionCollectionRow& row) { return row.title == "Emma"; });
    ASSERT_NE(emma, rows.end());
    // Its copies, as the copies dialog lists them.
    std::string shelf = "(not shown)";
    DialogAnswers copies;
    copies.then([&shelf](QWidget* widget) {
        auto* dialog = qobject_cast<CollectionCopiesDialog*>(widget);
        if (!dialog || dialog->busy()) return false;
        const Json& listed = dialog->rows().rows();
        if (listed.is_array() && !listed.empty()) shelf = listed[0].value("shelfLocation", std::string());
        QMetaObject::invokeMethod(dialog, [dialog] { dialog->cancelOrClose(); }, Qt::QueuedConnection);
        return true;
    });
    const auto actions = presentTableActions(collections->rowActions(*emma));
    const auto open = std::find_if(actions.begin(), actions.end(),
                                   [](const TableActionItem& a) { return a.label == QStringLiteral("Add Copy"); });
    ASSERT_NE(open, actions.end());
    open->onSelected();
    ASSERT_TRUE(processEventsUntil([&] { return copies.done() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(shelf, "S-1");
    QThreadPool::globalInstance()->waitForDone();
}

TEST_F(LibraryLocationsRoad, AddAShelfWithAPictureShelveACopyRenameItAndDeleteTwoEmptyShelves) {
    // A catalogued book with one copy, not yet on a shelf.
    Json book{{"tenant_id", "local-organization"},
              {"libraryIds", Json::array({"L1"})},
              {"materialTypeKey", "book"},
              {"materialTypeName", "Book"},
              {"dataFields", {{"basic", {{"title", "Dune"}, {"author", "Frank Herbert"}}}}},
              {"copyRows", Json::array({Json{{"accessionNumber", "ACC-1"}, {"status", "Available"}}})}};
    CollectionItemRepository(CollectionRepositoryBackend::forAppConfig(*config, nullptr)).create(book);

    const QString picture = QString::fromStdString((folder.root() / "shelf.png").string());
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));

    auto* page = open<LibraryLocationsPage>("LibraryLocationsPage", QStringLiteral("Shelf Locations"));
    ASSERT_NE(page, nullptr);
    settle(*page);
    EXPECT_TRUE(page->errorText().isEmpty()) << page->errorText().toStdString();
    EXPECT_TRUE(page->locations().empty());

    // "Add Location" with a code and a picture chosen in the file dialog.
    {
        DialogAnswers answers;
        answerForm(answers, QStringLiteral("A-1"), picture);
        QPushButton* add = buttonNamed(*page, QStringLiteral("Add Location"));
        ASSERT_NE(add, nullptr);
        add->click();
        EXPECT_TRUE(answers.done());
        settleUntil(*page, [&] { return locationCoded(*page, "A-1") != nullptr; });
    }
    const Json* added = locationCoded(*page, "A-1");
    ASSERT_NE(added, nullptr) << page->errorText().toStdString();
    // The picture is copied into the data folder, not linked where it was chosen.
    const std::filesystem::path kept = added->value("imageUrl", std::string());
    EXPECT_TRUE(std::filesystem::exists(kept)) << added->dump();
    EXPECT_NE(kept.string().find((PathHelper::getLocalDataDirectory() / "locations").string()), std::string::npos) << kept;
    // Two more, empty shelves for the bulk deletion.
    for (const char* code : {"B-2", "C-3"}) {
        DialogAnswers answers;
        answerForm(answers, QString::fromLatin1(code));
        page->edit(std::nullopt);
        settleUntil(*page, [&] { return locationCoded(*page, code) != nullptr; });
    }
    ASSERT_EQ(page->locations().size(), 3u);

    // The copies dialog of the collections page gives the copy that shelf.
    auto* collections = open<CollectionsPage>("CollectionsPage", QStringLiteral("Collections"));
    ASSERT_NE(collections, nullptr);
    ASSERT_TRUE(processEventsUntil([&] {
        return !collections->items().loading() && collections->items().rows().size() == 1u &&
               QThreadPool::globalInstance()->activeThreadCount() == 0;
    }));
    {
        DialogAnswers answers;
        bool saved = false;
        answers.then([&saved](QWidget* widget) {
            auto* dialog = qobject_cast<CollectionCopiesDialog*>(widget);
            if (!dialog || dialog->busy()) return false;
            QObject::connect(dialog, &CollectionCopiesDialog::saveFinished, dialog, [&saved, dialog](bool ok) {
                saved = ok;
                EXPECT_TRUE(ok) << dialog->errorMessage().toStdString();
                dialog->cancelOrClose();
            });
            dialog->changeCell(0, "shelfLocation", "A-1");
            dialog->save();
            return true;
        });
        const auto actions = presentTableActions(collections->rowActions(collections->items().rows()[0]));
        const auto copies = std::find_if(actions.begin(), actions.end(),
                                         [](const TableActionItem& a) { return a.label == QStringLiteral("Add Copy"); });
        ASSERT_NE(copies, actions.end());
        copies->onSelected();
        ASSERT_TRUE(processEventsUntil([&] { return saved && QThreadPool::globalInstance()->activeThreadCount() == 0; }));
        processEventsFor(20);
    }
    EXPECT_EQ(copyShelf("ACC-1"), "A-1");

    // Back on the shelf page the shelf counts its copy and can no longer be deleted.
    page = open<LibraryLocationsPage>("LibraryLocationsPage", QStringLiteral("Shelf Locations"));
    ASSERT_NE(page, nullptr);
    settle(*page);
    added = locationCoded(*page, "A-1");
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(shelf_locations::isDeletable(*added)) << added->dump();

    // "View Items" lists the copy on the shelf and exports the list as CSV through the save dialog.
    {
        const std::filesystem::path exported = folder.root() / "shelf-a1.csv";
        std::vector<std::string> listed;
        DialogAnswers answers;
        answers.then([&listed](QWidget* widget) {
            auto* dialog = qobject_cast<ShelfItemsDialog*>(widget);
            if (!dialog || dialog->isLoading() || dialog->items().empty()) return false;
            for (const auto& item : dialog->items()) listed.push_back(item.value("accessionNumber", ""));
            QMetaObject::invokeMethod(dialog->exportCsvButton(), "click", Qt::QueuedConnection);
            return true;
        });
        answers.then([exported](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog) return false;
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                name->setText(QString::fromStdString(exported.string()));
            }
            QMetaObject::invokeMethod(dialog, "accept");
            return !dialog->isVisible();
        });
        answers.then([](QWidget* widget) {
            auto* dialog = qobject_cast<ShelfItemsDialog*>(widget);
            if (!dialog || dialog->isExporting()) return false;
            dialog->closeButton()->click();
            return true;
        });
        ShelfItemsCountButton* count = nullptr;
        for (auto* button : page->findChildren<ShelfItemsCountButton*>()) {
            if (button->toolTip() == QStringLiteral("View Items: A-1")) count = button;
        }
        ASSERT_NE(count, nullptr);
        EXPECT_TRUE(count->text().startsWith(QStringLiteral("1")));
        count->click();
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(listed, (std::vector<std::string>{"ACC-1"}));
        std::ifstream in(exported, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        EXPECT_NE(bytes.str().find("ACC-1"), std::string::npos);
        EXPECT_NE(bytes.str().find("Collections"), std::string::npos);
    }

    // Renaming the code relabels the copy.
    {
        DialogAnswers answers;
        answerForm(answers, QStringLiteral("A-1-EAST"));
        page->edit(*added);
        EXPECT_TRUE(answers.done());
        settleUntil(*page, [&] { return locationCoded(*page, "A-1-EAST") != nullptr; });
    }
    ASSERT_NE(locationCoded(*page, "A-1-EAST"), nullptr) << page->errorText().toStdString();
    EXPECT_EQ(copyShelf("ACC-1"), "A-1-EAST");

    // Select-all ticks only the empty shelves; the typed code deletes both.
    page->toggleAll();
    EXPECT_EQ(page->selection().ids().size(), 2u);
    ASSERT_TRUE(page->deleteSelectedButton()->isVisible());
    EXPECT_EQ(page->deleteSelectedButton()->text(), "Delete selected (2)");
    {
        DialogAnswers answers;
        answers.then([](QWidget* widget) {
            auto* dialog = qobject_cast<LocationBulkDeleteDialog*>(widget);
            if (!dialog) return false;
            EXPECT_FALSE(dialog->confirmButton()->isEnabled());
            QTest::keyClicks(dialog->codeInput(), dialog->codeLabel()->text());
            EXPECT_TRUE(dialog->confirmButton()->isEnabled());
            dialog->confirmButton()->click();
            return true;
        });
        page->deleteSelectedButton()->click();
        EXPECT_TRUE(answers.done());
        settleUntil(*page, [&] { return page->locations().size() == 1u; });
    }
    ASSERT_EQ(page->locations().size(), 1u);
    EXPECT_EQ(page->locations()[0]["code"], "A-1-EAST");
    EXPECT_TRUE(page->selection().ids().empty());
    QThreadPool::globalInstance()->waitForDone();
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
