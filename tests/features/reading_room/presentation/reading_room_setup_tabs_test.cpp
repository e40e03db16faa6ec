#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

#include "core/widgets/snack_bar.h"
#include "features/reading_room/presentation/reading_room_page.h"
#include "features/reading_room/presentation/reading_room_seat_chips_view.h"
#include "features/reading_room/presentation/reading_room_setup_widgets.h"
#include "support/fake_reading_room_service.h"
#include "support/select_field_choice.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace {

using reading_room_setup::ReadingRoomSetupDialog;
using testing::FakeReadingRoomService;
using testing::processEventsUntil;
using Json = nlohmann::ordered_json;

const Json kSettings = {{"id", "s1"},
                        {"reservations_enabled", 1},
                        {"slot_minutes", 60},
                        {"minimum_minutes", 60},
                        {"maximum_minutes", 240},
                        {"advance_booking_days", 7},
                        {"check_in_grace_minutes", 15},
                        {"maximum_active_reservations", 3},
                        {"member_cancellation_allowed", 1},
                        {"auto_no_show", 1},
                        {"paid_usage_enabled", 0},
                        {"default_hourly_rate", 0.0},
                        {"payment_required_before_confirmation", 0},
                        {"associate_visitor_visit", 1},
                        {"create_visitor_visit", 0},
                        {"in_house_allocation_required", 0},
                        {"same_day_booking", 1},
                        {"cancellation_deadline_minutes", 30}};

class ReadingRoomSetupTabsTest : public testing::UiStateFixture {
protected:
    std::shared_ptr<FakeReadingRoomService> fake = std::make_shared<FakeReadingRoomService>();
    std::set<std::string> denied;

