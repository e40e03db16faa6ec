#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/widgets/app_select_field.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/small_data_table.h"
#include "features/library_locations/presentation/inventory/inventory_item_tile.h"
#include "features/library_locations/presentation/inventory/inventory_start_dialog.h"
#include "features/library_locations/presentation/inventory/inventory_workspace_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::InventoryWorkspaceTest;
using testing::processEventsUntil;
using Json = nlohmann::ordered_json;

QStringList menuLabels(const InventoryItemTile* tile) {
    QStringList labels;
    if (!tile || !tile->menu()) return labels;
    for (const auto& item : presentTableActions(tile->menu()->items())) labels << item.label;
    return labels;
}

const InventoryItemTile* tileOf(const InventoryWorkspace& workspace, const std::string& identifier) {
    for (const InventoryItemTile* tile : workspace.tiles()) {
        if (tile->item()["identifier"] == identifier) return tile;
    }
    return nullptr;
}

bool present(const Json& item, const char* key) {
    return item.contains(key) && !item[key].is_null() && item[key] != "";
}

void runAction(const InventoryItemTile* tile, const QString& label) {
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(tile->menu(), nullptr);
    for (const auto& item : presentTableActions(tile->menu()->items())) {
        if (item.label == label) {
            item.onSelected();
            return;
        }
    }
    FAIL() << "no action " << label.toStdString();
}

}  // namespace

TEST_F(InventoryWorkspaceTest, StartNeedsANameAndAllShelvesOrAChosenOne) {
    const std::vector<Json> shelves{{{"code", "A-1"}, {"name", "Fiction"}}, {{"code", "B-2"}}};
    InventoryStartDialog dialog(shelves, QStringLiteral("Stock check - 19/12/2026"));
    ASSERT_EQ(dialog.locationBoxes().size(), 2u);
    EXPECT_EQ(dialog.locationBoxes()[0]->text(), "A-1 — Fiction");
    EXPECT_EQ(dialog.locationBoxes()[1]->text(), "B-2 — ");
    EXPECT_TRUE(dialog.startButton()->isEnabled());
    dialog.nameField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(dialog.startButton()->isEnabled());
    dialog.nameField()->setText(QStringLiteral("Spring"));
    dialog.allLocationsBox()->setChecked(false);
    EXPECT_FALSE(dialog.startButton()->isEnabled());
    dialog.locationBoxes()[1]->setChecked(true);
    dialog.locationBoxes()[0]->setChecked(true);
    EXPECT_TRUE(dialog.startButton()->isEnabled());
    // The shelves stay chosen, in the order they were ticked, when all shelves are ticked again.
    dialog.allLocationsBox()->setChecked(true);
    EXPECT_EQ(dialog.chosenCodes(), (std::vector<std::string>{"B-2", "A-1"}));
    dialog.startButton()->click();
    const auto choice = dialog.choice();
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->name, "Spring");
    EXPECT_TRUE(choice->allLocations);
    EXPECT_EQ(choice->codes, (std::vector<std::string>{"B-2", "A-1"}));
}

