#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/widgets/app_select_field.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/table_action_menu.h"
#include "core/widgets/table_action_popup.h"
#include "features/reading_room/presentation/reading_room_check_in_view.h"
#include "features/reading_room/presentation/reading_room_page.h"
#include "features/reading_room/presentation/reading_room_reservation_dialog.h"
#include "features/reading_room/presentation/reading_room_reservations_view.h"
#include "support/fake_reading_room_service.h"
#include "support/select_field_choice.h"
#include "support/dialog_on_screen.h"
#include "support/ui_test_support.h"
#include "support/worker_gate.h"

namespace shelvora {
namespace {

using testing::DialogAnswers;
using testing::FakeReadingRoomService;
using testing::processEventsFor;
using testing::processEventsUntil;
using Json = nlohmann::ordered_json;

Json reservation(const std::string& id, const std::string& status, const std::string& payment, const std::string& member = "m1",
                 const std::string& name = "Amina Rahman") {
    return {{"id", id},          {"status", status},       {"payment_status", payment}, {"member_id", member},
            {"member_name", name}, {"member_visible_id", "V-" + member}, {"room_name", "Main Hall"},
            {"table_identifier", "T1"}, {"seat_identifier", "A"}, {"starts_at", "2026-12-20T09:00:00Z"}};
}

std::vector<QString> labelsOf(const TableActionItems& items) {
    std::vector<QString> out;
    for (const auto& item : presentTableActions(items)) out.push_back(item.label + (item.enabled ? "" : " (off)") + (item.destructive ? " (red)" : ""));
    return out;
}

class ReadingRoomBookingTabsTest : public testing::UiStateFixture {
protected:
    std::shared_ptr<FakeReadingRoomService> fake = std::make_shared<FakeReadingRoomService>();
    std::string library = "lib-1";