    std::unique_ptr<ReadingRoomPage> open(const std::string& tab) {
        ReadingRoomPageServices s;
        s.service = [this] { return fake; };
        s.contextKey = [] { return std::string("local||lib-1|desk"); };
        s.tenantId = [] { return std::string("local-organization"); };
        s.libraryId = [] { return std::string("lib-1"); };
        s.timezone = [] { return std::string("UTC"); };
        s.hasPermission = [this](std::string_view key) { return !denied.count(std::string(key)); };
        s.datePattern = [] { return std::string("d/m/Y"); };
        auto page = std::make_unique<ReadingRoomPage>(std::move(s), tab);
        page->resize(1200, 900);
        page->show();
        EXPECT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
        return page;
    }
    template <typename W>
    static W* child(QObject* parent, const char* name) {
        auto* found = parent->findChild<W*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static ReadingRoomSetupDialog* dialog(ReadingRoomPage& page, const char* name) {
        ReadingRoomSetupDialog* shown = nullptr;
        processEventsUntil([&] {
            for (auto* d : page.findChildren<ReadingRoomSetupDialog*>(QString::fromUtf8(name)))
                if (d->isVisible()) shown = d;
            return shown != nullptr;
        });
        return shown;
    }
    static void type(QLineEdit* field, const QString& text) {
        field->selectAll();
        field->del();
        if (!text.isEmpty()) QTest::keyClicks(field, text);
    }
    // Presses "Save" and waits for the page to settle after the write.
    Json saveAndWait(ReadingRoomPage& page, ReadingRoomSetupDialog* shown, std::size_t writesBefore) {
        shown->save();
        EXPECT_TRUE(processEventsUntil([&] { return fake->writes().size() > writesBefore && !page.isBusy(); }));
        return fake->writes().empty() ? Json() : fake->writes().back().second;
    }
    static Json room(const std::string& id, const std::string& name, Json tables = Json::array()) {
        return {{"id", id}, {"name", name}, {"opens_at", "08:00:00"}, {"closes_at", "20:00:00"}, {"is_active", 1},
                {"reservation_mode", "seat"}, {"hourly_rate", 5.0}, {"tables", std::move(tables)}};
    }
};

TEST_F(ReadingRoomSetupTabsTest, ANewRoomOpensWithDefaultsAndSendsPaddedTimesAndOnlyTouchedDays) {
    auto page = open("rooms");
    EXPECT_EQ(child<QLabel>(page.get(), "reading-room-empty")->text(), "No reading rooms have been configured.");
    child<QPushButton>(page.get(), "reading-room-add-room")->click();
    ReadingRoomSetupDialog* shown = dialog(*page, "reading-room-room-dialog");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(child<QLineEdit>(shown, "reading-room-room-opens")->text(), "08:00");
    EXPECT_EQ(child<QLineEdit>(shown, "reading-room-room-closes")->text(), "20:00");
    EXPECT_FALSE(child<QWidget>(shown, "reading-room-weekly-rows")->isVisibleTo(shown));

    // A blank name keeps the dialog open and sends nothing.
    shown->save();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(fake->writes().empty());

    type(child<QLineEdit>(shown, "reading-room-room-name"), " Hall ");
    type(child<QLineEdit>(shown, "reading-room-room-opens"), "9:00");
    child<QToolButton>(shown, "reading-room-weekly-toggle")->click();
    child<QCheckBox>(shown, "reading-room-weekday-closed-0")->click();
    EXPECT_FALSE(child<QLineEdit>(shown, "reading-room-weekday-opens-0")->isEnabled());
    type(child<QLineEdit>(shown, "reading-room-weekday-closes-6"), "14:00");
    type(child<QLineEdit>(shown, "reading-room-room-rate"), "12.5");
    const Json sent = saveAndWait(*page, shown, 0);
    EXPECT_EQ(fake->writes().back().first, "saveRoom");
    EXPECT_EQ(sent["name"], "Hall");
    EXPECT_EQ(sent["id"], Json());
    EXPECT_EQ(sent["opens_at"], "09:00");
    EXPECT_EQ(sent["reservation_mode"], "seat");
    EXPECT_EQ(sent["hourly_rate"], 12.5);
    EXPECT_EQ(sent["operating_hours"],
              (Json{{"0", {{"closed", true}, {"opensAt", "09:00"}, {"closesAt", "20:00"}}},
                    {"6", {{"closed", false}, {"opensAt", "09:00"}, {"closesAt", "14:00"}}}}));
    EXPECT_EQ(fake->calls("rooms"), 2);  // reloaded after the save
}

TEST_F(ReadingRoomSetupTabsTest, RatesAreHiddenWithoutThePricingKeyAndSentBackUnchanged) {
    fake->roomsAnswer = {room("r1", "Hall", Json::array({{{"id", "t1"}, {"identifier", "T1"}, {"hourly_rate", 3.5},
                                                          {"seats", Json::array({{{"id", "s1"}, {"identifier", "A"}}})}}}))};
    denied = {"reading_rooms.pricing.manage"};
    auto page = open("rooms");
    EXPECT_EQ(child<QLabel>(page.get(), "reading-room-room-hours")->text(), QStringLiteral("\u206608:00:00 – 20:00:00\u2069"));
    EXPECT_EQ(child<QLabel>(page.get(), "reading-room-room-tables")->text(), "1 table");
    QTest::mouseClick(child<QWidget>(page.get(), "reading-room-room-card"), Qt::LeftButton);
    ReadingRoomSetupDialog* shown = dialog(*page, "reading-room-room-dialog");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(child<QLineEdit>(shown, "reading-room-room-opens")->text(), "08:00");
    EXPECT_EQ(shown->findChild<QLineEdit*>("reading-room-room-rate"), nullptr);
    Json sent = saveAndWait(*page, shown, 0);
    EXPECT_EQ(sent["hourly_rate"], 5.0);
    EXPECT_EQ(sent["id"], "r1");

    page->selectTab("tables_seats");
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    QTest::mouseClick(child<QWidget>(page.get(), "reading-room-table-card"), Qt::LeftButton);
    shown = dialog(*page, "reading-room-table-dialog");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->findChild<QLineEdit*>("reading-room-table-rate"), nullptr);
    sent = saveAndWait(*page, shown, 1);
    EXPECT_EQ(sent["hourly_rate"], 3.5);
    EXPECT_EQ(sent["seat_count"], 1);
}