TEST_F(InventoryWorkspaceTest, ARefusedStartKeepsTheDialogWithItsNameAndShelves) {
    const std::vector<Json> shelves{{{"code", "A-1"}, {"name", "Fiction"}}, {{"code", "B-2"}}};
    std::vector<InventoryStartChoice> sent;
    std::optional<InPlaceSave::Reply> pending;
    InventoryStartDialog dialog(shelves, QStringLiteral("Stock check"), nullptr,
                                [&](const InventoryStartChoice& choice, InPlaceSave::Reply reply) {
                                    sent.push_back(choice);
                                    pending = std::move(reply);
                                });
    dialog.show();
    dialog.nameField()->setText(QStringLiteral("  Spring  "));
    dialog.allLocationsBox()->setChecked(false);
    dialog.locationBoxes()[1]->setChecked(true);
    dialog.startButton()->click();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "Spring");
    EXPECT_FALSE(sent[0].allLocations);
    EXPECT_EQ(sent[0].codes, std::vector<std::string>{"B-2"});
    // While it starts, the form is locked and a second click sends nothing.
    EXPECT_FALSE(dialog.startButton()->isEnabled());
    EXPECT_FALSE(dialog.nameField()->isEnabled());
    dialog.startButton()->click();
    EXPECT_EQ(sent.size(), 1u);

    (*pending)(std::string("A selected shelf already has an open stock check. Continue that check first."));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.saver()->refusal(), "A selected shelf already has an open stock check. Continue that check first.");
    EXPECT_EQ(dialog.nameField()->text(), "  Spring  ");
    EXPECT_FALSE(dialog.allLocationsBox()->isChecked());
    EXPECT_TRUE(dialog.locationBoxes()[1]->isChecked());
    EXPECT_TRUE(dialog.startButton()->isEnabled());
    EXPECT_TRUE(dialog.nameField()->isEnabled());

    // Changing what is sent clears the refusal; a refusal without words shows the dialog's own.
    dialog.locationBoxes()[0]->setChecked(true);
    EXPECT_TRUE(dialog.saver()->refusal().isEmpty());
    dialog.startButton()->click();
    (*pending)(std::string());
    EXPECT_EQ(dialog.saver()->refusal(), "The stock check could not be started. Try again.");

    dialog.startButton()->click();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].codes, (std::vector<std::string>{"B-2", "A-1"}));
    (*pending)(std::nullopt);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(InventoryWorkspaceTest, StartingACheckOpensItsViewAndTheListShowsItAfterwards) {
    startAnswer = InventoryStartChoice{"Spring check", {"A-1"}, false};
    auto workspace = open();
    EXPECT_EQ(workspace->sessions().size(), 0u);
    EXPECT_TRUE(workspace->sessionsTable()->showsEmptyState());
    workspace->start();
    ASSERT_TRUE(processEventsUntil([&] { return !opened.empty() && !workspace->isBusy(); }));
    settle(*workspace);
    EXPECT_EQ(offeredName, "Stock check - 19/12/2026");
    ASSERT_EQ(offeredShelves.size(), 2u);
    EXPECT_EQ(opened[0]["name"], "Spring check");
    EXPECT_EQ(opened[0]["locationCodes"], Json::array({"A-1"}));
    ASSERT_EQ(workspace->sessions().size(), 1u);
    EXPECT_EQ(workspace->sessions()[0]["expectedCount"], 2);
    auto* model = workspace->sessionsTable()->scrollingView()->model();
    EXPECT_EQ(model->index(0, 1).data().toString(), "A-1");
    EXPECT_EQ(model->index(0, 3).data().toString(), "Open");
    EXPECT_EQ(model->index(0, 5).data().toString(), "1");

    // The report and checklist of the row menu open the check for their print.
    auto* view = workspace->sessionsTable()->stickyView();
    auto* menu = TableActionMenu::fromWidget(view->indexWidget(view->model()->index(0, 6)));
    ASSERT_NE(menu, nullptr);
    const auto actions = presentTableActions(menu->items());
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[1].label, "Generate report");
    actions[1].onSelected();
    settle(*workspace);
    actions[2].onSelected();
    settle(*workspace);
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_EQ(openedFor, (std::vector<InventoryOpenAction>{InventoryOpenAction::Verify, InventoryOpenAction::Report,
                                                           InventoryOpenAction::Checklist}));

    // The check opened for a print starts it once its first load has ended.
    auto check = open(opened[0]);
    check->printOnceLoaded(false);
    settle(*check);
    EXPECT_TRUE(testing::processEventsUntil([&] { return printer->dialogJobs.size() == 1u; }));
    check.reset();

    // A shelf with an open check cannot start another one: the store's refusal goes to the start
    // dialog, which stays open; nothing opens and no notification covers it.
    workspace->start();
    ASSERT_TRUE(processEventsUntil([&] { return !startRefusal.isEmpty(); }));
    settle(*workspace);
    EXPECT_EQ(startRefusal, "A selected shelf already has an open stock check. Continue that check first.");
    EXPECT_TRUE(notice(*workspace).isEmpty());
    EXPECT_EQ(opened.size(), 3u);
}