    ReadingRoomPageServices services() {
        ReadingRoomPageServices s;
        s.service = [this] { return fake; };
        s.contextKey = [this] { return "local||" + library + "|desk"; };
        s.tenantId = [] { return std::string("local-organization"); };
        s.libraryId = [this] { return library; };
        s.timezone = [] { return std::string("UTC"); };
        s.hasPermission = [](std::string_view) { return true; };
        s.watchSettings = [](QObject*, std::function<void()>) {};
        return s;
    }
    std::unique_ptr<ReadingRoomPage> open(const std::string& tab) {
        auto page = std::make_unique<ReadingRoomPage>(services(), tab);
        page->resize(1200, 900);
        page->show();
        settle(*page);
        return page;
    }
    static void settle(ReadingRoomPage& page) {
        processEventsFor(20);  // actions start after the click that asked for them
        ASSERT_TRUE(processEventsUntil([&] {
            QThreadPool::globalInstance()->waitForDone(5);
            return !page.isLoading() && !page.isBusy() && !page.searchingMembers() &&
                   QThreadPool::globalInstance()->activeThreadCount() == 0;
        }));
        processEventsFor(5);
    }
    std::vector<std::pair<std::string, Json>> writesNamed(const std::string& name) {
        std::vector<std::pair<std::string, Json>> out;
        for (auto& write : fake->writes())
            if (write.first == name) out.push_back(write);
        return out;
    }
};

TEST_F(ReadingRoomBookingTabsTest, ThePagerAsksTheRightOffsets) {
    auto page = open("reservations");
    EXPECT_NE(page->findChild<QLabel*>("reading-room-empty"), nullptr);
    EXPECT_EQ(page->findChild<QLabel*>("reading-room-empty")->text(), "No reservations match the selected filters.");
    auto* pager = page->findChild<DataPagination*>("reading-room-reservations-pager");
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(pager->pageCount(), 1);

    Json items = Json::array();
    for (int i = 0; i < 25; ++i) items.push_back(reservation("r" + std::to_string(i), "confirmed", "paid"));
    fake->reservationsAnswer = {{"items", items}, {"pagination", {{"total", 26}}}};
    page->load();
    settle(*page);
    pager = page->findChild<DataPagination*>("reading-room-reservations-pager");
    EXPECT_EQ(pager->pageCount(), 2);
    pager->nextButton()->click();
    settle(*page);
    EXPECT_EQ(fake->lastQuery().offset, 25);
    EXPECT_EQ(fake->lastQuery().limit, 25);

    pager = page->findChild<DataPagination*>("reading-room-reservations-pager");
    testing::chooseSelectValue(pager->pageSizeField(), 10);
    settle(*page);
    EXPECT_EQ(fake->lastQuery().offset, 0);
    EXPECT_EQ(fake->lastQuery().limit, 10);
    EXPECT_EQ(page->pageSize, 10);

    // A filter goes back to the first page too.
    page->findChild<DataPagination*>("reading-room-reservations-pager")->nextButton()->click();
    settle(*page);
    ASSERT_EQ(fake->lastQuery().offset, 10);
    testing::chooseSelectValue(page->findChild<AppSelectField<std::string>*>("reading-room-status-filter"), "no_show");
    settle(*page);
    EXPECT_EQ(fake->lastQuery().offset, 0);
    EXPECT_EQ(fake->lastQuery().status.value_or(""), "no_show");
    testing::chooseSelectValue(page->findChild<AppSelectField<std::string>*>("reading-room-status-filter"), "");
    settle(*page);
    EXPECT_FALSE(fake->lastQuery().status);
}

TEST_F(ReadingRoomBookingTabsTest, RowsOfferTheActionsOfTheirStatus) {
    fake->reservationsAnswer = {{"items", Json::array({reservation("r1", "pending", "pending"),
                                                        reservation("r2", "confirmed", "not_required"),
                                                        reservation("r3", "checked_in", "paid"),
                                                        Json{{"id", "r4"}, {"status", "cancelled"}, {"starts_at", "soon"}}, 7})},
                                {"total", 4}};
    auto page = open("reservations");
    ASSERT_EQ(page->reservations().size(), 4u);
    const auto menu = [&](const char* id) {
        return page->findChild<TableActionMenu*>(QStringLiteral("reading-room-reservation-actions-") + id);
    };
    ASSERT_NE(menu("r1"), nullptr);
    EXPECT_EQ(labelsOf(menu("r1")->items()),
              (std::vector<QString>{"View details and history", "Check in (off)", "Cancel reservation (red)"}));
    EXPECT_EQ(labelsOf(menu("r2")->items()),
              (std::vector<QString>{"View details and history", "Check in", "Cancel reservation (red)"}));
    EXPECT_EQ(labelsOf(menu("r3")->items()), (std::vector<QString>{"View details and history"}));
    EXPECT_EQ(labelsOf(menu("r4")->items()), (std::vector<QString>{"View details and history"}));
    // The row of an unreadable start shows a dash; its place keeps the separators.
    const auto tiles = page->findChildren<QLabel*>("reading-room-reservation-start");
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(tiles[0]->text(), "20 Dec, 09:00");
    EXPECT_EQ(tiles[3]->text(), "—");
    EXPECT_EQ(page->findChildren<QLabel*>("reading-room-reservation-place")[3]->text(), " · ");

    // Check in runs through the action runner and reloads.
    presentTableActions(menu("r2")->items())[1].onSelected();
    settle(*page);
    ASSERT_EQ(writesNamed("checkIn").size(), 1u);
    EXPECT_EQ(writesNamed("checkIn")[0].second["reservationId"], "r2");
    EXPECT_EQ(writesNamed("checkIn")[0].second["libraryId"], "lib-1");
    EXPECT_FALSE(page->messageText());
}

TEST_F(ReadingRoomBookingTabsTest, ARightClickOrALongPressOpensTheRowsMenuOnlyWhereItHasOne) {
    const auto openPopups = [] {
        int shown = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* popup = qobject_cast<TableActionPopup*>(widget); popup && popup->isVisible()) ++shown;
        return shown;
    };
    const auto closePopups = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* popup = qobject_cast<TableActionPopup*>(widget)) popup->close();
        processEventsFor(5);
    };
    fake->reservationsAnswer = {{"items", Json::array({reservation("r1", "confirmed", "paid")})}, {"total", 1}};
    auto page = open("reservations");
    auto* tile = page->findChild<QFrame*>("reading-room-reservation");
    ASSERT_NE(tile, nullptr);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(20, 10), tile->mapToGlobal(QPoint(20, 10)));
    QApplication::sendEvent(tile, &rightClick);
    processEventsFor(5);
    EXPECT_EQ(openPopups(), 1);
    closePopups();
    QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(30, 10));
    processEventsFor(650);
    EXPECT_EQ(openPopups(), 1);
    QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(30, 10));
    closePopups();

    // The overview's arrivals carry no menu.
    std::unique_ptr<QWidget> plain(makeReservationTile(reservation("r2", "confirmed", "paid"), "UTC", false, std::nullopt, nullptr));
    plain->show();
    QContextMenuEvent again(QContextMenuEvent::Mouse, QPoint(20, 10), plain->mapToGlobal(QPoint(20, 10)));
    QApplication::sendEvent(plain.get(), &again);
    processEventsFor(5);
    EXPECT_EQ(openPopups(), 0);
    EXPECT_EQ(plain->findChild<TableActionMenu*>(), nullptr);
}