TEST_F(ReadingRoomSetupTabsTest, TableAndSeatDialogsSendWhatWasTyped) {
    fake->roomsAnswer = {room("r1", "Hall")};
    auto page = open("tables_seats");
    EXPECT_EQ(page->findChild<QWidget*>("reading-room-table-card"), nullptr);
    child<QPushButton>(page.get(), "reading-room-add-table")->click();
    ReadingRoomSetupDialog* shown = dialog(*page, "reading-room-table-dialog");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(child<QLineEdit>(shown, "reading-room-table-seats")->text(), "0");
    type(child<QLineEdit>(shown, "reading-room-table-identifier"), "T1");
    type(child<QLineEdit>(shown, "reading-room-table-seats"), "4");
    testing::chooseSelectValue(child<AppSelectField<std::string>>(shown, "reading-room-table-mode"), "table");
    Json sent = saveAndWait(*page, shown, 0);
    EXPECT_EQ(sent, (Json{{"id", nullptr}, {"room_id", "r1"}, {"identifier", "T1"}, {"name", ""}, {"reservation_mode", "table"},
                          {"is_active", true}, {"maintenance", false}, {"seat_count", 4}, {"hourly_rate", nullptr}}));

    // An emptied count sends none, so the store keeps the seats.
    fake->roomsAnswer = {room("r1", "Hall", Json::array({{{"id", "t1"}, {"identifier", "T1"}, {"maintenance", 1},
                                                          {"seats", Json::array({{{"id", "s1"}, {"identifier", "A"}},
                                                                                 {{"id", "s2"}, {"identifier", "B"}, {"is_active", 0}}})}}}))};
    page->load();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(child<SeatChipsView>(page.get(), "reading-room-seat-chips")->heading().seatCount, "2 seats");
    EXPECT_TRUE(child<SeatChipsView>(page.get(), "reading-room-seat-chips")->heading().maintenance);
    QTest::mouseClick(child<QWidget>(page.get(), "reading-room-table-card"), Qt::LeftButton);
    shown = dialog(*page, "reading-room-table-dialog");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(child<QLineEdit>(shown, "reading-room-table-seats")->text(), "2");
    type(child<QLineEdit>(shown, "reading-room-table-seats"), "");
    type(child<QLineEdit>(shown, "reading-room-table-rate"), "");
    sent = saveAndWait(*page, shown, 1);
    EXPECT_FALSE(sent.contains("seat_count"));
    EXPECT_EQ(sent["hourly_rate"], Json());
    EXPECT_EQ(sent["maintenance"], true);

    auto* chips = child<SeatChipsView>(page.get(), "reading-room-seat-chips");
    EXPECT_EQ(chips->chipTexts(), (QStringList{"🪑 A", "🪑 B"}));
    chips->pressCell(0);
    shown = dialog(*page, "reading-room-seat-dialog");
    ASSERT_NE(shown, nullptr);
    type(child<QLineEdit>(shown, "reading-room-seat-identifier"), " A1 ");
    child<QCheckBox>(shown, "reading-room-seat-maintenance")->click();
    sent = saveAndWait(*page, shown, 2);
    EXPECT_EQ(fake->writes().back().first, "saveSeat");
    EXPECT_EQ(sent, (Json{{"id", "s1"}, {"table_id", "t1"}, {"identifier", "A1"}, {"is_active", true}, {"maintenance", true},
                          {"hourly_rate", nullptr}}));
}

TEST_F(ReadingRoomSetupTabsTest, ATableDialogSaysTheSeatMaximumAndSendsNothingOverIt) {
    fake->roomsAnswer = {room("r1", "Hall")};
    auto page = open("tables_seats");
    child<QPushButton>(page.get(), "reading-room-add-table")->click();
    ReadingRoomSetupDialog* shown = dialog(*page, "reading-room-table-dialog");
    ASSERT_NE(shown, nullptr);
    type(child<QLineEdit>(shown, "reading-room-table-identifier"), "T1");
    auto* error = child<QLabel>(shown, "reading-room-table-seats-error");
    ASSERT_NE(error, nullptr);
    for (const char* over : {"501", "1000000000", "99999999999999999999"}) {
        type(child<QLineEdit>(shown, "reading-room-table-seats"), over);
        shown->save();
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown->isVisible()) << over;
        EXPECT_TRUE(error->isVisible()) << over;
        EXPECT_EQ(error->text(), QStringLiteral("A table can have at most 500 seats."));
    }
    EXPECT_TRUE(fake->writes().empty());
    type(child<QLineEdit>(shown, "reading-room-table-seats"), "500");
    EXPECT_FALSE(error->isVisible());
    EXPECT_EQ(saveAndWait(*page, shown, 0)["seat_count"], 500);
}