TEST_F(InventoryWorkspaceTest, ScansReportTheirResultWarnOnDuplicatesAndUpdateTheCounts) {
    const Json session = startSession(Json::array({"A-1", "B-2"}));
    auto workspace = open(session);
    EXPECT_EQ(workspace->shelf(), "A-1");
    EXPECT_EQ(workspace->countLabel("expectedCount")->text(), "2");
    EXPECT_TRUE(workspace->scanRow()->isVisibleTo(workspace.get()));

    // Enter in a blank field sends nothing.
    typeScan(*workspace, QStringLiteral("   "));
    settle(*workspace);
    EXPECT_TRUE(scannedIdentifiers(session).empty());

    typeScan(*workspace, QStringLiteral(" ACC-a1 "));
    settle(*workspace);
    EXPECT_EQ(notice(*workspace), "Found");
    EXPECT_TRUE(workspace->scanField()->text().isEmpty());
    EXPECT_EQ(workspace->countLabel("scannedCount")->text(), "1");
    EXPECT_EQ(workspace->countLabel("foundCount")->text(), "1");

    typeScan(*workspace, QStringLiteral("ACC-a1"));
    settle(*workspace);
    EXPECT_EQ(notice(*workspace), "This item was already scanned.");

    // A copy of the other shelf is misplaced here; an identifier of no copy is unknown and offers
    // only to be ignored.
    typeScan(*workspace, QStringLiteral("ACC-b1"));
    settle(*workspace);
    EXPECT_EQ(notice(*workspace), "Misplaced");
    typeScan(*workspace, QStringLiteral("NO-SUCH"));
    settle(*workspace);
    EXPECT_EQ(notice(*workspace), "Unknown");
    EXPECT_EQ(workspace->countLabel("unknownCount")->text(), "1");
    EXPECT_FALSE(workspace->countLabel("unknownCount")->styleSheet().isEmpty());
    EXPECT_TRUE(workspace->countLabel("foundCount")->styleSheet().isEmpty());
    EXPECT_EQ(menuLabels(tileOf(*workspace, "NO-SUCH")), QStringList{"Ignore discrepancy"});
    EXPECT_EQ(menuLabels(tileOf(*workspace, "ACC-b1")),
              (QStringList{"Mark item found", "Mark item missing", "Move to verified shelf", "Ignore discrepancy"}));
    const InventoryItemTile* pending = tileOf(*workspace, "ACC-a2");
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->lineText(), QStringLiteral("\u2068ACC-a2\u2069 · Expected location: \u2068A-1\u2069 · Observed location: \u2068-\u2069"));
    EXPECT_EQ(menuLabels(pending).front(), "Mark as found");

    // Filters go to the store: "Unknown" shows the one unknown item.
    workspace->setResultFilter("unknown");
    settle(*workspace);
    ASSERT_EQ(workspace->items().size(), 1u);
    EXPECT_EQ(workspace->items()[0]["identifier"], "NO-SUCH");
}

