#include "features/reading_room/presentation/reading_room_page.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/ui_timer.h"
#include "features/reading_room/presentation/reading_room_overview_view.h"
#include "support/fake_reading_room_service.h"
#include "support/language_walk.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace {

using testing::FakeReadingRoomService;
using testing::processEventsFor;
using testing::processEventsUntil;
using Json = nlohmann::ordered_json;

class ReadingRoomPageTest : public testing::UiStateFixture {
protected:
    std::shared_ptr<FakeReadingRoomService> fake = std::make_shared<FakeReadingRoomService>();
    std::string library = "lib-1";
    std::string tenant;
    std::string user = "desk@example.org";
    std::function<void()> settingsChanged;

    ReadingRoomPageServices services() {
        ReadingRoomPageServices s;
        s.service = [this] { return fake; };
        s.contextKey = [this] { return "local|" + tenant + "|" + library + "|" + user; };
        s.tenantId = [this] { return tenant.empty() ? std::string("local-organization") : tenant; };
        s.libraryId = [this] { return library; };
        s.timezone = [] { return std::string("UTC"); };
        s.hasPermission = [](std::string_view) { return true; };
        s.watchSettings = [this](QObject*, std::function<void()> changed) { settingsChanged = std::move(changed); };
        return s;
    }
    std::unique_ptr<ReadingRoomPage> open(const std::string& tab = "dashboard") {
        auto page = std::make_unique<ReadingRoomPage>(services(), tab);
        page->resize(1200, 800);
        page->show();
        return page;
    }
    static bool idle(const ReadingRoomPage& page) { return !page.isLoading(); }
};

TEST_F(ReadingRoomPageTest, WithoutALibraryTheNoticeShowsAndNothingIsAsked) {
    ManualUiTimeSource time;
    library = "  ";
    fake->pushes = false;
    auto page = open("reservations");
    ASSERT_TRUE(processEventsUntil([&] { return idle(*page); }));
    EXPECT_EQ(page->errorText().value_or(""), "Select an active library to load Reading Room.");
    time.advance(45000);
    processEventsFor(50);
    EXPECT_TRUE(fake->log().empty());
}

TEST_F(ReadingRoomPageTest, AFirstLoadFillsTheOverviewForTheLocalOrganization) {
    fake->dashboardAnswer = {{"occupied", 3}, {"capacity", 40}};
    auto page = open();
    ASSERT_TRUE(processEventsUntil([&] { return idle(*page); }));
    EXPECT_EQ(fake->lastTenant(), "local-organization");
    EXPECT_EQ(fake->calls("dashboard"), 1);
    EXPECT_EQ(fake->calls("reservations"), 0);
    EXPECT_EQ(page->findChild<QLabel*>("reading-room-occupancy-badge")->text(), "3/40");
    ASSERT_NE(page->findChild<QPushButton*>("reading-room-tab-dashboard"), nullptr);
    EXPECT_TRUE(page->findChild<QPushButton*>("reading-room-tab-dashboard")->isChecked());
}

TEST_F(ReadingRoomPageTest, OnlyAChangeOfContextClearsAndReloads) {
    fake->dashboardAnswer = {{"occupied", 1}, {"capacity", 2}};
    auto page = open("reservations");
    ASSERT_TRUE(processEventsUntil([&] { return idle(*page); }));
    page->statusFilter = "pending";
    page->periodFilter = "today";
    page->roomFilter = "room-1";
    page->pageSize = 50;
    settingsChanged();  // a language or theme change keeps the context
    processEventsFor(50);
    EXPECT_EQ(fake->calls("dashboard"), 1);
    EXPECT_FALSE(page->dashboard().empty());

    fake->gate.close();
    library = "lib-2";
    settingsChanged();
    EXPECT_TRUE(page->dashboard().empty());
    EXPECT_TRUE(page->isLoading());
    EXPECT_FALSE(page->roomFilter);
    EXPECT_EQ(page->statusFilter.value_or(""), "pending");
    EXPECT_EQ(page->periodFilter.value_or(""), "today");
    EXPECT_EQ(page->pageSize, 50);
    EXPECT_EQ(page->view(), "reservations");
    ASSERT_NE(page->findChild<QWidget*>("reading-room-loading"), nullptr);
    EXPECT_TRUE(page->findChild<QWidget*>("reading-room-loading")->isVisible());
    fake->gate.open();
    ASSERT_TRUE(processEventsUntil([&] { return idle(*page); }));
    EXPECT_EQ(fake->lastQuery().limit, 50);
    EXPECT_EQ(fake->lastQuery().status.value_or(""), "pending");
}