TEST_F(ReadingRoomSetupTabsTest, SeatChipsAnswerClicksKeysAndTooltipsAsButtonsDid) {
    fake->roomsAnswer = {room("r1", "Hall", Json::array({{{"id", "t1"}, {"identifier", "T1"},
                                                          {"seats", Json::array({{{"id", "s1"}, {"identifier", "A"}},
                                                                                 {{"id", "s2"}, {"identifier", "B"}, {"maintenance", 1}}})}}}))};
    auto page = open("tables_seats");
    auto* chips = child<SeatChipsView>(page.get(), "reading-room-seat-chips");
    ASSERT_NE(chips, nullptr);
    EXPECT_EQ(chips->chipTexts(), (QStringList{"🪑 A", "🛠 B"}));
    const auto seatShown = [&] {
        ReadingRoomSetupDialog* shown = dialog(*page, "reading-room-seat-dialog");
        const QString identifier = shown ? child<QLineEdit>(shown, "reading-room-seat-identifier")->text() : QString();
        if (shown) shown->reject();
        return identifier;
    };

    // A click on a chip opens its seat, not the table around it.
    for (int i = 0; i < chips->cellCount(); ++i) EXPECT_EQ(chips->cellAt(chips->cellRect(i).center()), i);
    QTest::mouseClick(chips, Qt::LeftButton, Qt::NoModifier, chips->cellRect(0).center());
    EXPECT_EQ(seatShown(), "A");
    EXPECT_EQ(page->findChild<ReadingRoomSetupDialog*>("reading-room-table-dialog"), nullptr);

    // Keys walk the chips and "+ Add seat" after them; the focused one is named for assistive
    // tools; Enter opens it.
    chips->setFocus();
    QTest::keyClick(chips, Qt::Key_End);
    EXPECT_EQ(chips->focusedCell(), chips->addSeatCell());
    EXPECT_EQ(chips->accessibleName(), "+ Add seat");
    QTest::keyClick(chips, Qt::Key_Return);
    ReadingRoomSetupDialog* added = dialog(*page, "reading-room-seat-dialog");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->windowTitle(), "Add seat");
    added->reject();
    QTest::keyClick(chips, Qt::Key_Left);
    EXPECT_EQ(chips->focusedCell(), 1);
    EXPECT_EQ(chips->accessibleName(), "B · Maintenance");
    QTest::keyClick(chips, Qt::Key_Return);
    EXPECT_EQ(seatShown(), "B");

    // Right to left, the chips run from the right edge and "+ Add seat" keeps to it.
    chips->setLayoutDirection(Qt::RightToLeft);
    EXPECT_GT(chips->cellRect(0).left(), chips->cellRect(1).left());
    EXPECT_EQ(chips->cellRect(chips->addSeatCell()).right(), chips->rect().right());
    chips->setLayoutDirection(Qt::LeftToRight);

    // A click between the chips is the card's: the table opens.
    const QPoint between((chips->cellRect(0).right() + chips->cellRect(1).left()) / 2, chips->cellRect(0).center().y());
    ASSERT_EQ(chips->cellAt(between), -1);
    QTest::mouseClick(chips, Qt::LeftButton, Qt::NoModifier, between);
    EXPECT_NE(dialog(*page, "reading-room-table-dialog"), nullptr);
}

TEST_F(ReadingRoomSetupTabsTest, SetupWritesNeedTheirKeys) {
    fake->roomsAnswer = {room("r1", "Hall")};
    denied = {"reading_rooms.rooms.manage", "reading_rooms.seats.manage"};
    auto page = open("rooms");
    EXPECT_FALSE(child<QPushButton>(page.get(), "reading-room-add-room")->isEnabled());
    QTest::mouseClick(child<QWidget>(page.get(), "reading-room-room-card"), Qt::LeftButton);
    ReadingRoomSetupDialog* shown = dialog(*page, "reading-room-room-dialog");
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(child<QPushButton>(shown, "reading-room-dialog-save")->isEnabled());
    shown->reject();
    page->selectTab("tables_seats");
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_FALSE(child<QPushButton>(page.get(), "reading-room-add-table")->isEnabled());
}