TEST_F(ReadingRoomBookingTabsTest, ACancellationNeedsAReasonOfThreeCharacters) {
    fake->reservationsAnswer = {{"items", Json::array({reservation("r1", "confirmed", "paid")})}, {"total", 1}};
    auto page = open("reservations");
    for (const QString& typed : {QStringLiteral("ab"), QStringLiteral("   ab"), QStringLiteral("  abc  ")}) {
        DialogAnswers answers;
        answers.then([&](QWidget* modal) {
            auto* dialog = qobject_cast<ReservationCancelDialog*>(modal);
            if (!dialog) return false;
            QTest::keyClicks(dialog->reasonField(), typed);
            dialog->confirmButton()->click();
            return true;
        });
        page->cancelReservation("r1");
        settle(*page);
    }
    const auto cancels = writesNamed("cancel");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].second["reason"], "abc");
    EXPECT_EQ(cancels[0].second["reservationId"], "r1");

    // A refusal reads as the store's own sentence.
    fake->failing = "cancel";
    fake->failure = "This reservation can no longer be cancelled.";
    DialogAnswers answers;
    answers.then([&](QWidget* modal) {
        auto* dialog = qobject_cast<ReservationCancelDialog*>(modal);
        if (!dialog) return false;
        QTest::keyClicks(dialog->reasonField(), QStringLiteral("Member asked"));
        dialog->confirmButton()->click();
        return true;
    });
    page->cancelReservation("r1");
    settle(*page);
    EXPECT_EQ(page->errorText().value_or(""), "This reservation can no longer be cancelled.");
}

TEST_F(ReadingRoomBookingTabsTest, TheDetailsShowTheRowAndItsHistory) {
    const auto lines = [](QDialog& dialog) {
        std::vector<QString> out;
        for (auto* value : dialog.findChildren<QLabel*>("reading-room-detail-value")) out.push_back(value->text());
        return out;
    };
    Json row = reservation("r1", "no_show", "paid");
    row.erase("seat_identifier");
    row["ends_at"] = "2026-12-20T10:30:00Z";
    row["created_at"] = "2026-12-18T08:15:00Z";
    row["checked_in_at"] = nullptr;
    std::unique_ptr<QDialog> dialog(makeReservationDetailsDialog(row, "UTC", nullptr));
    EXPECT_EQ(dialog->objectName(), "reading-room-reservation-details-dialog");
    EXPECT_EQ(lines(*dialog), (std::vector<QString>{"Amina Rahman · V-m1", "Main Hall", "T1",
                                                    QStringLiteral("\u206620 Dec, 09:00 – 20 Dec, 10:30\u2069"),
                                                    "No Show", "18 Dec, 08:15"}));
    std::unique_ptr<QDialog> bare(makeReservationDetailsDialog(Json{{"starts_at", "later"}}, "UTC", nullptr));
    EXPECT_EQ(lines(*bare), (std::vector<QString>{"", "", QStringLiteral("\u2066— – —\u2069"), ""}));
}