TEST_F(ReadingRoomPageTest, ASlowRequestEndsWithTheTimeOutAndKeepsTheOldData) {
    fake->dashboardAnswer = {{"occupied", 2}, {"capacity", 9}};
    auto page = open();
    ASSERT_TRUE(processEventsUntil([&] { return idle(*page); }));
    ManualUiTimeSource time;
    fake->gate.close();
    fake->dashboardAnswer = {{"occupied", 7}, {"capacity", 9}};
    page->load();
    ASSERT_TRUE(processEventsUntil([&] { return fake->gate.waiting() == 1; }));
    time.advance(19999);
    EXPECT_TRUE(page->isLoading());
    time.advance(1);
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(page->errorText().value_or(""),
              "Reading Room took too long to respond. Check your connection and try again.");
    fake->gate.open();
    processEventsFor(100);
    EXPECT_EQ(page->dashboard().value("occupied", 0), 2);  // the late answer is ignored
}

TEST_F(ReadingRoomPageTest, AFailedLoadKeepsTheDataAndOnlyTheNewestTabApplies) {
    fake->reservationsAnswer = {{"items", Json::array({{{"id", "r1"}}})}, {"total", 1}};
    auto page = open();
    ASSERT_TRUE(processEventsUntil([&] { return idle(*page); }));
    fake->gate.close();
    page->selectTab("reservations");
    page->selectTab("dashboard");
    ASSERT_TRUE(processEventsUntil([&] { return fake->gate.waiting() == 2; }));
    fake->gate.open();
    ASSERT_TRUE(processEventsUntil([&] { return idle(*page) && fake->calls("reservations") == 1; }));
    processEventsFor(50);
    EXPECT_TRUE(page->reservations().empty());
    EXPECT_EQ(page->view(), "dashboard");

    fake->failing = "rooms";
    page->selectTab("reservations");
    ASSERT_TRUE(processEventsUntil([&] { return idle(*page); }));
    EXPECT_EQ(page->errorText().value_or(""), "Unable to load Reading Room data.");
    EXPECT_TRUE(page->reservations().empty());
}

TEST_F(ReadingRoomPageTest, ActionsRunOneAtATimeAndShowOnlyTheirGroupsMessage) {
    auto page = open();
    ASSERT_TRUE(processEventsUntil([&] { return idle(*page); }));
    testing::Gate hold;
    hold.close();
    int ran = 0;
    page->run("first", [&](ReadingRoomService&) { hold.pass(); ++ran; }, std::string("Done."));
    page->run("second", [&](ReadingRoomService&) { ++ran; });
    EXPECT_TRUE(page->isBusy());
    hold.open();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isBusy(); }));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(page->messageText().value_or(""), "Done.");
    EXPECT_EQ(fake->calls("dashboard"), 2);  // reloaded after success

    // A refusal outside the known groups reads as the store's own sentence; an engine failure as the general one.
    page->run("check_in", [](ReadingRoomService&) { throw std::runtime_error("Choose a member who is currently checked in."); });
    ASSERT_TRUE(processEventsUntil([&] { return !page->isBusy(); }));
    EXPECT_EQ(page->errorText().value_or(""), "Choose a member who is currently checked in.");
    page->run("check_in", [](ReadingRoomService&) { throw sqlite::SqliteError(1, 1, "no such column: seat_idx"); });
    ASSERT_TRUE(processEventsUntil([&] { return !page->isBusy(); }));
    EXPECT_EQ(page->errorText().value_or(""), "Unable to complete this Reading Room action.");
    EXPECT_FALSE(page->messageText());
    page->run("assign", [](ReadingRoomService&) { throw std::runtime_error("READING_ROOM_ALLOCATION_REQUIRED"); });
    ASSERT_TRUE(processEventsUntil([&] { return !page->isBusy(); }));
    EXPECT_EQ(page->errorText().value_or(""), "Allocate a reading room space before assigning in-house items.");
    EXPECT_EQ(fake->calls("dashboard"), 2);  // a failed action reloads nothing

    QMetaObject::invokeMethod(page->findChild<QToolButton*>("reading-room-notice-close"), "click");
    processEventsFor(20);
    EXPECT_FALSE(page->errorText());
}