TEST_F(ReadingRoomSetupTabsTest, ReservationsOffDisablesItsRulesButKeepsThemInTheSave) {
    fake->settingsAnswer = kSettings;
    auto page = open("settings");
    auto* save = child<QPushButton>(page.get(), "reading-room-settings-save");
    auto* discard = child<QPushButton>(page.get(), "reading-room-settings-discard");
    EXPECT_FALSE(save->isEnabled());
    child<QCheckBox>(page.get(), "reading-room-setting-reservations_enabled")->click();
    for (const char* key : {"slot_minutes", "minimum_minutes", "maximum_minutes", "advance_booking_days",
                            "check_in_grace_minutes", "maximum_active_reservations"})
        EXPECT_FALSE(child<QLineEdit>(page.get(), (std::string("reading-room-setting-") + key).c_str())->isEnabled()) << key;
    EXPECT_FALSE(child<QCheckBox>(page.get(), "reading-room-setting-member_cancellation_allowed")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(page.get(), "reading-room-setting-auto_no_show")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(page.get(), "reading-room-setting-associate_visitor_visit")->isEnabled());
    // Paid use is off, so the rate and payment rule wait for it.
    EXPECT_TRUE(child<QCheckBox>(page.get(), "reading-room-setting-paid_usage_enabled")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(page.get(), "reading-room-setting-default_hourly_rate")->isEnabled());
    child<QCheckBox>(page.get(), "reading-room-setting-paid_usage_enabled")->click();
    EXPECT_TRUE(child<QLineEdit>(page.get(), "reading-room-setting-default_hourly_rate")->isEnabled());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(discard->isEnabled());

    const std::size_t before = fake->writes().size();
    save->click();
    ASSERT_TRUE(processEventsUntil([&] { return fake->writes().size() > before && !page->isBusy(); }));
    const Json sent = fake->writes().back().second;
    EXPECT_EQ(fake->writes().back().first, "saveSettings");
    EXPECT_EQ(sent["reservations_enabled"], false);
    EXPECT_EQ(sent["slot_minutes"], 60);
    EXPECT_EQ(sent["maximum_minutes"], 240);
    EXPECT_EQ(sent["same_day_booking"], 1);
    EXPECT_EQ(sent["id"], "s1");
    EXPECT_EQ(page->messageText().value_or(""), "Reading Room settings saved.");
}

TEST_F(ReadingRoomSetupTabsTest, NumbersStoreWhatTheyReadAndDiscardRestoresEveryField) {
    fake->settingsAnswer = kSettings;
    denied = {"reading_rooms.pricing.manage"};
    auto page = open("settings");
    for (const char* key : {"paid_usage_enabled", "payment_required_before_confirmation"})
        EXPECT_FALSE(child<QCheckBox>(page.get(), (std::string("reading-room-setting-") + key).c_str())->isEnabled());
    auto* slot = child<QLineEdit>(page.get(), "reading-room-setting-slot_minutes");
    type(slot, "12.5");
    EXPECT_EQ(page->editedSettings()["slot_minutes"], 0);
    EXPECT_EQ(slot->text(), "12.5");
    type(slot, "60");
    EXPECT_FALSE(child<QPushButton>(page.get(), "reading-room-settings-save")->isEnabled());  // clean again
    auto* noShow = child<QCheckBox>(page.get(), "reading-room-setting-auto_no_show");
    noShow->click();
    noShow->click();
    EXPECT_TRUE(child<QPushButton>(page.get(), "reading-room-settings-save")->isEnabled());  // true is not 1
    type(child<QLineEdit>(page.get(), "reading-room-setting-advance_booking_days"), "30");
    child<QCheckBox>(page.get(), "reading-room-setting-associate_visitor_visit")->click();
    EXPECT_FALSE(child<QCheckBox>(page.get(), "reading-room-setting-create_visitor_visit")->isEnabled());

    child<QPushButton>(page.get(), "reading-room-settings-discard")->click();
    EXPECT_EQ(child<QLineEdit>(page.get(), "reading-room-setting-advance_booking_days")->text(), "7");
    EXPECT_TRUE(child<QCheckBox>(page.get(), "reading-room-setting-associate_visitor_visit")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(page.get(), "reading-room-setting-create_visitor_visit")->isEnabled());
    EXPECT_EQ(page->editedSettings(), kSettings);
    EXPECT_FALSE(child<QPushButton>(page.get(), "reading-room-settings-save")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(page.get(), "reading-room-settings-discard")->isEnabled());
}