TEST_F(InventoryWorkspaceTest, AReloadUpdatesTheTilesOfItemsThatStayInPlace) {
    const Json session = startSession(Json::array({"A-1", "B-2"}));
    auto workspace = open(session);
    const InventoryItemTile* first = tileOf(*workspace, "ACC-a1");
    const InventoryItemTile* second = tileOf(*workspace, "ACC-a2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const QStringList pendingChips = first->chipTexts();
    EXPECT_EQ(menuLabels(first).front(), "Mark as found");
    // The copy on loan keeps a menu while busy, without "Mark as found".
    const TableActionMenu* secondMenu = second->menu();
    ASSERT_NE(secondMenu, nullptr);

    // While the scan runs the pending items offer nothing; the tiles stay.
    gate.close();
    typeScan(*workspace, QStringLiteral("ACC-a1"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(workspace->isBusy());
    EXPECT_EQ(tileOf(*workspace, "ACC-a1"), first);
    EXPECT_EQ(first->menu(), nullptr);
    ASSERT_NE(second->menu(), nullptr);
    EXPECT_NE(second->menu(), secondMenu);
    EXPECT_NE(menuLabels(second).front(), "Mark as found");
    gate.open();
    settle(*workspace);

    // The scanned item keeps its tile with its new result, texts and menu; the other one gets back
    // the very menu it had.
    EXPECT_EQ(tileOf(*workspace, "ACC-a1"), first);
    EXPECT_EQ(tileOf(*workspace, "ACC-a2"), second);
    EXPECT_NE(first->chipTexts(), pendingChips);
    EXPECT_EQ(first->chipTexts().front(), "Found");
    EXPECT_EQ(first->item()["result"], "found");
    EXPECT_EQ(menuLabels(first).front(), "Mark item found");
    EXPECT_EQ(second->menu(), secondMenu);
    EXPECT_EQ(menuLabels(second).front(), "Mark as found");
    EXPECT_EQ(workspace->tiles().size(), workspace->items().size());
    for (std::size_t i = 0; i < workspace->tiles().size(); ++i) {
        EXPECT_EQ(workspace->tiles()[i]->item()["id"], workspace->items()[i]["id"]) << i;
    }

    // A kept menu acts on the item its tile shows now.
    runAction(second, "Mark as found");
    settle(*workspace);
    EXPECT_EQ(tileOf(*workspace, "ACC-a2"), second);
    EXPECT_TRUE(present(second->item(), "verifiedAt") || present(second->item(), "scannedAt"));
    EXPECT_NE(menuLabels(second).front(), "Mark as found");

    // Another shelf's page: the tiles of items that went are gone.
    workspace->chooseShelf("B-2");
    settle(*workspace);
    EXPECT_EQ(tileOf(*workspace, "ACC-a1"), nullptr);
    EXPECT_NE(tileOf(*workspace, "ACC-b1"), nullptr);
    EXPECT_EQ(workspace->tiles().size(), 1u);
}

TEST_F(InventoryWorkspaceTest, ASessionWithoutShelvesSendsAnEmptyShelfAndShowsTheRefusal) {
    const Json session = startSession(Json::array({"A-1", "B-2"}));
    auto single = open(Json{{"id", session["id"]}, {"name", "Spring check"}, {"status", "active"}, {"locationCode", "A-1"}});
    EXPECT_EQ(single->shelf(), "A-1");
    EXPECT_EQ(single->shelfField()->value(), std::optional<std::string>("A-1"));
    single.reset();

    auto none = open(Json{{"id", session["id"]}, {"name", "Spring check"}, {"status", "active"}});
    // The store takes an empty shelf only for a check of one shelf; this one has two.
    none->scan(std::string("ACC-a1"));
    settle(*none);
    EXPECT_EQ(none->shelf(), "");
    EXPECT_EQ(notice(*none), "Choose the shelf you are checking.");
    typeScan(*none, QStringLiteral("ACC-a1"));
    settle(*none);
    // A failed scan leaves its text in the field.
    EXPECT_EQ(none->scanField()->text(), "ACC-a1");
    EXPECT_TRUE(scannedIdentifiers(session).empty());
}

TEST_F(InventoryWorkspaceTest, ABurstOfScansWhileOneIsInFlightIsRecordedInOrder) {
    const Json session = startSession(Json::array({"A-1"}));
    auto workspace = open(session);
    gate.close();
    std::vector<std::string> sent;
    for (int i = 1; i <= 20; ++i) {
        const QString code = QStringLiteral("X-%1").arg(i, 2, 10, QLatin1Char('0'));
        sent.push_back(code.toStdString());
        typeScan(*workspace, code);
        QCoreApplication::processEvents();
        EXPECT_TRUE(workspace->scanField()->text().isEmpty());
    }
    EXPECT_TRUE(workspace->isBusy());
    EXPECT_EQ(workspace->recordButton()->text(), "Loading...");
    EXPECT_FALSE(workspace->recordButton()->isEnabled());
    gate.open();
    settle(*workspace);
    EXPECT_EQ(scannedIdentifiers(session), sent);
    EXPECT_EQ(workspace->countLabel("unknownCount")->text(), "20");
    EXPECT_EQ(workspace->page(), 1);
}

TEST_F(InventoryWorkspaceTest, AResolutionAskedForWhileBusyWaitsForTheRunningStep) {
    const Json session = startSession(Json::array({"A-1", "B-2"}));
    auto workspace = open(session);
    typeScan(*workspace, QStringLiteral("ACC-b1"));
    settle(*workspace);
    const InventoryItemTile* misplaced = tileOf(*workspace, "ACC-b1");
    gate.close();
    typeScan(*workspace, QStringLiteral("NO-SUCH"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(workspace->isBusy());
    runAction(misplaced, "Move to verified shelf");
    EXPECT_EQ(questions.back(),
              "Actions | Apply this change to the item record? This action is recorded in its history.");
    gate.open();
    settle(*workspace);
    EXPECT_EQ(copyText("b1", "shelf_location"), "A-1");

    // Cancelled: nothing changes.
    confirmAnswer = false;
    runAction(tileOf(*workspace, "ACC-a1"), "Mark item missing");
    settle(*workspace);
    EXPECT_EQ(copyText("a1", "status"), "available");
}

TEST_F(InventoryWorkspaceTest, CompletionRemovesTheScanRowAndLeavesPendingItemsWithoutMenu) {
    const Json session = startSession(Json::array({"A-1"}));
    auto workspace = open(session);
    typeScan(*workspace, QStringLiteral("ACC-a1"));
    settle(*workspace);
    confirmAnswer = false;
    workspace->complete();
    settle(*workspace);
    EXPECT_TRUE(workspace->scanRow()->isVisibleTo(workspace.get()));
    confirmAnswer = true;
    workspace->complete();
    settle(*workspace);
    EXPECT_EQ(questions.back().section(" | ", 0, 0), "Complete stock check");
    EXPECT_EQ(notice(*workspace), "Inventory session completed.");
    EXPECT_EQ(workspace->session()["status"], "completed");
    EXPECT_FALSE(workspace->scanRow()->isVisibleTo(workspace.get()));
    // The loaned copy stays in circulation; a pending item of a completed check offers nothing.
    exec("UPDATE inventory_session_items SET result = 'pending' WHERE copy_id = 'a2'");
    workspace->loadDetail(1);
    settle(*workspace);
    const InventoryItemTile* pending = tileOf(*workspace, "ACC-a2");
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->menu(), nullptr);
    EXPECT_EQ(menuLabels(tileOf(*workspace, "ACC-a1")).front(), "Mark item found");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