TEST_F(ReadingRoomBookingTabsTest, NewReservationNeedsRoomsAndCreatesThroughTheRunner) {
    auto page = open("reservations");
    auto* create = page->findChild<QPushButton*>("reading-room-new-reservation");
    ASSERT_NE(create, nullptr);
    EXPECT_FALSE(create->isEnabled());

    fake->roomsAnswer = {Json{{"id", "room-1"}, {"name", "Main Hall"}}};
    fake->settingsAnswer = {{"minimum_minutes", 30}, {"maximum_minutes", 90}, {"slot_minutes", 30}};
    fake->availabilityAnswer = {
        {"slots", Json::array({Json{{"available", 1}, {"localStart", "09:00"}, {"localEnd", "09:30"}, {"startsAt", "S"},
                                    {"endsAt", "E"}, {"positions", Json::array({Json{{"tableId", "t1"}, {"table", "T1"}}})}}})}};
    page->load();
    settle(*page);
    create = page->findChild<QPushButton*>("reading-room-new-reservation");
    ASSERT_TRUE(create->isEnabled());
    std::vector<int> durations;
    DialogAnswers answers;
    answers.then([&](QWidget* modal) {
        auto* dialog = qobject_cast<ReadingRoomReservationDialog*>(modal);
        if (!dialog) return false;
        for (const auto& item : dialog->timeField()->items()) durations.push_back(item.value);
        // The circulation lookup is not wired in this test: the search reads as a failed action.
        QTest::keyClicks(dialog->searchField(), QStringLiteral("amina"));
        dialog->searchMember();
        EXPECT_TRUE(processEventsUntil([&] { return !dialog->isBusy(); }));
        EXPECT_EQ(dialog->errorText().value_or(""), "Unable to complete this Reading Room action.");
        dialog->selectMember(Json{{"id", "m1"}, {"full_name", "Amina Rahman"}});
        dialog->findAvailability();
        EXPECT_TRUE(processEventsUntil([&] { return !dialog->isBusy(); }));
        dialog->chooseSlot(0);
        dialog->chooseTable("t1");
        EXPECT_TRUE(dialog->createButton()->isEnabled());
        dialog->createButton()->click();
        return true;
    });
    create->click();
    ASSERT_TRUE(processEventsUntil([&] { return answers.done(); }));
    settle(*page);
    EXPECT_EQ(durations, (std::vector<int>{30, 60, 90}));
    const auto created = writesNamed("createReservation");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].second["member_id"], "m1");
    EXPECT_EQ(created[0].second["room_id"], "room-1");
    EXPECT_EQ(created[0].second["table_id"], "t1");
    EXPECT_TRUE(created[0].second["seat_id"].is_null());
    EXPECT_EQ(created[0].second["starts_at"], "S");
    EXPECT_EQ(writesNamed("availability")[0].second["minutes"], 30);
    EXPECT_EQ(page->messageText().value_or(""), "Reading Room reservation created.");

    // A refused booking keeps the dialog open with the member, the slot, the table and the store's
    // sentence; once the store accepts, the same dialog closes.
    fake->failing = "createReservation";
    fake->failure = "Reservation durations must be exact multiples of the slot duration.";
    DialogAnswers refused;
    refused.then([&](QWidget* modal) {
        auto* dialog = qobject_cast<ReadingRoomReservationDialog*>(modal);
        if (!dialog) return false;
        dialog->selectMember(Json{{"id", "m1"}, {"full_name", "Amina Rahman"}});
        dialog->findAvailability();
        EXPECT_TRUE(processEventsUntil([&] { return !dialog->isBusy(); }));
        dialog->chooseSlot(0);
        dialog->chooseTable("t1");
        dialog->createButton()->click();
        EXPECT_TRUE(processEventsUntil([&] { return !dialog->isSaving(); }));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->errorText().value_or("").toStdString(), fake->failure);
        auto* shown = dialog->findChild<QLabel*>("reading-room-reservation-error");
        EXPECT_TRUE(shown && shown->isVisible() && shown->text().toStdString() == fake->failure);
        EXPECT_TRUE(dialog->selectedMember() && (*dialog->selectedMember())["id"] == "m1");
        EXPECT_EQ(dialog->selectedTableId().value_or(""), "t1");
        fake->failing.clear();
        dialog->createButton()->click();
        return true;
    });
    page->findChild<QPushButton*>("reading-room-new-reservation")->click();
    ASSERT_TRUE(processEventsUntil([&] { return refused.done(); }));
    settle(*page);
    EXPECT_EQ(writesNamed("createReservation").size(), 3u);
    EXPECT_EQ(page->messageText().value_or(""), "Reading Room reservation created.");

    // Settings that cannot be read open no dialog.
    fake->failing = "settings";
    page->findChild<QPushButton*>("reading-room-new-reservation")->click();
    ASSERT_TRUE(processEventsUntil([&] { return page->errorText().has_value(); }));
    EXPECT_EQ(page->errorText().value_or(""), "Unable to complete this Reading Room action.");
}

TEST_F(ReadingRoomBookingTabsTest, TheMemberSearchLooksMembersUpOnlyOnTheCheckInTab) {
    fake->membersAnswer = {Json{{"id", "m1"}, {"name", "Amina Rahman"}}, Json{{"id", "m2"}, {"name", "Amir Khan"}}};
    auto page = open("check_in_out");
    QTest::keyClicks(page->findChild<QLineEdit*>("reading-room-check-in-search-field"), QStringLiteral(" ami "));
    QTest::keyClick(page->findChild<QLineEdit*>("reading-room-check-in-search-field"), Qt::Key_Return);
    settle(*page);
    ASSERT_EQ(writesNamed("searchMembers").size(), 1u);
    EXPECT_EQ(writesNamed("searchMembers")[0].second["query"], "ami");
    EXPECT_EQ(writesNamed("searchMembers")[0].second["limit"], 20);
    EXPECT_EQ(fake->lastQuery().memberQuery.value_or(""), "ami");
    EXPECT_EQ(fake->lastQuery().offset, 0);
    ASSERT_EQ(page->memberResults().size(), 2u);
    page->selectMember("m2");
    EXPECT_EQ(page->selectedMemberId().value_or(""), "m2");

    // From the reservations tab: no lookup, and the check-in tab's choice and results are cleared.
    page->selectTab("reservations");
    settle(*page);
    page->submitMemberSearch();
    settle(*page);
    EXPECT_EQ(writesNamed("searchMembers").size(), 1u);
    EXPECT_TRUE(page->memberResults().empty());
    EXPECT_FALSE(page->selectedMemberId());

    // A failed lookup still applies the reservations; a failed reservations read keeps the rows.
    page->selectTab("check_in_out");
    settle(*page);
    fake->failing = "searchMembers";
    fake->reservationsAnswer = {{"items", Json::array({reservation("r1", "confirmed", "paid")})}, {"total", 1}};
    page->submitMemberSearch();
    settle(*page);
    EXPECT_EQ(page->errorText().value_or(""), "Unable to complete this Reading Room action.");
    EXPECT_EQ(page->reservations().size(), 1u);
    fake->failing = "reservations";
    fake->reservationsAnswer = {{"items", Json::array()}, {"total", 0}};
    page->submitMemberSearch();
    settle(*page);
    EXPECT_EQ(page->errorText().value_or(""), "Unable to load Reading Room data.");
    EXPECT_EQ(page->reservations().size(), 1u);
}

