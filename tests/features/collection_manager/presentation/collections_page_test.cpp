#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/utils/background_executor.h"
#include "core/widgets/app_autocomplete_field.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/operational_table_viewport.h"
#include "features/collection_manager/presentation/collections/collections_table_model.h"
#include "features/collection_manager/data/collection_accession_settings_repository.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "features/collection_manager/presentation/add_item/collection_add_item_dialog.h"
#include "core/widgets/app_select_field.h"
#include "features/collection_manager/domain/collection_column_order.h"
#include "features/collection_manager/domain/collection_table_columns.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/presentation/collections/collections_batch_bar.h"
#include "features/collection_manager/presentation/collections/collections_cell_delegate.h"
#include "features/collection_manager/presentation/collections/collections_batch_dialogs.h"
#include "features/collection_manager/presentation/collections/collections_page.h"
#include "features/collection_manager/presentation/collections/collections_search_card.h"
#include "features/collection_manager/presentation/collections/collections_grid.h"
#include "features/collection_manager/presentation/collections/collections_grid_card.h"
#include "features/collection_manager/presentation/collections/collections_table.h"
#include "features/collection_manager/presentation/collections/collections_table_model.h"
#include "core/localization/catalogue_entry_texts.h"
#include "features/collection_manager/domain/collection_copies_dialog_rows.h"
#include "features/collection_manager/presentation/copies/collection_copies_opener.h"
#include "features/collection_manager/presentation/copy_rows/compact_copy_field.h"
#include "features/collection_manager/presentation/copy_rows/copy_rows_card.h"
#include "features/collection_manager/presentation/entry_forms/dynamic_entry_field.h"
#include "features/collection_manager/presentation/entry_forms/entry_form_view.h"
#include "features/collection_manager/presentation/entry_forms/entry_section_card.h"
#include "features/collection_manager/presentation/collections/collections_copy_callbacks.h"
#include "core/widgets/ui_timer.h"
#include "core/database/sqlite/modules/library_location_module.h"
#include "features/library_locations/data/library_location_repository.h"
#include "support/error_text.h"
#include "support/fake_cloud_api.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;

// The signed-in user's preferences, kept in memory; counts the writes.
struct PreferenceStore {
    std::mutex mutex;
    std::map<std::string, Json> values;
    std::map<std::string, int> writes;

    std::optional<Json> read(const std::string& key) {
        std::lock_guard lock(mutex);
        const auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional<Json>(it->second);
    }
    void write(const std::string& key, const Json& value) {
        std::lock_guard lock(mutex);
        values[key] = value;
        ++writes[key];
    }
    int writesOf(const std::string& key) {
        std::lock_guard lock(mutex);
        return writes[key];
    }
};

// The collections page over the real local catalogue store of library L1.
class CollectionsPageTest : public testing::ItemCreationStoreTest {
protected:
    CollectionsPageTest() {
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
    }

    ~CollectionsPageTest() override {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LocalizationScope::setLanguage("en");
    }

    std::string addBook(const std::string& title, const std::string& barcode = "") {
        Json rows = copyRows(1, title + "-");
        if (!barcode.empty()) rows[0]["barcode"] = barcode;
        return repository->create(payload(title, {"L1"}, rows))["id"].get<std::string>();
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
        result.loadLibraries = [] {
            Library main;
            main.id = "L1";
            main.name = "Main";
            Library branch;
            branch.id = "L2";
            branch.name = "Branch";
            return std::vector<Library>{main, branch};
        };
        result.preferenceOrganization = [] { return std::string("local-organization"); };
        result.readPreference = [this](const std::string& key) { return preferences->read(key); };
        result.writePreference = [this](const std::string& key, const Json& value) { preferences->write(key, value); };
        result.activeLibraryId = [] { return std::string("L1"); };
        result.hasPermission = [](std::string_view) { return true; };
        result.accession = accession;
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
            return !page.items().loading() && !page.items().loadIndicator() && !page.selectingAll() && !page.batchBusy() &&
                   QThreadPool::globalInstance()->activeThreadCount() == 0;
        }));
        testing::processEventsFor(20);
    }

    static std::vector<std::string> titles(const CollectionsPage& page) {
        std::vector<std::string> result;
        for (const auto& row : page.items().rows()) result.push_back(row.title);
        return result;
    }

    std::shared_ptr<CollectionItemRepository> repository;
    std::shared_ptr<CollectionAccessionSettingsRepository> accession;
    std::shared_ptr<PreferenceStore> preferences = std::make_shared<PreferenceStore>();
};

}  // namespace

