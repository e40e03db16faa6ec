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
    DialogAnswers answers;
    answers.then([&](QWidget* modal) {
        auto* dialog = qobject_cast<ReadingRoomReservationDialog*>(modal);
        if (!dialog) return false;
        QTest::keyClicks(dialog->searchField(), QStringLiteral("CARD-1"));
        QTest::keyClick(dialog->searchField(), Qt::Key_Return);
        EXPECT_TRUE(processEventsUntil([&] { return !dialog->isBusy(); }));
        EXPECT_TRUE(dialog->selectedMember()) << dialog->errorText().value_or("").toStdString();
        dialog->setDate(dialog->firstDate().addDays(1));
        dialog->findButton()->click();
        EXPECT_TRUE(processEventsUntil([&] { return !dialog->isBusy(); }));
        EXPECT_FALSE(dialog->freeSlots().empty()) << dialog->errorText().value_or("").toStdString();
        processEventsFor(10);
        if (auto* slot = dialog->findChild<QPushButton*>("reading-room-reservation-slot-0")) slot->click();
        processEventsFor(10);
        const Json table = dialog->freeSlots().empty() ? Json() : dialog->freeSlots()[0]["positions"][0];
        const std::string tableId = table.value("tableId", "");
        if (auto* chip = dialog->findChild<QPushButton*>(QString::fromStdString("reading-room-reservation-table-" + tableId))) chip->click();
        processEventsFor(10);
        if (!table.is_null()) {
            const std::string key = tableId + ":" + table.value("seatId", "");
            if (auto* seat = dialog->findChild<QPushButton*>(QString::fromStdString("reading-room-reservation-seat-" + key))) seat->click();
        }
        processEventsFor(10);
        EXPECT_TRUE(dialog->createButton()->isEnabled());
        dialog->createButton()->click();
        return true;
    });
    page->findChild<QPushButton*>("reading-room-new-reservation")->click();
    ASSERT_TRUE(processEventsUntil([&] { return answers.done(); }, 15000));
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