TEST_F(ReadingRoomBookingTabsTest, TheContextualButtonFollowsTheSearchAndTheChosenMember) {
    fake->sessionsAnswer = {Json{{"id", "s1"}, {"member_id", "m1"}, {"member_name", "Amina Rahman"}, {"started_at", "2026-12-20T08:00:00Z"}},
                            Json{{"id", "s2"}, {"member_id", "m2"}, {"member_name", "Amir Khan"}}};
    fake->reservationsAnswer = {{"items", Json::array({reservation("r1", "confirmed", "paid", "m3", "Amit Roy"),
                                                        reservation("r2", "pending", "pending", "m4", "Bela Sen")})},
                                {"total", 2}};
    fake->membersAnswer = {Json{{"id", "m8"}, {"name", "Chandra Das"}, {"walk_in_allowed", false}}};
    auto page = open("check_in_out");
    auto* button = page->findChild<QPushButton*>("reading-room-contextual-check-action");
    EXPECT_EQ(button->text(), "Check-In / Check-Out");
    EXPECT_FALSE(button->isEnabled());
    // Both cards list every row while nothing is searched; a pending payment disables its button.
    EXPECT_NE(page->findChild<QPushButton*>("reading-room-arrival-check-in-r1"), nullptr);
    EXPECT_FALSE(page->findChild<QPushButton*>("reading-room-arrival-check-in-r2")->isEnabled());
    EXPECT_NE(page->findChild<QPushButton*>("reading-room-session-check-out-s2"), nullptr);

    auto* field = page->findChild<QLineEdit*>("reading-room-check-in-search-field");
    QTest::keyClicks(field, QStringLiteral("amina"));
    EXPECT_EQ(button->text(), "Check out");
    processEventsFor(5);
    EXPECT_EQ(page->findChild<QLineEdit*>("reading-room-check-in-search-field"), field);  // typing keeps the box
    EXPECT_EQ(page->findChild<QPushButton*>("reading-room-session-check-out-s2"), nullptr);
    button->click();
    settle(*page);
    ASSERT_EQ(writesNamed("checkOut").size(), 1u);
    EXPECT_EQ(writesNamed("checkOut")[0].second["sessionId"], "s1");

    // Two sessions and one arrival match "ami": the arrival is checked in.
    field = page->findChild<QLineEdit*>("reading-room-check-in-search-field");
    field->clear();
    page->editMemberSearch("");
    QTest::keyClicks(field, QStringLiteral("ami"));
    button = page->findChild<QPushButton*>("reading-room-contextual-check-action");
    EXPECT_EQ(button->text(), "Check-In / Check-Out");
    button->click();
    settle(*page);
    ASSERT_EQ(writesNamed("checkIn").size(), 1u);
    EXPECT_EQ(writesNamed("checkIn")[0].second["reservationId"], "r1");

    // A chosen member who may not walk in sees the paid-use warning; one more letter clears the choice.
    field = page->findChild<QLineEdit*>("reading-room-check-in-search-field");
    field->clear();
    page->editMemberSearch("");
    QTest::keyClicks(field, QStringLiteral("chandra"));
    QTest::keyClick(field, Qt::Key_Return);
    settle(*page);
    page->selectMember("m8");
    EXPECT_NE(page->findChild<QLabel*>("reading-room-paid-use-warning"), nullptr);
    EXPECT_FALSE(page->findChild<QPushButton*>("reading-room-contextual-check-action")->isEnabled());
    QTest::keyClicks(page->findChild<QLineEdit*>("reading-room-check-in-search-field"), QStringLiteral("s"));
    EXPECT_FALSE(page->selectedMemberId());
    processEventsFor(5);
    EXPECT_EQ(page->findChild<QLabel*>("reading-room-paid-use-warning"), nullptr);
}

TEST_F(ReadingRoomBookingTabsTest, AReloadWhileTypingKeepsTheSearchBoxFocused) {
    auto page = open("check_in_out");
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    auto* field = page->findChild<QLineEdit*>("reading-room-check-in-search-field");
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("amir"));
    field->setCursorPosition(2);
    page->load();  // as the live refresh does in cloud mode
    settle(*page);
    auto* again = page->findChild<QLineEdit*>("reading-room-check-in-search-field");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text(), "amir");
    EXPECT_TRUE(again->hasFocus());
    EXPECT_EQ(again->cursorPosition(), 2);
}