// Search a title with Enter, then scan a copy's barcode into the box with the field "Barcode".
TEST_F(CollectionsPageTest, SearchByTitleAndByAScannedBarcode) {
    addBook("Dune", "40001234");
    addBook("Emma", "40005678");
    addBook("Ulysses");
    auto page = openPage();
    EXPECT_EQ(page->items().rows().size(), 3u);
    EXPECT_EQ(page->totalLabel()->text(), "3");
    // The active library the rows come from is no filter the librarian set; a chosen one is.
    EXPECT_EQ(page->searchCard()->filtersButton()->text(), "Filters");
    page->setLibraryFilter("L1");
    settle(*page);
    EXPECT_EQ(page->searchCard()->filtersButton()->text(), "Filters (1)");
    page->clearFilters();
    settle(*page);
    EXPECT_EQ(page->searchCard()->filtersButton()->text(), "Filters");

    // Ctrl+F reaches the search box from anywhere on the page.
    page->refreshButton()->setFocus();
    QTest::keyClick(page.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(page->searchBox()->hasFocus());
    QTest::keyClicks(page->searchBox(), "dune");
    QTest::keyClick(page->searchBox(), Qt::Key_Return);
    settle(*page);
    EXPECT_EQ(titles(*page), std::vector<std::string>{"Dune"});

    page->setSearchField("barcode");
    page->searchBox()->clear();
    QTest::keyClicks(page->searchBox(), "40005678");
    QTest::keyClick(page->searchBox(), Qt::Key_Return);
    settle(*page);
    EXPECT_EQ(titles(*page), std::vector<std::string>{"Emma"});
}

// A stored order naming "status", a blank-padded "title", a repeat and a blank key loads as
// ["title"] and is written back once; the table still shows every column.
TEST_F(CollectionsPageTest, StoredColumnOrderIsCleanedAndWrittenBackOnce) {
    const std::string key = collectionsColumnOrderKey("local-organization");
    preferences->write(key, Json{"status", " title", "title", ""});
    auto page = openPage();
    EXPECT_EQ(page->columnOrder(), std::vector<std::string>{"title"});
    EXPECT_EQ(preferences->writesOf(key), 2);  // the fixture's and the migration
    EXPECT_EQ(preferences->read(key), Json{"title"});
    const auto shown = page->table()->shownColumnKeys();
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(shown.front(), "title");
    EXPECT_EQ(shown.back(), "actions");
    // Reopening reads the cleaned order and writes nothing more.
    auto again = openPage();
    EXPECT_EQ(preferences->writesOf(key), 2);
}

TEST_F(CollectionsPageTest, ASavedOrderStartingWithActionsShowsItLast) {
    preferences->write(collectionsColumnOrderKey("local-organization"), Json{"actions", "copies", "title"});
    addBook("Dune");
    auto page = openPage();
    const auto shown = page->table()->shownColumnKeys();
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ((std::vector<std::string>{shown[0], shown[1]}), (std::vector<std::string>{"title", "copies"}));
    EXPECT_EQ(shown.back(), "actions");
    // A drag reported by the header is saved whole and the table follows it.
    page->saveTableColumnOrder({"title", "type", "copies", "identifiers", "actions"});
    settle(*page);
    EXPECT_EQ(page->table()->shownColumnKeys()[1], "type");
    EXPECT_EQ(preferences->read(collectionsColumnOrderKey("local-organization"))->at(1), "type");
}

TEST_F(CollectionsPageTest, PressingTheActiveSmartListChipAgainReloadsPageOneAndClearsTheSelection) {
    for (int i = 0; i < 12; ++i) addBook("Book " + std::to_string(i));
    auto page = openPage();
    page->setPerPage(10);
    settle(*page);
    page->searchCard()->smartListButton()->click();
    page->searchCard()->smartListChip("no_copies")->click();
    settle(*page);
    EXPECT_EQ(page->smartList(), "no_copies");
    EXPECT_TRUE(page->items().rows().empty());
    page->searchCard()->smartListChip("all")->click();
    settle(*page);
    page->goToPage(1);
    settle(*page);
    ASSERT_EQ(page->items().rows().size(), 2u);
    page->setRowSelected(page->items().rows()[0].id, true);
    EXPECT_TRUE(page->batchBar()->isVisible());
    page->searchCard()->smartListChip("all")->click();
    settle(*page);
    EXPECT_EQ(page->page(), 0);
    EXPECT_TRUE(page->selectedIds().empty());
    EXPECT_EQ(page->items().rows().size(), 10u);
}

// A click on a row's box, as a librarian makes it (on the box in the middle of its cell, or
// beside it), ticks the row and a second click clears it; each heading stands as its cells do.
TEST_F(CollectionsPageTest, AClickOnARowsBoxTicksItAndHeadingsStandOverTheirCells) {
    addBook("Dune");
    addBook("Emma");
    auto page = openPage();
    OperationalTableView* view = page->table()->viewport()->view();
    const QRect cell = view->visualRect(view->model()->index(0, 0));
    for (const QPoint& point : {cell.center(), QPoint(cell.left() + 6, cell.center().y())}) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
        settle(*page);
        EXPECT_EQ(view->model()->data(view->model()->index(0, 0), Qt::CheckStateRole), Qt::Checked) << point.x();
        EXPECT_EQ(page->selectedIds().size(), 1u);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
        settle(*page);
        EXPECT_TRUE(page->selectedIds().empty()) << point.x();
    }

    QAbstractItemModel* model = view->model();
    for (int section = 1; section < model->columnCount(); ++section) {
        const auto heading = model->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
        const auto cells = model->data(model->index(0, section), Qt::TextAlignmentRole).value<Qt::Alignment>();
        EXPECT_EQ(heading & Qt::AlignHorizontal_Mask, cells & Qt::AlignHorizontal_Mask) << section;
    }
    const auto alignmentOf = [&](const std::string& key) {
        for (int section = 1; section < model->columnCount(); ++section) {
            if (model->headerData(section, Qt::Horizontal, CollectionsTableModel::kColumnKeyRole).toString().toStdString() == key) {
                return model->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                       Qt::AlignHorizontal_Mask;
            }
        }
        return Qt::Alignment();
    };
    EXPECT_EQ(alignmentOf("identifiers"), Qt::AlignLeading);
    EXPECT_EQ(alignmentOf("title"), Qt::AlignLeading);
    EXPECT_EQ(alignmentOf("type"), Qt::AlignHCenter);
    EXPECT_EQ(alignmentOf("copies"), Qt::AlignHCenter);

    // And the cells are drawn so: the material type's text stands in the middle of its cell.
    int typeSection = -1;
    for (int section = 1; section < model->columnCount(); ++section) {
        if (model->headerData(section, Qt::Horizontal, CollectionsTableModel::kColumnKeyRole).toString() == "type") typeSection = section;
    }
    ASSERT_GT(typeSection, 0);
    view->scrollTo(model->index(0, typeSection));
    QCoreApplication::processEvents();
    const QRect typeCell = view->visualRect(model->index(0, typeSection));
    const QImage drawn = view->viewport()->grab(typeCell).toImage();
    int first = drawn.width();
    int last = -1;
    for (int x = 0; x < drawn.width(); ++x) {
        for (int y = 0; y < drawn.height(); ++y) {
            if (qGray(drawn.pixel(x, y)) < 110) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    ASSERT_GE(last, first);
    EXPECT_NEAR((first + last) / 2.0, drawn.width() / 2.0, 12.0);
}

// Select-all is stopped by any change of the query, not only of the category.
TEST_F(CollectionsPageTest, SelectAllInterruptedByAFilterChangeSelectsNothing) {
    for (int i = 0; i < 4; ++i) addBook("Book " + std::to_string(i));
    auto page = openPage();
    page->setPerPage(10);
    settle(*page);
    // Ticking a row redraws its check box only: the table keeps its rows and scroll position.
    QSignalSpy resets(page->table()->model(), &QAbstractItemModel::modelReset);
    page->setRowSelected(page->items().rows()[0].id, true);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(page->table()->model()->data(page->table()->model()->index(0, 0), Qt::CheckStateRole), Qt::Checked);
    page->selectAllMatching();
    EXPECT_TRUE(page->selectingAll());
    EXPECT_FALSE(page->batchBar()->deleteButton()->isEnabled());
    page->setIdentifierStateFilter("missing_catalog_identifier");
    settle(*page);
    EXPECT_TRUE(page->selectedIds().empty());

    page->clearFilters();
    settle(*page);
    page->setRowSelected(page->items().rows()[0].id, true);
    page->selectAllMatching();
    settle(*page);
    EXPECT_EQ(page->selectedIds().size(), 4u);
    EXPECT_FALSE(page->batchBar()->selectAllButton()->isVisible());
}

// Select-all after a search, at window heights around the one where the page just needs its
// vertical scroll bar, with the smart-list bar closed and open: showing the batch bar and its
// "Selecting" state must leave the page's scroll area in one stable layout (it once switched its
// bar on and off until the stack ran out).
TEST_F(CollectionsPageTest, SelectAllAfterASearchLeavesThePageLayoutStable) {
    for (int i = 0; i < 12; ++i) addBook("Book " + std::to_string(i));
    auto page = openPage();
    page->setPerPage(10);
    settle(*page);
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("collections-page-scroll"));
    ASSERT_NE(scroll, nullptr);
    page->searchBox()->setText(QStringLiteral("Book"));
    page->setSearchField("title");
    page->setSearchMatch("starts");
    page->submitSearch();
    settle(*page);
    for (const bool smartBarOpen : {false, true}) {
        if (smartBarOpen) page->searchCard()->smartListButton()->click();
        for (int height = 820; height <= 1040; height += 12) {
            SCOPED_TRACE(::testing::Message() << "height " << height << (smartBarOpen ? ", smart lists open" : ""));
            page->clearSelection();
            page->resize(1400, height);
            settle(*page);
            page->selectAllMatching();
            settle(*page);
            EXPECT_EQ(page->selectedIds().size(), 12u);
            // Settled means settled: the scrolled content is not resized any more.
            QSignalSpy ranges(scroll->verticalScrollBar(), &QScrollBar::rangeChanged);
            const bool barShown = scroll->verticalScrollBar()->isVisible();
            testing::processEventsFor(30);
            EXPECT_EQ(ranges.count(), 0);
            EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), barShown);
            EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
        }
    }
    // The search box's group still fills its line up to the panel buttons.
    CollectionsSearchCard* card = page->searchCard();
    const auto right = [](QWidget* widget) { return widget->geometry().right(); };
    EXPECT_EQ(card->smartListButton()->x(), right(page->searchBox()->parentWidget()) + 1 + 12);
    EXPECT_EQ(card->filtersButton()->x(), right(card->smartListButton()) + 1 + 12);
    EXPECT_GE(right(card->filtersButton()), card->contentsRect().right() - 16 - 12);
}