TEST_F(ReadingRoomSetupTabsTest, ClosuresListTheirRoomsAndTheDialogReadsTheDatePatternStrictly) {
    fake->settingsAnswer = kSettings;
    fake->closuresAnswer = {{{"id", "c1"}, {"room_id", "r1"}, {"closed_date", "2026-03-01"}, {"reason", "Audit"}},
                            {{"id", "c2"}, {"room_id", "gone"}, {"closed_date", "2026-03-02"}},
                            {{"id", "c3"}, {"room_id", "r1"}, {"closed_date", "2026-03-03"}, {"reason", ""}}};
    auto page = open("settings");
    // No rooms yet: the closures show, but none can be added.
    EXPECT_FALSE(child<QPushButton>(page.get(), "reading-room-add-closure")->isEnabled());
    fake->roomsAnswer = {room("r1", "Hall"), room("r2", "Annex")};
    page->load();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    const auto titles = page->findChildren<QLabel*>("reading-room-closure-title");
    const auto subtitles = page->findChildren<QLabel*>("reading-room-closure-subtitle");
    ASSERT_EQ(titles.size(), 3);
    EXPECT_EQ(titles[0]->text(), "Hall");
    EXPECT_EQ(titles[1]->text(), "Room");
    EXPECT_EQ(subtitles[0]->text(), "2026-03-01 · Audit");
    EXPECT_EQ(subtitles[1]->text(), "2026-03-02 · Closed");
    EXPECT_EQ(subtitles[2]->text(), "2026-03-03 · ");

    child<QPushButton>(page.get(), "reading-room-add-closure")->click();
    ReadingRoomSetupDialog* shown = dialog(*page, "reading-room-closure-dialog");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(child<QLineEdit>(shown, "reading-room-closure-date")->placeholderText(), "d/m/Y");
    type(child<QLineEdit>(shown, "reading-room-closure-date"), "31/02/2025");
    shown->save();
    EXPECT_TRUE(shown->isVisible());
    ASSERT_NE(SnackBar::current(shown), nullptr);
    EXPECT_EQ(SnackBar::current(shown)->text(), "Enter a valid date using d/m/Y.");
    // A real day outside the years a date field keeps says which years it takes.
    type(child<QLineEdit>(shown, "reading-room-closure-date"), "31/12/2300");
    shown->save();
    EXPECT_TRUE(shown->isVisible());
    ASSERT_NE(SnackBar::current(shown), nullptr);
    EXPECT_EQ(SnackBar::current(shown)->text(), "Closure date must fall from 1900 to 2199.");
    EXPECT_TRUE(fake->writes().empty());

    testing::chooseSelectValue(child<AppSelectField<std::string>>(shown, "reading-room-closure-room"), "r2");
    type(child<QLineEdit>(shown, "reading-room-closure-date"), "5/4/2026");
    type(child<QLineEdit>(shown, "reading-room-closure-reason"), "  Painting ");
    const Json sent = saveAndWait(*page, shown, 0);
    EXPECT_EQ(sent, (Json{{"room_id", "r2"}, {"closed_date", "2026-04-05"}, {"reason", "Painting"}}));
    EXPECT_EQ(page->messageText().value_or(""), "Room closure saved.");

    page->findChildren<QToolButton*>("reading-room-closure-delete")[1]->click();
    ASSERT_TRUE(processEventsUntil([&] { return fake->writes().size() == 2 && !page->isBusy(); }));
    EXPECT_EQ(fake->writes().back(), (std::pair<std::string, Json>{"deleteClosure", Json{{"id", "c2"}}}));
    EXPECT_EQ(page->messageText().value_or(""), "Room closure deleted.");
}

TEST_F(ReadingRoomSetupTabsTest, WithoutTheSettingsKeyClosuresAreNeitherAskedNorShown) {
    fake->settingsAnswer = kSettings;
    denied = {"reading_rooms.settings.manage"};
    auto page = open("settings");
    EXPECT_EQ(fake->calls("closures"), 0);
    EXPECT_FALSE(page->errorText().has_value());
    EXPECT_EQ(page->findChild<QWidget*>("reading-room-closures"), nullptr);
    EXPECT_TRUE(child<QCheckBox>(page.get(), "reading-room-setting-paid_usage_enabled")->isEnabled());
}

TEST_F(ReadingRoomSetupTabsTest, AFailedSaveKeepsTheEditsAndShowsTheActionMessage) {
    fake->settingsAnswer = kSettings;
    fake->failing = "saveSettings";
    auto page = open("settings");
    type(child<QLineEdit>(page.get(), "reading-room-setting-slot_minutes"), "10");
    child<QPushButton>(page.get(), "reading-room-settings-save")->click();
    ASSERT_TRUE(processEventsUntil([&] { return !fake->writes().empty() && !page->isBusy(); }));
    EXPECT_EQ(page->errorText().value_or(""), "The saveSettings write failed.");  // the store's own sentence
    EXPECT_EQ(page->editedSettings()["slot_minutes"], 10);
    EXPECT_EQ(child<QLineEdit>(page.get(), "reading-room-setting-slot_minutes")->text(), "10");
    EXPECT_EQ(fake->calls("settings"), 1);
}

}  // namespace
}  // namespace shelvora