TEST_F(ReadingRoomBookingTabsTest, AWalkInChoosesAFreePositionAndHandsTheSessionToInHouseLending) {
    fake->dashboardAnswer = {{"positions", Json::array({Json{{"status", "available"}, {"roomId", "room-1"}, {"roomName", "Main Hall"},
                                                             {"tableId", "t1"}, {"tableIdentifier", "T1"}, {"seatId", "s1"},
                                                             {"seatIdentifier", "A"}},
                                                        Json{{"status", "occupied"}, {"roomId", "room-1"}, {"tableId", "t1"},
                                                             {"seatId", "s2"}},
                                                        Json{{"status", "available"}, {"roomId", "room-1"}, {"tableId", "t2"},
                                                             {"tableIdentifier", "Quiet"}}})}};
    fake->membersAnswer = {Json{{"id", "m8"}, {"name", "Chandra Das"}, {"library_card_number", "LIB-8"},
                                {"active_session", {{"id", "visit-3"}, {"attendance_source", "visitor"}}}}};
    fake->checkInMemberAnswer = {{"id", "session-77"}, {"member_id", "m8"}};
    auto page = open("check_in_out");
    auto* field = page->findChild<QLineEdit*>("reading-room-check-in-search-field");
    QTest::keyClicks(field, QStringLiteral("LIB-8"));
    QTest::keyClick(field, Qt::Key_Return);
    settle(*page);
    page->selectMember("m8");
    auto* button = page->findChild<QPushButton*>("reading-room-contextual-check-action");
    EXPECT_EQ(button->text(), "Check in");  // a visit at the visitor desk is no seat to check out

    std::vector<QString> keys;
    DialogAnswers answers;
    answers.then([&](QWidget* modal) {
        auto* dialog = qobject_cast<ReadingRoomWalkInDialog*>(modal);
        if (!dialog) return false;
        for (int row = 0; row < dialog->positionsModel()->rowCount(); ++row)
            keys.push_back(dialog->positionsModel()->index(row).data(WalkInPositionModel::KeyRole).toString());
        EXPECT_FALSE(dialog->confirmButton()->isEnabled());
        dialog->choose(dialog->positionsModel()->rowOfKey("table-t2"));
        EXPECT_TRUE(dialog->confirmButton()->isEnabled());
        dialog->confirmButton()->click();
        return true;
    });
    button->click();
    ASSERT_TRUE(processEventsUntil([&] { return answers.done(); }));
    settle(*page);
    EXPECT_EQ(keys, (std::vector<QString>{"s1", "table-t2"}));
    const auto walkIns = writesNamed("checkInMember");
    ASSERT_EQ(walkIns.size(), 1u);
    EXPECT_EQ(walkIns[0].second["memberId"], "m8");
    EXPECT_EQ(walkIns[0].second["roomId"], "room-1");
    EXPECT_EQ(walkIns[0].second["tableId"], "t2");
    EXPECT_TRUE(walkIns[0].second["seatId"].is_null());
    EXPECT_EQ(page->messageText().value_or(""), "Member checked in.");
    EXPECT_EQ(page->inHouseSessionId().value_or(""), "session-77");
    ASSERT_TRUE(page->inHouseMember());
    EXPECT_EQ((*page->inHouseMember())["active_session"]["attendance_source"], "reading_room");
    EXPECT_EQ((*page->inHouseMember())["active_session"]["id"], "session-77");

    // Without free positions the dialog says so and cannot confirm.
    ReadingRoomWalkInDialog empty(Json{{"id", "m8"}}, {});
    ASSERT_NE(empty.emptyLabel(), nullptr);
    EXPECT_EQ(empty.emptyLabel()->text(), "No positions are available for this time.");
    EXPECT_FALSE(empty.confirmButton()->isEnabled());
}

TEST_F(ReadingRoomBookingTabsTest, TheSearchLineAndTheCardsStackBelowTheirWidths) {
    for (const auto& [threshold, wide, narrow] :
         {std::tuple{ReadingRoomCheckInView::kSearchLineWide, 620, 619}, std::tuple{ReadingRoomCheckInView::kCardsWide, 760, 759}}) {
        ReadingRoomResponsivePair pair(new QWidget, new QWidget, threshold, threshold == ReadingRoomCheckInView::kCardsWide,
                                       "grid", "stacked");
        pair.resize(wide, 200);
        pair.show();
        processEventsFor(5);
        EXPECT_FALSE(pair.isStacked()) << wide;
        EXPECT_EQ(pair.inner()->objectName(), "grid");
        pair.resize(narrow, 200);
        processEventsFor(5);
        EXPECT_TRUE(pair.isStacked()) << narrow;
        EXPECT_EQ(pair.inner()->objectName(), "stacked");
    }
    EXPECT_EQ(ReadingRoomCheckInView::kSearchLineWide, 620);
    EXPECT_EQ(ReadingRoomCheckInView::kCardsWide, 760);
}

// The reservation dialog alone, over answers the test gives.
class ReservationDialogTest : public testing::UiStateFixture {
protected:
    std::vector<Json> members;
    std::function<std::optional<std::string>(const std::string&)> image = [](const std::string&) { return std::nullopt; };
    Json availability = Json::object();
    std::vector<Json> rooms{Json{{"id", "room-1"}, {"name", "Main Hall"}}, Json{{"id", 2}, {"name", "Annex"}}};