// The update reports what the store changed, not how many records were selected.
TEST_F(CollectionsPageTest, BatchUpdateReportsTheStoresCounts) {
    addBook("Dune");
    addBook("Emma");
    auto page = openPage();
    page->setPageSelected(true);
    page->runBatchUpdate(Json{{"status", "Damaged"}});
    settle(*page);
    ASSERT_TRUE(page->message());
    EXPECT_EQ(page->message()->toStdString(), "Updated 2 copies of the selected items; 0 skipped.");
    EXPECT_TRUE(page->selectedIds().empty());
}

// The typed count must be exact; two unused records go and the rows follow at once.
TEST_F(CollectionsPageTest, BatchDeleteOfTwoUnusedRecords) {
    addBook("Dune");
    addBook("Emma");
    addBook("Ulysses");
    auto page = openPage();
    page->setRowSelected(page->items().rows()[0].id, true);
    page->setRowSelected(page->items().rows()[1].id, true);
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CollectionBatchDeleteDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->promptLabel()->text(), "Type 2 to confirm");
        QTest::keyClicks(dialog->confirmationField(), "02");
        EXPECT_FALSE(dialog->deleteButton()->isEnabled());
        dialog->confirmationField()->setText(" 2 ");
        EXPECT_TRUE(dialog->deleteButton()->isEnabled());
        checked = true;
        dialog->deleteButton()->click();
    });
    page->deleteSelected();
    EXPECT_TRUE(checked);
    ASSERT_TRUE(page->message());
    EXPECT_EQ(page->message()->toStdString(), "Selected collections deleted successfully.");
    EXPECT_EQ(page->items().rows().size(), 1u);
    settle(*page);
    EXPECT_EQ(titles(*page), std::vector<std::string>{"Ulysses"});
    EXPECT_TRUE(page->selectedIds().empty());
}

// "Add Item" opens the add-item dialog over the page; a saved item shows in the list after the
// silent reload, with the page's notice.
TEST_F(CollectionsPageTest, AddItemSavesAndTheListShowsTheNewRecord) {
    setAccessionModeAuto();
    addBook("Emma");
    auto page = openPage();
    bool saved = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CollectionAddItemDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (DynamicEntryField* field : dialog->form()->card("basic")->fields()) {
            if (field->key() != "title") continue;
            field->focusTarget()->setFocus();
            QTest::keyClicks(field->focusTarget(), "Dune");
        }
        QTest::keyClicks(dialog->copyRowsCard()->sharedCell("shelfLocation")->shelfField()->input(), "A-12");
        EXPECT_TRUE(processEventsUntil([&] { return dialog->saveButton()->isEnabled(); }))
            << dialog->feedbackLabel()->text().toStdString();
        dialog->saveButton()->click();
        saved = processEventsUntil([&] { return !dialog->saving() && !dialog->successMessage().isEmpty(); });
        dialog->cancelButton()->click();
    });
    page->addItemButton()->click();
    ASSERT_TRUE(saved);
    settle(*page);
    EXPECT_EQ(titles(*page), (std::vector<std::string>{"Dune", "Emma"}));
    ASSERT_TRUE(page->message());
    EXPECT_EQ(page->message()->toStdString(), "Item added successfully.");
}

// Dragging a header column hands the whole new order to the page, which saves it; "title"
// cannot move.
TEST_F(CollectionsPageTest, DraggingAHeaderColumnSavesTheOrder) {
    addBook("Dune");
    auto page = openPage();
    QHeaderView* header = page->table()->viewport()->view()->horizontalHeader();
    const auto before = page->table()->shownColumnKeys();
    ASSERT_EQ((std::vector<std::string>{before[0], before[1], before[2], before[3]}),
              (std::vector<std::string>{"title", "identifiers", "type", "copies"}));
    header->moveSection(4, 2);  // "copies" onto "identifiers", from the right
    settle(*page);
    const auto after = page->table()->shownColumnKeys();
    EXPECT_EQ((std::vector<std::string>{after[0], after[1], after[2], after[3]}),
              (std::vector<std::string>{"title", "copies", "identifiers", "type"}));
    EXPECT_EQ(page->columnOrder(), after);
    EXPECT_EQ(preferences->read(collectionsColumnOrderKey("local-organization")), Json(after));
    header->moveSection(1, 3);  // "title" stays first
    settle(*page);
    EXPECT_EQ(page->table()->shownColumnKeys(), after);
    // The body holds one painted row; its right-click menu is the row's actions.
    EXPECT_EQ(page->table()->viewport()->bodyHeight(), 104);
}

TEST_F(CollectionsPageTest, TheGridViewIsSavedAndShowsTheRows) {
    addBook("Dune");
    addBook("Emma");
    auto page = openPage();
    page->saveViewMode("grid");
    settle(*page);
    EXPECT_TRUE(page->grid()->isVisible());
    EXPECT_FALSE(page->table()->isVisible());
    ASSERT_EQ(page->grid()->cardCount(), 2);
    EXPECT_EQ(preferences->read(collectionsViewModeKey("local-organization")), Json("grid"));
    // A tick selects the row; the page's rebuild keeps the same cards and shows the tick.
    CollectionsGridCard* second = page->grid()->card(1);
    second->checkBox()->click();
    settle(*page);
    EXPECT_EQ(page->selectedIds().size(), 1u);
    EXPECT_EQ(page->grid()->card(1), second);
    EXPECT_TRUE(second->checkBox()->isChecked());
    EXPECT_FALSE(page->grid()->card(0)->checkBox()->isChecked());
    // One copy still reads "copies"; the author line comes from the record.
    EXPECT_EQ(second->copiesButton()->text(), QStringLiteral("1 copies"));
    EXPECT_EQ(second->authorLabel()->property("fullText").toString(),
              QString::fromStdString(collectionRowAuthor(page->items().rows()[1])));
    auto again = openPage();
    EXPECT_EQ(again->viewMode(), "grid");
    // The table view drops the cards, so the hidden grid holds no height.
    page->saveViewMode("table");
    settle(*page);
    EXPECT_EQ(page->grid()->cardCount(), 0);
}

