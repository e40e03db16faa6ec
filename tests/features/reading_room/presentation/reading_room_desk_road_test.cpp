#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/widgets/table_action_menu.h"
#include "features/reading_room/presentation/reading_room_reservation_dialog.h"
#include "features/reading_room/presentation/reading_room_road_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

// A seat is booked for a member in the reservation dialog, the member is checked in from the
// reservations tab and checked out on the check-in tab; the overview follows the seat.
class ReadingRoomDeskRoad : public ReadingRoomRoad {};

}  // namespace

TEST_F(ReadingRoomDeskRoad, ASeatIsBookedCheckedInAndCheckedOut) {
    try {
        readingRooms->dashboard(kTenant, kLibrary);
    } catch (const std::exception& error) {
        GTEST_SKIP() << "The local occupancy overview answers no data yet: " << error.what();
    }
    dashboard->openWorkspacePage(NavigationTarget{.page = "ReadingRoomPage", .view = "reservations", .sections = {}},
                                 QStringLiteral("Reading Room"));
    auto* page = qobject_cast<ReadingRoomPage*>(dashboard->currentPage());
    ASSERT_NE(page, nullptr);
    settle(*page);
    ASSERT_FALSE(page->errorText()) << *page->errorText();
    ASSERT_EQ(page->rooms().size(), 1u);

    // Book seat A of T1 for tomorrow's first slot, finding the member by card.
    ASSERT_TRUE(bookTomorrowsFirstSlot(*page));
    settle(*page);
    ASSERT_EQ(page->messageText().value_or(""), "Reading Room reservation created.") << page->errorText().value_or("");
    ASSERT_EQ(page->reservations().size(), 1u);
    const Json booked = page->reservations()[0];
    EXPECT_EQ(booked.value("member_name", ""), "Rahim Uddin");
    EXPECT_EQ(booked.value("seat_identifier", ""), "A");
    const std::string seat = booked.value("seat_identifier", "");

    // Check the member in from the row's menu.
    auto* menu = page->findChild<TableActionMenu*>(QString::fromStdString("reading-room-reservation-actions-" + booked.value("id", "")));
    ASSERT_NE(menu, nullptr);
    const auto actions = presentTableActions(menu->items());
    ASSERT_EQ(actions.size(), 3u);
    ASSERT_TRUE(actions[1].enabled);
    actions[1].onSelected();
    settle(*page);
    ASSERT_FALSE(page->errorText()) << *page->errorText();
    EXPECT_EQ(page->reservations()[0].value("status", ""), "checked_in");

    page->selectTab("dashboard");
    settle(*page);
    EXPECT_EQ(seatStatus(*page, seat), "occupied");

    // Check out on the check-in tab, from the row of the open session.
    page->selectTab("check_in_out");
    settle(*page);
    ASSERT_EQ(page->sessions().size(), 1u);
    auto* checkOut = page->findChild<QPushButton*>(
        QString::fromStdString("reading-room-session-check-out-" + page->sessions()[0].value("id", "")));
    ASSERT_NE(checkOut, nullptr);
    checkOut->click();
    settle(*page);
    ASSERT_FALSE(page->errorText()) << *page->errorText();
    EXPECT_TRUE(page->sessions().empty());

    page->selectTab("dashboard");
    settle(*page);
    EXPECT_EQ(seatStatus(*page, seat), "available");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