    std::unique_ptr<ReadingRoomReservationDialog> open(Json settings = Json::object()) {
        ReservationDialogSources sources;
        sources.lookupMembers = [this](const std::string&) { return members; };
        sources.loadMemberImage = [this](const std::string& id) { return image(id); };
        sources.loadAvailability = [this](const std::string&, const std::string&, int) { return availability; };
        auto dialog = std::make_unique<ReadingRoomReservationDialog>(rooms, std::move(settings), QDate(2026, 12, 20), std::move(sources));
        dialog->show();
        return dialog;
    }
    static void search(ReadingRoomReservationDialog& dialog, const QString& text) {
        dialog.searchField()->setText(text);
        dialog.searchMember();
        ASSERT_TRUE(processEventsUntil([&] { return !dialog.isBusy(); }));
    }
};

TEST_F(ReservationDialogTest, TheDialogLiesInsideTheScreenWithADayOfSlotsAndTablesChosen) {
    Json daySlots = Json::array();
    for (int hour = 8; hour < 20; ++hour) {
        Json positions = Json::array();
        for (int table = 1; table <= 30; ++table) {
            positions.push_back(Json{{"tableId", "t" + std::to_string(table)}, {"table", "T" + std::to_string(table)},
                                     {"seatId", "s" + std::to_string(table)}, {"seat", "A"}});
        }
        const std::string start = (hour < 10 ? "0" : "") + std::to_string(hour) + ":00";
        daySlots.push_back(Json{{"available", 30}, {"localStart", start}, {"localEnd", start},
                             {"startsAt", "2026-12-20T" + start + ":00Z"}, {"endsAt", "2026-12-20T" + start + ":00Z"},
                             {"positions", positions}});
    }
    availability = {{"slots", daySlots}};
    members = {Json{{"memberId", "M1"}, {"id", "m1"}, {"full_name", "Amina Rahman"}}};
    const auto make = [this](QWidget* window) {
        ReservationDialogSources sources;
        sources.lookupMembers = [this](const std::string&) { return members; };
        sources.loadMemberImage = [](const std::string&) { return std::optional<std::string>(); };
        sources.loadAvailability = [this](const std::string&, const std::string&, int) { return availability; };
        return std::unique_ptr<QDialog>(
            new ReadingRoomReservationDialog(rooms, Json::object(), QDate(2026, 12, 20), std::move(sources), window));
    };
    testing::expectDialogsInsideTheScreen({
        {"new reservation", make},
        {"new reservation with a slot and a table chosen", make,
         [](QDialog& shown) {
             auto& dialog = static_cast<ReadingRoomReservationDialog&>(shown);
             dialog.selectMember(Json{{"id", "m1"}, {"full_name", "Amina Rahman"}});
             dialog.findAvailability();
             ASSERT_TRUE(processEventsUntil([&] { return !dialog.isBusy(); }));
             dialog.chooseSlot(3);
             dialog.chooseTable("t7");
         }},
    });
}

TEST_F(ReservationDialogTest, DatesRunFromTheOrganizationsTodayByTheAdvanceDays) {
    auto dialog = open();
    EXPECT_EQ(dialog->date(), QDate(2026, 12, 20));
    EXPECT_EQ(dialog->lastDate(), QDate(2026, 12, 27));
    EXPECT_EQ(dialog->duration(), 60);
    EXPECT_EQ(open({{"advance_booking_days", 0}})->lastDate(), QDate(2026, 12, 20));
    EXPECT_EQ(open({{"advance_booking_days", 900}})->lastDate(), QDate(2027, 12, 20));
    EXPECT_EQ(dialog->roomField()->value().value_or(""), "room-1");
}

TEST_F(ReservationDialogTest, ExactMatchesSelectAndALatePhotoIsDropped) {
    members = {Json{{"id", "m1"}, {"full_name", "Amina Rahman"}, {"visibleMemberId", "LIB-7"}},
               Json{{"id", "m2"}, {"full_name", "Amir Khan"}, {"visibleMemberId", "LIB-70"}}};
    auto dialog = open();
    search(*dialog, QStringLiteral("  lib-7 "));
    ASSERT_TRUE(dialog->selectedMember());
    EXPECT_EQ((*dialog->selectedMember())["id"], "m1");
    EXPECT_EQ(dialog->findChild<QListWidget*>("reading-room-reservation-members"), nullptr);

    members = {Json{{"id", "a"}, {"name", "Twin One"}, {"visibleMemberId", "X1"}},
               Json{{"id", "b"}, {"name", "Twin Two"}, {"visibleMemberId", "x1"}}};
    search(*dialog, QStringLiteral("X1"));
    EXPECT_FALSE(dialog->selectedMember());
    processEventsFor(5);
    auto* list = dialog->findChild<QListWidget*>("reading-room-reservation-members");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 2);

    members = {};
    search(*dialog, QStringLiteral("nobody"));
    EXPECT_EQ(dialog->errorText().value_or(""), "No matching member found. Check the ID or record a guest entry.");

    // The photo of a selection arrives after a new search started: it is dropped.
    testing::Gate photo;
    photo.close();
    image = [&](const std::string&) -> std::optional<std::string> {
        photo.pass();
        return std::string("https://img.example.org/late.png");
    };
    dialog->selectMember(Json{{"id", "m5"}, {"profileImage", "own.png"}});
    EXPECT_EQ(dialog->memberImage().value_or(""), "own.png");
    ASSERT_TRUE(processEventsUntil([&] { return photo.waiting() == 1; }));
    members = {Json{{"id", "m6"}}, Json{{"id", "m7"}}};
    dialog->searchField()->setText("m");
    dialog->searchMember();
    photo.open();
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isBusy(); }));
    QThreadPool::globalInstance()->waitForDone();
    processEventsFor(20);
    EXPECT_FALSE(dialog->memberImage());
}