// The grid's columns follow its width (4 from 1000, 3 from 720, 2 from 460, else 1), its cards are
// 350 high and 14 apart, and the grid is as high as all its rows of cards.
TEST_F(CollectionsPageTest, TheGridLaysOutFourThreeTwoOrOneColumnsByWidth) {
    for (const char* title : {"Dune", "Emma", "Kim", "Ulysses", "Walden"}) addBook(title);
    auto pageServices = services();
    std::vector<std::string> copiesOpened;
    std::vector<std::string> catalogsOpened;
    pageServices.openCopies = [&](QWidget*, const CollectionCopiesRequest& request) -> std::optional<SessionCollectionRow> {
        copiesOpened.push_back(request.row.title);
        return std::nullopt;
    };
    pageServices.openCatalog = [&](QWidget*, const CollectionCatalogRequest& request) -> std::optional<SessionCollectionRow> {
        catalogsOpened.push_back(request.row.title);
        return std::nullopt;
    };
    auto page = std::make_unique<CollectionsPage>(pageServices);
    page->resize(1400, 900);
    page->show();
    settle(*page);
    page->saveViewMode("grid");
    settle(*page);
    ASSERT_EQ(page->grid()->cardCount(), 5);
    struct Case {
        int width;
        int columns;
    };
    for (const Case& c : {Case{1400, 4}, Case{1000, 4}, Case{999, 3}, Case{720, 3}, Case{700, 2}, Case{460, 2}, Case{459, 1}}) {
        EXPECT_EQ(CollectionsGrid::columnsFor(c.width), c.columns) << c.width;
    }
    CollectionsGrid grid({});
    grid.setContents(page->items().rows(), {}, {}, false, QString());
    grid.show();
    for (const Case& c : {Case{1000, 4}, Case{700, 2}, Case{400, 1}}) {
        grid.resize(c.width, 2000);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.columns(), c.columns) << c.width;
        const int rows = (5 + c.columns - 1) / c.columns;
        EXPECT_EQ(grid.layout()->minimumSize().height(), rows * 350 + (rows - 1) * 14) << c.width;
        EXPECT_EQ(grid.card(0)->height(), 350);
    }
    // The copies button adds a copy and "View details" opens the 360 view, each for its own row.
    const QString second = page->grid()->card(1)->titleLabel()->property("fullText").toString();
    page->grid()->card(1)->copiesButton()->click();
    page->grid()->card(1)->detailsButton()->click();
    settle(*page);
    EXPECT_EQ(copiesOpened, std::vector<std::string>{second.toStdString()});
    EXPECT_EQ(catalogsOpened, std::vector<std::string>{second.toStdString()});
}

// "Add Copy" opens the copies dialog over the page's repository; the saved copy is stored with its
// accession number and the row shows the new copy count.
TEST_F(CollectionsPageTest, AddCopyFromThePageStoresTheCopyAndTheRowCountsIt) {
    const std::string id = addBook("Dune");
    auto pageServices = services();
    int opened = 0;
    pageServices.openCopies = [&](QWidget* parent, const CollectionCopiesRequest& request) {
        ++opened;
        EXPECT_TRUE(request.canDeleteCopies);
        CollectionCopiesDialog dialog(collectionCopiesDialogOptions(request), parent);
        dialog.show();
        EXPECT_TRUE(processEventsUntil([&] { return !dialog.busy(); }));
        EXPECT_EQ(dialog.rows().rows().size(), 1u);
        dialog.startEditing();
        dialog.changeCell(0, "shelfLocation", "R-1");
        dialog.addCopies();
        dialog.changeCell(1, "accessionNumber", "Dune-2");
        std::optional<bool> saved;
        QObject::connect(&dialog, &CollectionCopiesDialog::saveFinished, &dialog, [&](bool ok) { saved = ok; });
        dialog.save();
        EXPECT_TRUE(processEventsUntil([&] { return saved.has_value(); }));
        EXPECT_EQ(saved, std::optional<bool>(true)) << dialog.errorMessage().toStdString();
        dialog.cancelOrClose();
        return dialog.savedRow();
    };
    auto page = std::make_unique<CollectionsPage>(pageServices);
    page->resize(1400, 900);
    page->show();
    settle(*page);
    ASSERT_EQ(page->items().rows().size(), 1u);
    EXPECT_EQ(page->items().rows()[0].copies, 1);
    const auto items = presentTableActions(page->rowActions(page->items().rows()[0]));
    ASSERT_FALSE(items.empty());
    items[0].onSelected();
    EXPECT_EQ(opened, 1);
    settle(*page);
    EXPECT_EQ(page->items().rows()[0].copies, 2);
    EXPECT_EQ(liveCopies(id), 2);
}

// The copies dialog suggests the library's shelf codes from the shelf location store, through the
// page's own wiring (page services, request, cell context, the shelf cell's autocomplete).
TEST_F(CollectionsPageTest, TheCopiesDialogSuggestsTheLibrarysShelfCodes) {
    addBook("Dune");
    for (const char* code : {"Annex-1", "Annex-2", "Basement"}) {
        store().libraryLocations().createLibraryLocationRow(
            {{"tenant_id", "local-organization"}, {"library_id", "L1"}, {"code", code}});
    }
    store().libraryLocations().createLibraryLocationRow(
        {{"tenant_id", "local-organization"}, {"library_id", "L2"}, {"code", "Annex-9"}});
    auto pageServices = services();
    pageServices.shelfOrganization = [] { return std::string("local-organization"); };
    pageServices.shelfCodes = [this](const std::string& organizationId, const std::string& libraryId,
                                     const std::string& text) {
        CollectionRepositoryBackend backend;
        backend.mode = [] { return AppMode::Local; };
        backend.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        return LibraryLocationRepository(std::move(backend)).shelfCodeSuggestions(organizationId, libraryId, text);
    };
    QStringList offered;
    pageServices.openCopies = [&](QWidget* parent, const CollectionCopiesRequest& request) {
        CollectionCopiesDialog dialog(collectionCopiesDialogOptions(request), parent);
        dialog.show();
        EXPECT_TRUE(processEventsUntil([&] { return !dialog.busy(); }));
        dialog.startEditing();
        AppAutocompleteField* shelf = nullptr;
        for (auto* field : dialog.findChildren<AppAutocompleteField*>()) {
            if (field->objectName() == QStringLiteral("shelf-location-L1")) shelf = field;
        }
        EXPECT_NE(shelf, nullptr);
        if (!shelf) return dialog.savedRow();
        ManualUiTimeSource time;
        shelf->input()->selectAll();
        QTest::keyClicks(shelf->input(), "anne");
        time.advance(AppAutocompleteField::kTypingPauseMs);
        EXPECT_TRUE(processEventsUntil([&] { return !shelf->isLoading(); }));
        offered = shelf->suggestions();
        dialog.cancelOrClose();
        return dialog.savedRow();
    };
    auto page = std::make_unique<CollectionsPage>(pageServices);
    page->resize(1400, 900);
    page->show();
    settle(*page);
    ASSERT_EQ(page->items().rows().size(), 1u);
    const auto items = presentTableActions(page->rowActions(page->items().rows()[0]));
    ASSERT_FALSE(items.empty());
    items[0].onSelected();
    settle(*page);
    EXPECT_EQ(offered, (QStringList{"Annex-1", "Annex-2"}));
}