TEST_F(ReadingRoomPageTest, TheLiveRefreshTicksOnTheTwoListTabsOnlyWhenChangesAreNotPushed) {
    {
        ManualUiTimeSource time;
        fake->pushes = true;
        auto page = open("reservations");
        ASSERT_TRUE(processEventsUntil([&] { return idle(*page); }));
        EXPECT_FALSE(page->liveRefreshRunning());
    }
    ManualUiTimeSource time;
    fake->pushes = false;
    auto page = open("check_in_out");
    ASSERT_TRUE(processEventsUntil([&] { return idle(*page); }));
    ASSERT_TRUE(page->liveRefreshRunning());
    const int before = fake->calls("reservations");
    time.advance(15000);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isRefreshing(); }));
    EXPECT_EQ(fake->calls("reservations"), before + 1);
    EXPECT_EQ(fake->calls("activeSessions"), 2);

    page->selectTab("dashboard");
    ASSERT_TRUE(processEventsUntil([&] { return idle(*page); }));
    time.advance(30000);
    processEventsFor(50);
    EXPECT_EQ(fake->calls("reservations"), before + 1);

    // An answer that arrives after a tab change is dropped.
    fake->reservationsAnswer = {{"items", Json::array({{{"id", "r9"}}})}, {"total", 1}};
    page->selectTab("reservations");
    ASSERT_TRUE(processEventsUntil([&] { return idle(*page); }));
    fake->gate.close();
    fake->reservationsAnswer = {{"items", Json::array()}, {"total", 0}};
    time.advance(15000);
    ASSERT_TRUE(processEventsUntil([&] { return fake->gate.waiting() == 1; }));
    page->selectTab("check_in_out");
    ASSERT_TRUE(processEventsUntil([&] { return fake->gate.waiting() == 2; }));
    fake->reservationsAnswer = {{"items", Json::array({{{"id", "r9"}}})}, {"total", 1}};
    fake->gate.open();
    ASSERT_TRUE(processEventsUntil([&] { return idle(*page) && !page->isRefreshing(); }));
    EXPECT_EQ(page->total(), 1);
}

TEST_F(ReadingRoomPageTest, ClosingThePageWhileALoadWaitsAppliesNothing) {
    auto page = open();
    fake->gate.close();
    ASSERT_TRUE(processEventsUntil([&] { return fake->gate.waiting() == 1; }));
    page.reset();
    fake->gate.open();
    processEventsFor(100);
    SUCCEED();
}

TEST_F(ReadingRoomPageTest, OverviewDotsFollowTheirRecordsAndTheDetailsShowTheirLines) {
    const Json room = {{"name", "Main Hall"}, {"reservation_mode", "seat"},
                       {"tables", Json::array({{{"id", "t1"}, {"identifier", "T1"}, {"reservation_mode", "inherit"},
                                                {"seats", Json::array({{{"id", "s1"}, {"identifier", "A"}},
                                                                       {{"id", "s2"}, {"identifier", "B"}, {"maintenance", 1}}})}},
                                               {{"id", "t2"}, {"identifier", "Quiet table"}, {"reservation_mode", "table"}}})}};
    const Json occupied = {{"tableId", "t1"}, {"seatId", "s1"}, {"status", "occupied"}, {"roomName", "Main Hall"},
                           {"tableIdentifier", "T1"}, {"seatIdentifier", "A"}, {"memberName", "Rafi Ahmed"},
                           {"memberVisibleId", "C-104"}, {"startsAt", "2025-03-14T09:05:00Z"}};
    fake->roomsAnswer = {room};
    fake->dashboardAnswer = {{"occupied", 1}, {"capacity", 3}, {"positions", Json::array({occupied})}};
    auto page = open();
    ASSERT_TRUE(processEventsUntil([&] { return idle(*page); }));
    // One view paints the room's tables: a line per table, a dot per seat or whole table.
    const auto views = page->findChildren<RoomPositionsView*>();
    ASSERT_EQ(views.size(), 1);
    RoomPositionsView* roomView = views[0];
    ASSERT_EQ(roomView->lines().size(), 2u);
    EXPECT_EQ(roomView->lines()[1].identifier, "Quiet table");
    const auto& seats = roomView->lines()[0].dots;
    ASSERT_EQ(seats.size(), 2u);
    EXPECT_EQ(seats[0].status, "occupied");
    EXPECT_EQ(seats[0].tooltip, "A · Occupied");
    EXPECT_TRUE(seats[0].record);
    EXPECT_EQ(seats[1].status, "maintenance");
    EXPECT_FALSE(seats[1].record);  // not in the answer: shown, not pressable
    ASSERT_EQ(roomView->lines()[1].dots.size(), 1u);
    EXPECT_EQ(roomView->lines()[1].dots[0].tooltip, "Quiet table · Available");
    ASSERT_EQ(roomView->cellCount(), 3);

    // Hit-testing: each dot's rectangle finds it; a click on the disabled dot presses nothing, Space
    // on the focused pressable one does. Keys walk the dots and name the focused one.
    for (int i = 0; i < roomView->cellCount(); ++i) EXPECT_EQ(roomView->cellAt(roomView->cellRect(i).center()), i);
    EXPECT_EQ(roomView->cellAt(QPoint(2, 2)), -1);  // the table's name, not a dot
    std::vector<Json> pressed;
    QObject::connect(roomView, &RoomPositionsView::dotPressed, roomView, [&](const Json& record) { pressed.push_back(record); });
    QTest::mouseClick(roomView, Qt::LeftButton, Qt::NoModifier, roomView->cellRect(1).center());
    EXPECT_TRUE(pressed.empty());
    roomView->setFocus();
    QTest::keyClick(roomView, Qt::Key_Home);
    QTest::keyClick(roomView, Qt::Key_Space);
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0]["memberName"], "Rafi Ahmed");
    QTest::keyClick(roomView, Qt::Key_Down);
    EXPECT_EQ(roomView->focusedCell(), 2);
    EXPECT_EQ(roomView->accessibleName(), "Quiet table · Available");
    for (auto* d : page->findChildren<QDialog*>()) d->reject();
    processEventsFor(5);

    std::unique_ptr<QDialog> dialog(makePositionDetailsDialog(*seats[0].record, "UTC", nullptr));
    EXPECT_EQ(dialog->findChild<QLabel*>("reading-room-details-title")->text(), "Main Hall · T1 · A");
    EXPECT_EQ(dialog->findChild<QLabel*>("reading-room-details-member")->text(), "Rafi Ahmed");
    EXPECT_EQ(dialog->findChild<QLabel*>("reading-room-details-visible-id")->text(), "C-104");
    EXPECT_EQ(dialog->findChild<QLabel*>("reading-room-details-check-in")->text(), "Check in: 14 Mar, 09:05");
    EXPECT_EQ(dialog->findChild<QLabel*>("reading-room-details-check-out"), nullptr);

    std::unique_ptr<QDialog> bare(makePositionDetailsDialog({{"memberVisibleId", "C-1"}, {"tableIdentifier", "T2"}}, "UTC", nullptr));
    EXPECT_EQ(bare->findChild<QLabel*>("reading-room-details-title")->text(), " · T2");
    EXPECT_EQ(bare->findChild<QLabel*>("reading-room-details-visible-id"), nullptr);
}