TEST_F(ReservationDialogTest, SlotsTablesAndSeatsLeadToThePayload) {
    availability = {{"closed", true}, {"reason", "Winter holiday"},
                    {"slots", Json::array({Json{{"available", 2}, {"localStart", "09:00"}, {"localEnd", "10:00"}}})}};
    members = {Json{{"memberId", "M1"}, {"id", "m1"}, {"full_name", "Amina Rahman"}}};
    auto dialog = open();
    search(*dialog, QStringLiteral("Amina"));
    dialog->findAvailability();
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isBusy(); }));
    EXPECT_EQ(dialog->errorText().value_or(""), "Closed: Winter holiday");

    availability = {{"slots", Json::array({Json{{"available", 0}, {"localStart", "08:00"}},
                                          Json{{"available", 3}, {"localStart", "09:00"}, {"localEnd", "10:00"},
                                               {"startsAt", "2026-12-20T09:00:00Z"}, {"endsAt", "2026-12-20T10:00:00Z"},
                                               {"positions", Json::array({
                                                                 Json{{"tableId", "t1"}, {"table", "T1"}, {"reservationMode", "table"}},
                                                                 Json{{"tableId", "t1"}, {"table", "T1"}, {"seatId", "s1"}, {"seat", "A"},
                                                                      {"totalAmount", "37.50"}, {"currency", "INR"}},
                                                                 Json{{"tableId", "t2"}, {"table", "T2"}, {"seatId", "s9"}, {"seat", "B"}},
                                                             })}}})}};
    dialog->findAvailability();
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isBusy(); }));
    EXPECT_FALSE(dialog->errorText());
    ASSERT_EQ(dialog->freeSlots().size(), 1u);
    processEventsFor(5);
    auto* slot = dialog->findChild<QPushButton*>("reading-room-reservation-slot-0");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->text(), QStringLiteral("\u206609:00–10:00\u2069 · 3"));
    slot->click();
    processEventsFor(5);
    EXPECT_FALSE(dialog->createButton()->isEnabled());
    dialog->findChild<QPushButton*>("reading-room-reservation-table-t1")->click();
    processEventsFor(5);
    EXPECT_TRUE(dialog->createButton()->isEnabled());  // the whole table first
    EXPECT_EQ(dialog->findChild<QPushButton*>("reading-room-reservation-seat-t1:s1")->text(), "A · INR 37.50");
    dialog->findChild<QPushButton*>("reading-room-reservation-seat-t1:s1")->click();
    processEventsFor(5);
    EXPECT_EQ((*dialog->selectedPosition())["seatId"], "s1");
    // A table of seats only chooses nothing until a seat is chosen.
    dialog->findChild<QPushButton*>("reading-room-reservation-table-t2")->click();
    processEventsFor(5);
    EXPECT_FALSE(dialog->createButton()->isEnabled());
    EXPECT_EQ(dialog->findChild<QPushButton*>("reading-room-reservation-seat-t2:s9")->text(), "B");
    dialog->findChild<QPushButton*>("reading-room-reservation-table-t1")->click();
    processEventsFor(5);
    dialog->findChild<QPushButton*>("reading-room-reservation-seat-t1:s1")->click();
    processEventsFor(5);
    dialog->createButton()->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->payload(), (Json{{"member_id", "M1"}, {"room_id", "room-1"}, {"table_id", "t1"}, {"seat_id", "s1"},
                                       {"starts_at", "2026-12-20T09:00:00Z"}, {"ends_at", "2026-12-20T10:00:00Z"}}));

    // A room change asks availability again.
    auto again = open();
    search(*again, QStringLiteral("Amina"));
    again->findAvailability();
    ASSERT_TRUE(processEventsUntil([&] { return !again->isBusy(); }));
    again->chooseSlot(0);
    again->chooseTable("t1");
    ASSERT_TRUE(again->createButton()->isEnabled());
    testing::chooseSelectValue(again->roomField(), "2");
    EXPECT_FALSE(again->createButton()->isEnabled());
    EXPECT_TRUE(again->freeSlots().empty());
}

}  // namespace
}  // namespace shelvora