// The road of a librarian adding copies while the organization numbers them: the dialog shows the
// store's provisional numbers, the save sends none, and the store's own numbers come back.
TEST_F(CollectionsPageTest, CopiesRoadAddsTwoCopiesInAutoModeAndShowsTheStoreNumbers) {
    const std::string id = addBook("Dune");
    accession->saveState("auto", accession->loadState().revision);
    auto pageServices = services();
    std::vector<std::string> provisional;
    std::vector<std::string> assigned;
    pageServices.openCopies = [&](QWidget* parent, const CollectionCopiesRequest& request) {
        EXPECT_EQ(request.accessionMode, "auto");
        CollectionCopiesDialog dialog(collectionCopiesDialogOptions(request), parent);
        dialog.show();
        EXPECT_TRUE(processEventsUntil([&] { return !dialog.busy(); }));
        EXPECT_TRUE(dialog.rows().accessionGenerated());
        int previews = 0;
        QObject::connect(&dialog, &CollectionCopiesDialog::accessionPreviewFinished, &dialog, [&] { ++previews; });
        dialog.addCopies();
        dialog.addCopies();
        EXPECT_TRUE(processEventsUntil([&] {
            return previews >= 1 && QThreadPool::globalInstance()->activeThreadCount() == 0;
        }));
        testing::processEventsFor(20);
        for (std::size_t i = 1; i < 3; ++i) provisional.push_back(dialog.rows().rows()[i].value("accessionNumber", ""));
        for (std::size_t i = 0; i < 3; ++i) dialog.changeCell(i, "shelfLocation", "R-" + std::to_string(i));
        std::optional<bool> saved;
        QObject::connect(&dialog, &CollectionCopiesDialog::saveFinished, &dialog, [&](bool ok) { saved = ok; });
        dialog.save();
        EXPECT_TRUE(processEventsUntil([&] { return saved.has_value(); }));
        EXPECT_EQ(saved, std::optional<bool>(true)) << dialog.errorMessage().toStdString();
        for (std::size_t i = 0; i < dialog.rows().rows().size(); ++i) {
            assigned.push_back(dialog.rows().rows()[i].value("accessionNumber", ""));
        }
        dialog.cancelOrClose();
        return dialog.savedRow();
    };
    auto page = std::make_unique<CollectionsPage>(pageServices);
    page->resize(1400, 900);
    page->show();
    settle(*page);
    ASSERT_EQ(page->items().rows().size(), 1u);
    const auto items = presentTableActions(page->rowActions(page->items().rows()[0]));
    ASSERT_FALSE(items.empty());
    items[0].onSelected();
    settle(*page);
    ASSERT_EQ(provisional.size(), 2u);
    EXPECT_FALSE(provisional[0].empty());
    EXPECT_NE(provisional[0], provisional[1]);
    ASSERT_EQ(assigned.size(), 3u);
    const std::set<std::string> distinct(assigned.begin(), assigned.end());
    EXPECT_EQ(distinct.size(), 3u);
    for (const auto& number : assigned) EXPECT_FALSE(number.empty());
    // Nothing else took a number meanwhile: the store kept what the preview showed.
    EXPECT_EQ(assigned[1], provisional[0]);
    EXPECT_EQ(assigned[2], provisional[1]);
    EXPECT_EQ(page->items().rows()[0].copies, 3);
    EXPECT_EQ(liveCopies(id), 3);
}

TEST_F(CollectionsPageTest, EditCatalogNeedsTheUpdatePermissionAndItsSaveReplacesTheRow) {
    addBook("Dune");
    auto pageServices = services();
    auto mayUpdate = std::make_shared<bool>(false);
    pageServices.hasPermission = [mayUpdate](std::string_view key) { return key != "collections.update" || *mayUpdate; };
    std::vector<bool> opened;
    pageServices.openCatalog = [&](QWidget*, const CollectionCatalogRequest& request) -> std::optional<SessionCollectionRow> {
        opened.push_back(request.editable);
        EXPECT_EQ(request.items, repository);
        EXPECT_FALSE(request.materialTypes.empty());
        if (!request.editable) return std::nullopt;
        SessionCollectionRow saved = request.row;
        saved.title = "Dune Messiah";
        return saved;
    };
    auto page = std::make_unique<CollectionsPage>(pageServices);
    page->resize(1400, 900);
    page->show();
    settle(*page);
    ASSERT_EQ(page->items().rows().size(), 1u);
    const auto row = page->items().rows()[0];
    auto labels = [&] {
        std::vector<std::string> result;
        for (const auto& item : presentTableActions(page->rowActions(row))) result.push_back(item.label.toStdString());
        return result;
    };
    EXPECT_EQ(labels(), (std::vector<std::string>{"View 360", "Add Copy"}));
    page->handleRowAction(row, CollectionRowAction::editCatalog);  // refused without the permission
    page->handleRowAction(row, CollectionRowAction::view360);
    EXPECT_EQ(opened, (std::vector<bool>{false}));
    EXPECT_EQ(page->items().rows()[0].title, "Dune");

    *mayUpdate = true;
    EXPECT_EQ(labels(), (std::vector<std::string>{"View 360", "Edit Catalog", "Add Copy"}));
    presentTableActions(page->rowActions(row))[1].onSelected();
    EXPECT_EQ(opened, (std::vector<bool>{false, true}));
    EXPECT_EQ(page->items().rows()[0].title, "Dune Messiah");
    ASSERT_TRUE(page->message());
    EXPECT_EQ(page->message()->toStdString(), "Catalog record updated successfully.");
}

TEST_F(CollectionsPageTest, ArabicTextsAndRowActionsWithoutTheMissingDialogs) {
    LocalizationScope::setLanguage("ar");
    addBook("Dune");
    auto page = openPage();
    EXPECT_EQ(page->addItemButton()->text(), QStringLiteral("إضافة مادة"));
    // Without the catalogue dialog only the copies action and the history are offered.
    const auto items = presentTableActions(page->rowActions(page->items().rows()[0]));
    ASSERT_EQ(items.size(), 1u);  // no audit history opener in this fixture
    items[0].onSelected();
    ASSERT_TRUE(page->message());
    EXPECT_EQ(page->messageType(), AppNotificationType::info);
}


// The application's settings announce a change: the page reloads only when the mode,
// organization or active library differs, and then starts over on page 1 of the new library with
// no selection and no library filter. The header's picker announcing the same change reloads
// nothing more.
TEST_F(CollectionsPageTest, ASettingsChangeOfScopeReloadsTheNewLibrary) {
    addBook("Dune");
    addBook("Emma");
    repository->create(payload("Branch book", {"L2"}, copyRows(1, "BR-")));
    auto activeLibrary = std::make_shared<std::string>("L1");
    auto pageServices = services();
    pageServices.activeLibraryId = [activeLibrary] { return *activeLibrary; };
    pageServices.scopeKey = [activeLibrary] { return "local|local-organization|" + *activeLibrary; };
    std::function<void()> announce;
    pageServices.watchSettings = [&announce](QObject*, std::function<void()> changed) { announce = std::move(changed); };
    auto page = std::make_unique<CollectionsPage>(pageServices);
    page->resize(1400, 900);
    page->show();
    settle(*page);
    ASSERT_TRUE(announce);
    page->setLibraryFilter("L1");
    page->setPerPage(1);
    settle(*page);
    page->goToPage(1);
    settle(*page);
    ASSERT_EQ(page->items().rows().size(), 1u);
    page->setRowSelected(page->items().rows()[0].id, true);
    EXPECT_EQ(page->page(), 1);

    // An announcement that changes nothing of the scope (a theme, a language) leaves the page.
    const auto loadsBefore = page->items().generation();
    announce();
    settle(*page);
    EXPECT_EQ(page->items().generation(), loadsBefore);
    EXPECT_EQ(page->page(), 1);
    EXPECT_FALSE(page->selectedIds().empty());

    *activeLibrary = "L2";
    announce();
    settle(*page);
    EXPECT_GT(page->items().generation(), loadsBefore);
    EXPECT_EQ(page->page(), 0);
    EXPECT_TRUE(page->selectedIds().empty());
    EXPECT_EQ(page->currentQuery().libraryId, "L2");
    EXPECT_EQ(page->searchCard()->librarySelect()->shownText(), "Branch");
    // The header's picker reports the same change afterwards: nothing is loaded again.
    const auto loadsAfter = page->items().generation();
    page->scopeChanged();
    settle(*page);
    EXPECT_EQ(page->items().generation(), loadsAfter);
}