TEST_F(ReadingRoomPageTest, TheFiguresGridBreaksAtItsWidths) {
    std::vector<QWidget*> tiles;
    for (int i = 0; i < 4; ++i) tiles.push_back(new QWidget);
    ReadingRoomFiguresGrid grid(tiles);
    for (const auto& [width, perLine] : std::vector<std::pair<int, int>>{{1049, 2}, {1050, 4}, {559, 1}, {560, 2}}) {
        grid.resize(width, 200);
        grid.show();
        processEventsFor(5);
        EXPECT_EQ(grid.tilesPerLine(), perLine) << width;
    }
}


// A language switch on each tab leaves no English text behind; switching back restores every text.
TEST_F(ReadingRoomPageTest, ASwitchToArabicOrBengaliLeavesNoEnglishText) {
    fake->dashboardAnswer = {{"occupied", 3}, {"capacity", 40}};
    for (const char* tab : {"dashboard", "rooms", "tables_seats", "reservations", "check_in_out", "in_house_lending", "settings"}) {
        SCOPED_TRACE(tab);
        auto page = open(tab);
        ASSERT_TRUE(processEventsUntil([&] { return idle(*page); }));
        processEventsFor(50);
        const std::set<QString> english = testing::readableTexts(*page);
        for (const char* language : {"ar", "bn"}) {
            SCOPED_TRACE(language);
            QGuiApplication::setLayoutDirection(std::string_view(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
            LocalizationScope::setLanguage(language);
            ASSERT_TRUE(processEventsUntil([&] { return idle(*page); }));
            processEventsFor(50);
            const auto left = testing::textsLeftOver(english, testing::readableTexts(*page));
            EXPECT_TRUE(left.empty()) << QStringList(left.begin(), left.end()).join(QStringLiteral(" | ")).toStdString();
            QGuiApplication::setLayoutDirection(Qt::LeftToRight);
            LocalizationScope::setLanguage("en");
            ASSERT_TRUE(processEventsUntil([&] { return idle(*page); }));
            processEventsFor(50);
            EXPECT_EQ(testing::readableTexts(*page), english);
        }
    }
}

}  // namespace
}  // namespace shelvora