// The search and filter selects are the app's select fields, and narrow widths rearrange the
// header and the search card.
TEST_F(CollectionsPageTest, SelectFieldsAndNarrowLayouts) {
    addBook("Dune");
    auto page = openPage();
    CollectionsSearchCard* card = page->searchCard();
    EXPECT_EQ(card->fieldSelect()->value(), std::optional<std::string>("all"));
    EXPECT_EQ(card->fieldSelect()->items().size(), 8u);
    EXPECT_EQ(card->matchSelect()->shownText(), "Contains");
    ASSERT_GE(card->materialTypeSelect()->items().size(), 2u);
    EXPECT_EQ(card->materialTypeSelect()->items()[1].value, "book");
    // The library select shows the effective library (the active one) among the loaded ones.
    EXPECT_EQ(card->librarySelect()->shownText(), "Main");

    // Wide: the header's buttons stand on the title's line; the search controls on one line.
    QTest::qWait(20);
    const auto middle = [&](QWidget* widget) { return widget->mapTo(page.get(), widget->rect().center()).y(); };
    EXPECT_NEAR(middle(page->refreshButton()), middle(page->totalLabel()), 4);
    EXPECT_EQ(card->fieldSelect()->width(), 190);
    EXPECT_NEAR(middle(card->fieldSelect()), middle(card->filtersButton()), 2);

    page->resize(560, 900);
    EXPECT_TRUE(processEventsUntil([&] { return card->width() < 600; }));
    testing::processEventsFor(30);
    // Under 600: "Search by" and the match mode take the whole width, one under the other; the
    // panel buttons share a line in halves; the header's two buttons share a line in halves.
    EXPECT_GT(card->fieldSelect()->width(), 400);
    EXPECT_EQ(card->matchSelect()->width(), card->fieldSelect()->width());
    EXPECT_GT(card->matchSelect()->y(), card->fieldSelect()->y());
    EXPECT_EQ(card->smartListButton()->y(), card->filtersButton()->y());
    EXPECT_EQ(card->smartListButton()->width(), card->filtersButton()->width());
    EXPECT_EQ(page->refreshButton()->y(), page->addItemButton()->y());
    EXPECT_NEAR(page->refreshButton()->width(), page->addItemButton()->width(), 1);
    EXPECT_GT(middle(page->refreshButton()), middle(page->totalLabel()) + 10);
    EXPECT_LE(card->width(), 560);
}

// The Material column draws each record's cover: a picture from a data address, the error mark
// for an address that is not fetched; text cells highlight the search matches.
TEST_F(CollectionsPageTest, TheMaterialColumnDrawsCoversAndCellsHighlightMatches) {
    QImage image(6, 9, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString dataUrl = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());

    CollectionsTable table({});
    CollectionsTableModel::Contents contents;
    SessionCollectionRow withCover = sessionRowFromPersisted(Json{{"id", "a"}, {"title", "Dune"}});
    withCover.imageUrl = dataUrl.toStdString();
    SessionCollectionRow plainWeb = sessionRowFromPersisted(Json{{"id", "b"}, {"title", "Emma"}});
    plainWeb.imageUrl = "http://covers.example/emma.jpg";
    contents.rows = {withCover, plainWeb};
    contents.columns =
        orderedCollectionColumns(collectionTableColumns({}, LocalizationScope::current()), defaultCollectionColumnOrder());
    contents.rowsRevision = 1;
    contents.searchText = "dun";
    table.setContents(std::move(contents), QStringLiteral("-"), "title", true);
    table.resize(1200, 400);
    table.show();
    table.grab();
    EXPECT_EQ(table.cellDelegate()->coverShown(dataUrl), CoverPreviewFrame::Shown::Picture);
    EXPECT_EQ(table.cellDelegate()->coverShown(QStringLiteral("http://covers.example/emma.jpg")),
              CoverPreviewFrame::Shown::Error);
    const QString html = CollectionsCellDelegate::highlightedHtml(QStringLiteral("Dune <b>"), QStringLiteral("dun"), true, false);
    EXPECT_TRUE(html.startsWith(QStringLiteral("<span style=\"background-color:#FDE68A;color:#0F172A;font-weight:900\">Dun</span>")))
        << html.toStdString();
    EXPECT_TRUE(html.endsWith(QStringLiteral("e &lt;b&gt;...")));
}

// A signed-in cloud repository of organization "org-7" whose files lie in `folder`.
static CollectionRepositoryBackend cloudBackendOfOrg7(testing::FakeCloudApi& cloud, const testing::TemporaryDirectory& folder) {
    CollectionRepositoryBackend backend;
    backend.mode = [] { return AppMode::Cloud; };
    backend.tenantId = [] { return std::optional<std::string>("org-7"); };
    backend.cloudApi = [api = cloud.client()] { return api; };
    backend.cloudDataDirectory = [&folder] { return folder.path(); };
    backend.temporaryDirectory = [&folder] { return folder.path(); };
    return backend;
}

// Saving the copies dialog of an eBook in cloud mode: the newly chosen file is uploaded first (to
// the record's library), then the copy table goes out with the stored path instead of the file on
// the user's disk. A refused upload stops the save before the table is sent.
TEST(CollectionsCopyCallbacksTest, ACloudCopySaveUploadsTheChosenFileFirst) {
    testing::FakeCloudApi cloud;
    cloud.signIn();
    testing::TemporaryDirectory folder;
    auto repository = std::make_shared<CollectionItemRepository>(cloudBackendOfOrg7(cloud, folder));
    const auto source = folder.path() / "Guide.epub";
    std::ofstream(source) << "epub bytes";

    std::vector<std::string> order;
    cloud.server.on("POST", "/collection/items/digital-resources", [&](const testing::FakeHttpRequest&) {
        order.push_back("upload");
        return testing::FakeHttpResponse::json(200, R"({"ok":true})");
    });
    Json sentRows;
    cloud.server.on("PUT", "/collection/items/item-1/copies", [&](const testing::FakeHttpRequest& request) {
        order.push_back("save");
        sentRows = Json::parse(request.body)["copyRows"];
        return testing::FakeHttpResponse::json(200, Json{{"item", {{"id", "item-1"}, {"title", "Guide"}, {"copies", 1}}}}.dump());
    });

    SessionCollectionRow record;
    record.id = "item-1";
    record.title = "Guide";
    record.typeKey = "ebook";
    record.libraryIds = {"L2"};
    const auto callbacks = collectionCopiesCallbacks(repository, {}, "L9");
    const Json rows = Json::array({Json{{"accessionNumber", "E-1"},
                                        {"chooseFile", Json{{"name", "Guide.epub"}, {"resourceKey", "g1"},
                                                            {"sourcePath", source.string()}}}}});
    callbacks.saveCopyRows(record, rows, Json::object());
    EXPECT_EQ(order, (std::vector<std::string>{"upload", "save"}));
    ASSERT_EQ(sentRows.size(), 1u);
    EXPECT_EQ(sentRows[0]["chooseFile"], "/org-7/Collections/eBooks/E-1-g1.epub");
    EXPECT_EQ(sentRows[0]["digitalStorageScope"], "cloud");
    const auto uploads = cloud.server.requests();
    ASSERT_FALSE(uploads.empty());
    EXPECT_NE(uploads.front().body.find("name=\"library_id\"\r\n\r\nL2\r\n"), std::string::npos);

    order.clear();
    cloud.server.on("POST", "/collection/items/digital-resources", [&](const testing::FakeHttpRequest&) {
        order.push_back("upload");
        return testing::FakeHttpResponse::json(500, R"({"message":"Storage offline"})");
    });
    EXPECT_EQ(testing::messageOf<std::exception>([&] { callbacks.saveCopyRows(record, rows, Json::object()); }),
              "The digital file could not be uploaded. Your entries are preserved. Use Save again to retry.");
    EXPECT_EQ(order, std::vector<std::string>{"upload"});
}

// A new eBook from the add-item dialog: its chosen file is uploaded to the payload's first library
// before the item is created, and the payload keeps everything else.
TEST(CollectionsCopyCallbacksTest, ANewItemsChosenFileIsStoredBeforeTheItemIsCreated) {
    testing::FakeCloudApi cloud;
    cloud.signIn();
    testing::TemporaryDirectory folder;
    CollectionItemRepository repository(cloudBackendOfOrg7(cloud, folder));
    const auto source = folder.path() / "Atlas.epub";
    std::ofstream(source) << "epub bytes";
    cloud.server.on("POST", "/collection/items/digital-resources",
                    [](const testing::FakeHttpRequest&) { return testing::FakeHttpResponse::json(200, R"({"ok":true})"); });

    const Json chosen{{"name", "Atlas.epub"}, {"resourceKey", "a1"}, {"sourcePath", source.string()}};
    const Json row{{"accessionNumber", "E-7"}, {"chooseFile", chosen}};
    const Json payload{{"materialTypeKey", "ebook"},
                       {"libraryIds", Json::array({"L3"})},
                       {"dataFields", {{"basic", {{"title", "Atlas"}}}}},
                       {"copyFields", {{"standard", row}}},
                       {"copyRows", Json::array({row})}};
    const Json ready = newItemWithStoredFiles(repository, payload, {}, "L9");
    EXPECT_EQ(ready["copyRows"][0]["chooseFile"], "/org-7/Collections/eBooks/E-7-a1.epub");
    EXPECT_EQ(ready["copyFields"]["standard"]["chooseFile"], "/org-7/Collections/eBooks/E-7-a1.epub");
    EXPECT_EQ(ready["dataFields"], payload["dataFields"]);
    const auto uploads = cloud.server.requests();
    ASSERT_FALSE(uploads.empty());
    EXPECT_NE(uploads.front().body.find("name=\"library_id\"\r\n\r\nL3\r\n"), std::string::npos);
}


namespace {

// A label service that answers like the cloud: the new list's id only inside "list".
struct LabelListCalls {
    std::vector<std::vector<std::string>> copyIds;
    std::vector<std::string> names;
    std::vector<std::string> organizations;
    std::vector<std::string> workspaces;
};

void offerLabelLists(CollectionsPageServices& services, const std::shared_ptr<LabelListCalls>& calls) {
    services.labelOrganization = [] { return std::string(" "); };
    services.createLabelList = [calls](const std::string& organization, const std::string& name,
                                       const std::string& description, const std::string& sourceType,
                                       const std::vector<std::string>& copyIds) {
        EXPECT_EQ(description, "Created from selected collection rows.");
        EXPECT_EQ(sourceType, "collections");
        calls->organizations.push_back(organization);
        calls->names.push_back(name);
        calls->copyIds.push_back(copyIds);
        return Json{{"list", {{"uuid", "list-" + std::to_string(calls->copyIds.size())}}}};
    };
}

}  // namespace

// "Print Labels" turns every copy of the record into a label list and opens the label printing
// workspace on it; the page stays busy until the workspace is left, so a second request meanwhile
// is ignored.
TEST_F(CollectionsPageTest, PrintLabelsListsTheRecordsCopiesAndStaysBusyInTheWorkspace) {
    const std::string dune = repository->create(payload("Dune", {"L1"}, copyRows(2, "D-")))["id"].get<std::string>();
    addBook("Emma");
    auto pageServices = services();
    auto calls = std::make_shared<LabelListCalls>();
    offerLabelLists(pageServices, calls);
    CollectionsPage* shown = nullptr;
    pageServices.openLabelPrinting = [&](QWidget*, const std::string& listId) {
        calls->workspaces.push_back(listId);
        EXPECT_TRUE(shown->batchBusy());
        shown->createLabelListForCollectionIds({dune});  // ignored while the workspace is open
        ASSERT_TRUE(shown->message());
        EXPECT_EQ(shown->message()->toStdString(),
                  "Label list prepared for " + std::to_string(calls->copyIds.back().size()) + " copies.");
    };
    auto page = std::make_unique<CollectionsPage>(pageServices);
    shown = page.get();
    page->resize(1400, 900);
    page->show();
    settle(*page);
    const auto row = page->items().rows()[0];
    ASSERT_EQ(row.id, dune);
    std::vector<std::string> labels;
    for (const auto& item : presentTableActions(page->rowActions(row))) labels.push_back(item.label.toStdString());
    EXPECT_EQ(labels, (std::vector<std::string>{"Add Copy", "Print Labels"}));

    page->handleRowAction(row, CollectionRowAction::printLabels);
    EXPECT_TRUE(page->batchBusy());
    settle(*page);
    EXPECT_FALSE(page->batchBusy());
    ASSERT_EQ(calls->copyIds.size(), 1u);
    EXPECT_EQ(calls->copyIds[0].size(), 2u);
    EXPECT_EQ(calls->organizations[0], "local-organization");
    EXPECT_TRUE(calls->names[0].rfind("Collection labels 20", 0) == 0) << calls->names[0];
    EXPECT_EQ(calls->names[0].size(), std::string("Collection labels yyyy-MM-dd HH:mm").size());
    EXPECT_EQ(calls->workspaces, (std::vector<std::string>{"list-1"}));
    EXPECT_EQ(calls->copyIds.size(), 1u);  // the request made from the workspace was ignored

    // From the batch bar: blank-padded and repeated ids count once each.
    page->setRowSelected(page->items().rows()[1].id, true);
    page->setRowSelected(dune, true);
    ASSERT_TRUE(page->batchBar()->labelsButton()->isVisible());
    EXPECT_EQ(page->batchBar()->labelsButton()->text(), "Create label list");
    page->batchBar()->labelsButton()->click();
    settle(*page);
    ASSERT_EQ(calls->copyIds.size(), 2u);
    EXPECT_EQ(calls->copyIds[1].size(), 3u);
    EXPECT_EQ(page->selectedIds().size(), 2u);  // the selection stays
}

// Failures name what went wrong after "Unable to prepare label list.": a record without copies,
// the store's refusal of more than 1,000 records; the page is usable again afterwards.
TEST_F(CollectionsPageTest, LabelListRefusalsAreShownAndFreeThePage) {
    const std::string bare = repository->create(payload("Bare", {"L1"}, Json::array()))["id"].get<std::string>();
    auto pageServices = services();
    auto calls = std::make_shared<LabelListCalls>();
    offerLabelLists(pageServices, calls);
    auto page = std::make_unique<CollectionsPage>(pageServices);
    page->resize(1400, 900);
    page->show();
    settle(*page);

    page->createLabelListForCollectionIds({" " + bare + " "});
    settle(*page);
    EXPECT_FALSE(page->batchBusy());
    ASSERT_TRUE(page->message());
    EXPECT_EQ(page->messageType(), AppNotificationType::error);
    EXPECT_EQ(page->message()->toStdString(), "Unable to prepare label list. No copies are available for the selected rows.");

    std::vector<std::string> many;
    for (int i = 0; i < 1001; ++i) many.push_back("record-" + std::to_string(i));
    page->createLabelListForCollectionIds(many);
    settle(*page);
    EXPECT_FALSE(page->batchBusy());
    EXPECT_EQ(page->message()->toStdString(),
              "Unable to prepare label list. Copy batch criteria are limited to 1000 catalogue records per request.");
    EXPECT_TRUE(calls->copyIds.empty());

    // Nothing to do: no word at all.
    page->dismissMessage();
    page->createLabelListForCollectionIds({" ", ""});
    EXPECT_FALSE(page->batchBusy());
    EXPECT_FALSE(page->message());
}

TEST_F(CollectionsPageTest, WithoutALabelServiceNoLabelActionIsOffered) {
    addBook("Dune");
    auto page = openPage();
    std::vector<std::string> labels;
    for (const auto& item : presentTableActions(page->rowActions(page->items().rows()[0]))) {
        labels.push_back(item.label.toStdString());
    }
    EXPECT_EQ(labels, std::vector<std::string>{"Add Copy"});
    page->setRowSelected(page->items().rows()[0].id, true);
    EXPECT_FALSE(page->batchBar()->labelsButton()->isVisible());
    page->handleRowAction(page->items().rows()[0], CollectionRowAction::printLabels);
    EXPECT_FALSE(page->batchBusy());
}

// A page opened to review one record shows it in the catalogue dialog at once (editable only
// with the review's permission to edit and "collections.update"), then reloads its list; a record
// that cannot be found leaves the page usable with the findings message.
TEST_F(CollectionsPageTest, AnExactReviewOpensTheRecordAndAFailedOneSaysSo) {
    const std::string dune = addBook("Dune");
    for (const bool mayUpdate : {true, false}) {
        SCOPED_TRACE(mayUpdate);
        auto pageServices = services();
        pageServices.hasPermission = [mayUpdate](std::string_view key) { return key != "collections.update" || mayUpdate; };
        std::vector<std::pair<std::string, bool>> opened;
        pageServices.openCatalog = [&](QWidget*, const CollectionCatalogRequest& request) -> std::optional<SessionCollectionRow> {
            opened.emplace_back(request.row.title, request.editable);
            return std::nullopt;
        };
        CollectionsPageStart start;
        start.reviewItemId = dune;
        start.reviewLibraryId = "L1";
        start.reviewEditable = true;
        auto page = std::make_unique<CollectionsPage>(pageServices, start);
        page->show();
        ASSERT_TRUE(processEventsUntil([&] { return !opened.empty(); }));
        settle(*page);
        EXPECT_EQ(opened, (std::vector<std::pair<std::string, bool>>{{"Dune", mayUpdate}}));
        EXPECT_FALSE(page->message());
    }

    auto pageServices = services();
    int opened = 0;
    pageServices.openCatalog = [&](QWidget*, const CollectionCatalogRequest&) -> std::optional<SessionCollectionRow> {
        ++opened;
        return std::nullopt;
    };
    CollectionsPageStart gone;
    gone.reviewItemId = "tenant-catalog:missing:library:L1";
    auto page = std::make_unique<CollectionsPage>(pageServices, gone);
    page->show();
    ASSERT_TRUE(processEventsUntil([&] { return page->message().has_value(); }));
    settle(*page);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(page->messageType(), AppNotificationType::error);
    EXPECT_EQ(page->message()->toStdString(), "Could not load the findings. Retry to refresh this page.");
    EXPECT_EQ(titles(*page), std::vector<std::string>{"Dune"});
}

// A donation handed to the page opens the add-item dialog by itself after the first frame,
// prefilled from the donation.
TEST_F(CollectionsPageTest, ADonationOpensTheAddItemDialogPrefilled) {
    auto pageServices = services();
    CollectionsPageStart start;
    start.initialDonation = Json{{"item_type", "book"}, {"quantity", "2"}, {"party_name", "Ann"}, {"item_title", "Gift"}};
    Json values;
    // Watches for the dialog from inside its own event loop.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CollectionAddItemDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll.stop();
        values = dialog->values();
        dialog->cancelButton()->click();
    });
    poll.start();
    auto page = std::make_unique<CollectionsPage>(pageServices, start);
    page->show();
    ASSERT_TRUE(processEventsUntil([&] { return !values.is_null(); }));
    settle(*page);
    EXPECT_EQ(values["dataFields"]["basic"]["title"], "Gift");
    EXPECT_EQ(values["copyRows"].size(), 2u);
    EXPECT_EQ(values["copyRows"][0]["vendor"], "Ann");
}

// Before the libraries have arrived the dialogs get the active library under the organization's
// name, or under "Main Library" in the interface language when the organization has none.
TEST_F(CollectionsPageTest, TheStandInLibraryTakesTheOrganizationsNameElseATranslatedName) {
    LocalizationScope::setLanguage("ar");
    addBook("Dune");
    for (const std::string establishment : {"City Library", "  "}) {
        auto pageServices = services();
        pageServices.loadLibraries = nullptr;
        pageServices.establishmentName = [establishment] { return establishment; };
        std::vector<Library> offered;
        pageServices.openCopies = [&](QWidget*, const CollectionCopiesRequest& request) -> std::optional<SessionCollectionRow> {
            offered = request.libraries;
            return std::nullopt;
        };
        auto page = std::make_unique<CollectionsPage>(pageServices);
        page->show();
        settle(*page);
        page->handleRowAction(page->items().rows()[0], CollectionRowAction::copies);
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered[0].id, "L1");
        EXPECT_TRUE(offered[0].isMain);
        EXPECT_EQ(offered[0].name, establishment == "City Library" ? establishment : "\u0627\u0644\u0645\u0643\u062a\u0628\u0629 \u0627\u0644\u0631\u0626\u064a\u0633\u064a\u0629");
    }
}

// In Arabic the table names built-in fields and types in Arabic; a title stays as typed.
TEST_F(CollectionsPageTest, TheTableNamesBuiltInFieldsAndTypesInTheInterfaceLanguage) {
    LocalizationScope::setLanguage("ar");
    addBook("Dune");
    auto page = openPage();
    CollectionsTableModel* model = page->table()->model();
    const SessionCollectionRow& row = page->items().rows()[0];
    QStringList headers;
    std::map<std::string, QString> cells;
    for (int section = 1; section < model->columnCount(); ++section) {
        const CollectionTableColumn* column = model->columnAt(section);
        headers << model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        cells[column->key] = model->cellText(row, *column);
    }
    for (const char* english : {"Title", "Subtitle", "Author"}) {
        EXPECT_FALSE(headers.contains(QString::fromLatin1(english))) << headers.join(u'|').toStdString();
    }
    const auto author = *catalogueFieldLabel("author", AppLanguage::Arabic);
    EXPECT_TRUE(headers.contains(QString::fromUtf8(author.data(), static_cast<qsizetype>(author.size()))));
    EXPECT_EQ(cells["type"], QStringLiteral("\u0643\u062a\u0627\u0628"));
    EXPECT_EQ(cells["data:basic:title"], QStringLiteral("Dune"));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
