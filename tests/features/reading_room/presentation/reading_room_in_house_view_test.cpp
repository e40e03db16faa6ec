#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

#include "core/widgets/busy_spinner.h"
#include "features/reading_room/domain/in_house_lending/in_house_lending_rules.h"
#include "features/reading_room/presentation/reading_room_in_house_cover.h"
#include "features/reading_room/presentation/reading_room_in_house_settings.h"
#include "features/reading_room/presentation/reading_room_in_house_view.h"
#include "features/reading_room/presentation/reading_room_page.h"
#include "support/fake_reading_room_service.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace {

using testing::DialogAnswers;
using testing::FakeReadingRoomService;
using testing::processEventsFor;
using testing::processEventsUntil;
using Json = nlohmann::ordered_json;

Json member(const std::string& id, const std::string& name, const std::string& source) {
    Json row{{"id", id}, {"full_name", name}, {"library_card_number", "LC-" + id}};
    if (!source.empty()) row["active_session"] = {{"id", "att-" + id}, {"attendance_source", source}};
    return row;
}

Json copy(const std::string& id, const std::string& accession) {
    return {{"copy_id", id},       {"item_title", "Reference " + id}, {"accession_number", accession},
            {"barcode", nullptr},  {"eligible", true},                {"blocked_reason", nullptr},
            {"status", "available"}};
}

class ReadingRoomInHouseViewTest : public testing::UiStateFixture {
protected:
    std::shared_ptr<FakeReadingRoomService> fake = std::make_shared<FakeReadingRoomService>();
    std::string user = "desk@city-lib.org";
    bool mayManageSettings = true;

    ReadingRoomPageServices services() {
        ReadingRoomPageServices s;
        s.service = [this] { return fake; };
        s.contextKey = [] { return std::string("local||lib-1|desk"); };
        s.tenantId = [] { return std::string("local-organization"); };
        s.libraryId = [] { return std::string("lib-1"); };
        s.timezone = [] { return std::string("UTC"); };
        s.hasPermission = [this](std::string_view key) { return key != "reading_rooms.settings.manage" || mayManageSettings; };
        s.userKey = [this] { return user; };
        s.watchSettings = [](QObject*, std::function<void()>) {};
        return s;
    }
    std::unique_ptr<ReadingRoomPage> open() {
        auto page = std::make_unique<ReadingRoomPage>(services(), "in_house_lending");
        page->resize(1200, 900);
        page->show();
        settle(*page);
        return page;
    }
    static void settle(ReadingRoomPage& page) {
        processEventsFor(20);
        ASSERT_TRUE(processEventsUntil([&] {
            QThreadPool::globalInstance()->waitForDone(5);
            return !page.isLoading() && !page.isBusy() && !page.inHouseState().lookupBusy &&
                   QThreadPool::globalInstance()->activeThreadCount() == 0;
        }));
        processEventsFor(5);
    }
    static ReadingRoomInHouseView* view(ReadingRoomPage& page) {
        const auto views = page.findChildren<ReadingRoomInHouseView*>();
        return views.isEmpty() ? nullptr : views.back();
    }
    static void type(ReadingRoomPage& page, QLineEdit* (ReadingRoomInHouseView::*field)() const, const QString& text) {
        QLineEdit* edit = (view(page)->*field)();
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        settle(page);
    }
    // Looks an item up and picks the first row of the results dialog.
    void queueItem(ReadingRoomPage& page, const Json& row) {
        fake->itemsAnswer = {row};
        DialogAnswers answers;
        answers.then([](QWidget* modal) {
            auto* dialog = qobject_cast<ReadingRoomInHouseResultsDialog*>(modal);
            if (!dialog) return false;
            dialog->choose(0);
            return true;
        });
        type(page, &ReadingRoomInHouseView::itemField, QString::fromStdString(row["accession_number"].get<std::string>()));
        ASSERT_TRUE(answers.done());
    }
};

TEST_F(ReadingRoomInHouseViewTest, OnlyCheckedInMembersAreFoundAndASingleOneIsChosenAtOnce) {
    auto page = open();
    fake->membersAnswer = {member("m1", "Amina Rahman", ""), member("m2", "Karim Uddin", "visitor")};
    type(*page, &ReadingRoomInHouseView::memberField, "a");
    ASSERT_TRUE(page->inHouseMember());
    EXPECT_EQ((*page->inHouseMember())["id"], "m2");
    EXPECT_EQ(page->inHouseSessionId().value_or(""), "att-m2");
    EXPECT_TRUE(page->inHouseState().memberResults.empty());
    EXPECT_EQ(page->findChildren<QPushButton*>("reading-room-in-house-member-result").size(), 0);

    fake->membersAnswer = {member("m3", "Nadia", ""), member("m4", "Omar", "")};
    type(*page, &ReadingRoomInHouseView::memberField, "n");
    EXPECT_EQ(page->errorText().value_or(""), "No checked-in member matches this search.");
    EXPECT_EQ((*page->inHouseMember())["id"], "m2");  // the chosen member stays

    fake->membersAnswer = {member("m5", "Rafi", "reading_room"), member("m6", "Sara", "visitor")};
    type(*page, &ReadingRoomInHouseView::memberField, "r");
    EXPECT_EQ(page->findChildren<QPushButton*>("reading-room-in-house-member-result").size(), 2);
}

TEST_F(ReadingRoomInHouseViewTest, AQueueStopsAtARefusalKeepingTheRestWithTheMappedError) {
    auto page = open();
    fake->membersAnswer = {member("m1", "Amina Rahman", "reading_room")};
    type(*page, &ReadingRoomInHouseView::memberField, "amina");
    queueItem(*page, copy("c1", "A-1"));
    EXPECT_EQ(page->inHouseState().itemQuery, "");
    EXPECT_EQ(page->focusWidget(), view(*page)->itemField());  // the next scan goes there
    queueItem(*page, copy("c2", "A-2"));
    queueItem(*page, copy("c3", "A-3"));
    queueItem(*page, copy("c3", "A-3"));
    EXPECT_EQ(page->errorText().value_or(""), "This item is already in the queue.");
    ASSERT_EQ(page->inHouseState().queue.size(), 3u);

    fake->refusedIdentifier = "A-2";
    fake->failure = "Only Reference Only or non-circulating items can be assigned for in-house lending.";
    QTest::mouseClick(view(*page)->assignButton(), Qt::LeftButton);
    settle(*page);
    std::vector<std::string> sent;
    for (const auto& [name, args] : fake->writes())
        if (name == "assignInHouseLoan") sent.push_back(args["identifier"].get<std::string>() + "@" + args["sessionId"].get<std::string>());
    EXPECT_EQ(sent, (std::vector<std::string>{"A-1@att-m1", "A-2@att-m1"}));
    const auto& queue = page->inHouseState().queue;
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0]["copy_id"], "c2");
    EXPECT_EQ(queue[1]["copy_id"], "c3");
    EXPECT_EQ(page->errorText().value_or(""), "Only Reference Only or non-circulating items can be assigned.");
    EXPECT_TRUE(page->inHouseMember());

    fake->refusedIdentifier.clear();
    QTest::mouseClick(view(*page)->assignButton(), Qt::LeftButton);
    settle(*page);
    EXPECT_TRUE(page->inHouseState().queue.empty());
    EXPECT_EQ(page->messageText().value_or(""), "In-house items assigned.");
}

TEST_F(ReadingRoomInHouseViewTest, TheAllocationPolicyHoldsAVisitorAndClosingTheMemberEmptiesTheQueue) {
    fake->settingsAnswer = {{"in_house_allocation_required", "yes"}};
    auto page = open();
    fake->membersAnswer = {member("m1", "Karim Uddin", "visitor")};
    type(*page, &ReadingRoomInHouseView::memberField, "karim");
    queueItem(*page, copy("c1", "A-1"));
    EXPECT_FALSE(view(*page)->assignButton()->isEnabled());
    auto* note = page->findChild<QLabel*>("reading-room-in-house-allocation-note");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), "Allocate a reading room space before assigning in-house items.");

    // Another member keeps the queue; closing the member empties it.
    fake->membersAnswer = {member("m2", "Rafi", "reading_room")};
    type(*page, &ReadingRoomInHouseView::memberField, "rafi");
    EXPECT_EQ(page->inHouseState().queue.size(), 1u);
    EXPECT_TRUE(view(*page)->assignButton()->isEnabled());
    EXPECT_FALSE(page->findChild<QLabel*>("reading-room-in-house-allocation-note"));
    QTest::mouseClick(page->findChild<QToolButton*>("reading-room-in-house-member-close"), Qt::LeftButton);
    settle(*page);
    EXPECT_FALSE(page->inHouseMember());
    EXPECT_TRUE(page->inHouseState().queue.empty());
}

TEST_F(ReadingRoomInHouseViewTest, ResultsOnlyOfferLendableRowsAndAnItemOutIsReceivedBack) {
    fake->loansAnswer = {{{"id", "loan-1"}, {"item_title", "Atlas"}, {"accession_number", "A-9"}, {"member_name", "Amina"},
                          {"member_visible_id", "LC-1"}}};
    auto page = open();
    EXPECT_EQ(page->findChild<QLabel*>("reading-room-in-house-loan-count")->text(), "1");

    Json taken = copy("c9", "A-9");
    taken["eligible"] = false;
    taken["blocked_reason"] = "already_assigned";
    taken["status"] = "assigned";
    ReadingRoomInHouseResultsDialog dialog(std::vector<Json>{taken, copy("c1", "A-1")});
    dialog.choose(0);
    EXPECT_FALSE(dialog.chosen());
    EXPECT_EQ(dialog.table()->item(0, 2)->flags(), Qt::NoItemFlags);
    dialog.choose(1);
    ASSERT_TRUE(dialog.chosen());
    EXPECT_EQ((*dialog.chosen())["copy_id"], "c1");

    fake->itemsAnswer = {Json{{"copy_id", "c7"}, {"item_title", "Maps"}, {"qr_code", "Q-1"}, {"eligible", true}}};
    type(*page, &ReadingRoomInHouseView::itemField, "Q-1");
    EXPECT_EQ(page->errorText().value_or(""), "No item matches the enabled lookup fields.");

    QTest::mouseClick(page->findChild<QPushButton*>("reading-room-in-house-receive"), Qt::LeftButton);
    settle(*page);
    ASSERT_FALSE(fake->writes().empty());
    EXPECT_EQ(fake->writes().back().first, "returnInHouseLoan");
    EXPECT_EQ(fake->writes().back().second["loanId"], "loan-1");
    EXPECT_EQ(page->messageText().value_or(""), "In-house item returned.");
}

// A lookup card under 560 wide sets its Search button under the field, an assigned item's row under
// 720 its fields one under another with the button last; a running lookup turns a ring in Search.
TEST_F(ReadingRoomInHouseViewTest, NarrowCardsStackTheirFieldsAndABusyLookupTurnsInSearch) {
    fake->loansAnswer = {{{"id", "loan-1"}, {"item_title", "Atlas"}, {"accession_number", "A-9"}, {"member_name", "Amina"},
                          {"member_visible_id", "LC-1"}}};
    auto page = open();
    const auto beside = [](QWidget* first, QWidget* second) {
        const QRect a(first->mapTo(first->window(), QPoint()), first->size());
        const QRect b(second->mapTo(second->window(), QPoint()), second->size());
        return b.top() < a.bottom() && a.top() < b.bottom();
    };
    const auto search = [&](const char* name) { return page->findChild<QPushButton*>(name); };
    const auto receive = [&] { return page->findChild<QPushButton*>("reading-room-in-house-receive"); };
    const auto item = [&] {
        for (auto* label : page->findChildren<QLabel*>())
            if (label->text() == "Atlas") return static_cast<QWidget*>(label);
        return static_cast<QWidget*>(nullptr);
    };
    // A resize lays the cards out over a few turns of the event loop (longer on a loaded machine):
    // each check waits for the layout it expects, and fails only if it never comes.
    for (const int width : {1200, 500}) {
        page->resize(width, 900);
        const bool wide = width > 1000;
        EXPECT_TRUE(processEventsUntil([&] {
            return item() && receive() &&
                   beside(view(*page)->memberField(), search("reading-room-in-house-member-search")) == wide &&
                   beside(view(*page)->itemField(), search("reading-room-in-house-item-search")) == wide &&
                   beside(item(), receive()) == wide;
        }, 5000)) << width;
    }
    // Around the row's own breakpoint.
    for (const int width : {900, 860, 820, 780, 740}) {
        page->resize(width, 900);
        EXPECT_TRUE(processEventsUntil([&] {
            const int row = receive()->parentWidget()->width();
            return row <= width && beside(item(), receive()) == (row >= 720);
        }, 5000)) << width << " " << receive()->parentWidget()->width();
    }
    // The queue keeps its least width and scrolls sideways in a narrow card.
    EXPECT_GE(view(*page)->queueTable()->horizontalHeader()->length(), 980);

    EXPECT_FALSE(search("reading-room-in-house-item-search")->findChild<ButtonIconSpinner*>());
    page->inHouseState().lookupBusy = true;
    page->showNotice(std::nullopt);
    for (const char* name : {"reading-room-in-house-member-search", "reading-room-in-house-item-search"}) {
        EXPECT_TRUE(search(name)->findChild<ButtonIconSpinner*>()) << name;
        EXPECT_EQ(search(name)->text(), "Search");
    }
    page->inHouseState().lookupBusy = false;
    page->inHouseQueueChanged(std::nullopt);
    EXPECT_FALSE(search("reading-room-in-house-item-search")->findChild<ButtonIconSpinner*>());
}

// Under 640 wide the results are cards filling the screen: each names the copy, its numbers and
// holder, and only a copy that may be lent now can be pressed.
TEST_F(ReadingRoomInHouseViewTest, ANarrowScreenListsTheResultsAsCards) {
    Json taken = copy("c9", "A-9");
    taken["eligible"] = false;
    taken["status"] = "assigned";
    taken["barcode"] = "B-9";
    taken["rfid_uid"] = "R-9";
    taken["issued_to"] = {{"name", "Amina"}, {"member_id", "LC-1"}};
    Json free = copy("c1", "A-1");
    free["author"] = "Sen";
    free["publisher"] = "Ananda";
    const std::vector<Json> rows{taken, free};

    ReadingRoomInHouseResultsDialog wide(rows, true, nullptr, QSize(640, 900));
    EXPECT_TRUE(wide.table());
    EXPECT_TRUE(wide.cards().empty());
    EXPECT_EQ(wide.size(), QSize(1100, 720));

    ReadingRoomInHouseResultsDialog narrow(rows, true, nullptr, QSize(639, 400));
    EXPECT_FALSE(narrow.table());
    EXPECT_EQ(narrow.size(), QSize(639, 400));
    ASSERT_EQ(narrow.cards().size(), 2u);
    const auto lines = [](QWidget* card) {
        QStringList texts;
        for (auto* label : card->findChildren<QLabel*>()) texts << label->text();
        return texts;
    };
    EXPECT_EQ(lines(narrow.cards()[0]), (QStringList{"Reference c9", "A-9 · B-9 / R-9", "Issued to: Amina · LC-1", "Assigned"}));
    EXPECT_EQ(lines(narrow.cards()[1]), (QStringList{"Reference c1", "Sen · Ananda", "A-1 · —", "Issued to: —", "Available"}));
    EXPECT_EQ(narrow.cards()[0]->accessibleName(), "Reference c9, Assigned");
    EXPECT_FALSE(narrow.cards()[0]->isEnabled());
    EXPECT_TRUE(narrow.cards()[1]->isEnabled());

    narrow.show();
    QTest::mouseClick(narrow.cards()[0], Qt::LeftButton);
    EXPECT_FALSE(narrow.chosen());
    QTest::mouseClick(narrow.cards()[1], Qt::LeftButton);
    ASSERT_TRUE(narrow.chosen());
    EXPECT_EQ((*narrow.chosen())["copy_id"], "c1");
}

}  // namespace
}  // namespace shelvora

namespace shelvora {
namespace {

std::vector<Json> savedPreferences(FakeReadingRoomService& fake) {
    std::vector<Json> saved;
    for (const auto& [name, args] : fake.writes())
        if (name == "saveInHouseLookupPreferences") saved.push_back(args);
    return saved;
}

// Answers the next lookup settings dialog with `steps`, then closes it.
void answerLookupSettings(DialogAnswers& answers, std::function<void(ReadingRoomLookupSettingsDialog&)> steps) {
    answers.then([steps](QWidget* modal) {
        auto* dialog = qobject_cast<ReadingRoomLookupSettingsDialog*>(modal);
        if (!dialog) return false;
        steps(*dialog);
        dialog->closeButton()->click();
        return true;
    });
}

TEST_F(ReadingRoomInHouseViewTest, StoredPreferencesAreReadForTheUserAndOnlyBooleansCount) {
    fake->storedPreferences = Json{{"searchByTitle", "false"}, {"searchByBarcode", false}};
    auto page = open();
    settle(*page);
    const Json& preferences = page->inHouseState().preferences;
    EXPECT_TRUE(in_house_lending::preferenceOn(preferences, "searchByTitle"));
    EXPECT_FALSE(in_house_lending::preferenceOn(preferences, "searchByBarcode"));
    ASSERT_GE(fake->calls("getInHouseLookupPreferences"), 1);

    // A barcode hit is no match now; the title still is.
    fake->itemsAnswer = {Json{{"copy_id", "c1"}, {"item_title", "Atlas"}, {"barcode", "978"}, {"eligible", true}}};
    type(*page, &ReadingRoomInHouseView::itemField, "978");
    EXPECT_EQ(page->errorText().value_or(""), "No item matches the enabled lookup fields.");
}

TEST_F(ReadingRoomInHouseViewTest, LookupSettingsChangeThePageAtOnceAndAreStoredOnEveryClose) {
    auto page = open();
    DialogAnswers answers;
    answerLookupSettings(answers, [](ReadingRoomLookupSettingsDialog& dialog) {
        ASSERT_EQ(dialog.switches().size(), 1u);  // the member lookup's one search switch
        dialog.switchFor("exactScannerMatch")->click();
        dialog.segment(in_house_lending::LookupSettingsSection::Validation)->click();
        EXPECT_TRUE(dialog.switches().empty());
        dialog.segment(in_house_lending::LookupSettingsSection::Display)->click();
        dialog.switchFor("showMemberPhoto")->click();
    });
    QTest::mouseClick(page->findChild<QToolButton*>("reading-room-in-house-member-settings"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return answers.done(); }));
    settle(*page);
    EXPECT_FALSE(in_house_lending::preferenceOn(page->inHouseState().preferences, "exactScannerMatch"));
    EXPECT_FALSE(in_house_lending::preferenceOn(page->inHouseState().preferences, "showMemberPhoto"));
    auto saved = savedPreferences(*fake);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["userKey"], "desk@city-lib.org");
    EXPECT_EQ(saved[0]["preferences"]["exactScannerMatch"], false);

    // The item settings show the same scanner switch off; "Reset defaults" on the Display section
    // turns the other sections back on too; a close without changes still stores.
    answerLookupSettings(answers, [](ReadingRoomLookupSettingsDialog& dialog) {
        EXPECT_EQ(dialog.section(), in_house_lending::LookupSettingsSection::Search);
        EXPECT_EQ(dialog.switches().size(), 6u);
        EXPECT_FALSE(dialog.switchFor("exactScannerMatch")->isChecked());
        dialog.switchFor("searchByTitle")->click();
        dialog.segment(in_house_lending::LookupSettingsSection::Display)->click();
        dialog.resetButton()->click();
        dialog.segment(in_house_lending::LookupSettingsSection::Search)->click();
        for (QCheckBox* box : dialog.switches()) EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    });
    answerLookupSettings(answers, [](ReadingRoomLookupSettingsDialog&) {});
    QTest::mouseClick(page->findChild<QToolButton*>("reading-room-in-house-item-settings"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return fake->calls("saveInHouseLookupPreferences") == 2; }));
    settle(*page);
    QTest::mouseClick(page->findChild<QToolButton*>("reading-room-in-house-item-settings"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return answers.done() && fake->calls("saveInHouseLookupPreferences") == 3; }));
    settle(*page);
    saved = savedPreferences(*fake);
    EXPECT_EQ(saved[1]["preferences"], in_house_lending::defaultLookupPreferences());
    EXPECT_EQ(saved[2]["preferences"], in_house_lending::defaultLookupPreferences());

    // A failed save keeps the change on the page and says so.
    fake->failing = "saveInHouseLookupPreferences";
    answerLookupSettings(answers, [](ReadingRoomLookupSettingsDialog& dialog) {
        dialog.segment(in_house_lending::LookupSettingsSection::Validation)->click();
        dialog.switchFor("preventDuplicateItems")->click();
    });
    QTest::mouseClick(page->findChild<QToolButton*>("reading-room-in-house-item-settings"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return answers.done() && page->errorText().has_value(); }));
    EXPECT_EQ(*page->errorText(), "Unable to complete this Reading Room action.");
    EXPECT_FALSE(in_house_lending::preferenceOn(page->inHouseState().preferences, "preventDuplicateItems"));
}

TEST_F(ReadingRoomInHouseViewTest, ResultSettingsOpenTheItemSettingsAndTheResultsDoNotComeBack) {
    auto page = open();
    fake->itemsAnswer = {copy("c1", "A-1")};
    DialogAnswers answers;
    answers.then([](QWidget* modal) {
        auto* results = qobject_cast<ReadingRoomInHouseResultsDialog*>(modal);
        if (!results) return false;
        results->findChild<QPushButton*>("reading-room-in-house-result-settings")->click();
        return true;
    });
    answerLookupSettings(answers, [](ReadingRoomLookupSettingsDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Item lookup settings");
    });
    type(*page, &ReadingRoomInHouseView::itemField, "A-1");
    ASSERT_TRUE(processEventsUntil([&] { return answers.done(); }));
    settle(*page);
    EXPECT_FALSE(page->inHouseState().lookupBusy);
    EXPECT_TRUE(page->inHouseState().queue.empty());
    EXPECT_EQ(fake->calls("saveInHouseLookupPreferences"), 1);
    EXPECT_FALSE(QApplication::activeModalWidget());
}

TEST_F(ReadingRoomInHouseViewTest, ThePolicyDialogSavesOnlyAChangeAndTheTabFollowsAtOnce) {
    fake->settingsAnswer = {{"in_house_allocation_required", false}, {"slot_minutes", 60}};
    mayManageSettings = false;
    {
        auto withoutKey = open();
        EXPECT_FALSE(view(*withoutKey)->policyButton()->isEnabled());
    }
    mayManageSettings = true;
    auto page = open();
    fake->membersAnswer = {member("m1", "Karim Uddin", "visitor")};
    type(*page, &ReadingRoomInHouseView::memberField, "karim");
    queueItem(*page, copy("c1", "A-1"));
    ASSERT_TRUE(view(*page)->assignButton()->isEnabled());
    ASSERT_TRUE(view(*page)->policyButton()->isEnabled());

    DialogAnswers answers;
    fake->failing = "saveInHouseAllocationPolicy";
    fake->failure = "The current staff role cannot perform this action.";
    answers.then([&](QWidget* modal) {
        auto* dialog = qobject_cast<ReadingRoomAllocationPolicyDialog*>(modal);
        if (!dialog) return false;
        EXPECT_FALSE(dialog->saveButton()->isEnabled());  // nothing changed yet
        dialog->policySwitch()->click();
        EXPECT_TRUE(dialog->saveButton()->isEnabled());
        dialog->saveButton()->click();
        EXPECT_TRUE(processEventsUntil([&] { return !dialog->isSaving(); }));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->errorLabel()->text(), "The current staff role cannot perform this action.");
        fake->failing.clear();
        dialog->saveButton()->click();
        return true;
    });
    QTest::mouseClick(view(*page)->policyButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return answers.done() && !QApplication::activeModalWidget(); }));
    settle(*page);
    EXPECT_EQ(page->messageText().value_or(""), "Reading Room settings saved.");
    EXPECT_EQ(page->settingsData()["in_house_allocation_required"], true);
    EXPECT_EQ(page->savedSettings()["slot_minutes"], 60);
    EXPECT_EQ(fake->calls("saveInHouseAllocationPolicy"), 2);
    // The visitor may not receive items now until a place is allocated.
    EXPECT_FALSE(view(*page)->assignButton()->isEnabled());
    EXPECT_EQ(page->findChild<QLabel*>("reading-room-in-house-allocation-note")->text(),
              "Allocate a reading room space before assigning in-house items.");
}

QString pngDataUrl() {
    QImage image(12, 18, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

TEST_F(ReadingRoomInHouseViewTest, CoversShowUsablePicturesAndOtherwiseThePlaceholder) {
    const std::string picture = pngDataUrl().toStdString();
    struct Case {
        Json row;
        bool show;
        bool picture;
    };
    const std::vector<Case> cases{
        {{{"cover_url", "null"}, {"imageUrl", picture}}, true, true},
        {{{"cover_url", picture}}, false, false},                              // covers turned off
        {{{"cover_url", "data:image/png;base64,@@not base64@@"}}, true, false},
        {{{"cover_url", "http://covers.example/plain.jpg"}}, true, false},    // plain http is not fetched
        {{{"cover_url", "/etc/hostname"}}, true, false},                      // outside the data folder
        {{{"item_title", "No cover"}}, true, false},
    };
    for (const auto& c : cases) {
        InHouseItemCover cover(c.row, c.show, 48, InHouseItemCover::Fit::Contain);
        EXPECT_EQ(cover.showsPicture(), c.picture) << c.row.dump().substr(0, 60);
        EXPECT_EQ(cover.size(), QSize(35, 48));
    }

    // With covers off the queue shows placeholders; the items out still show theirs.
    fake->storedPreferences = Json{{"showItemCover", false}};
    fake->loansAnswer = {{{"id", "loan-1"}, {"item_title", "Atlas"}, {"cover_url", picture}, {"member_name", "Amina"}}};
    auto page = open();
    settle(*page);
    fake->membersAnswer = {member("m1", "Amina Rahman", "reading_room")};
    type(*page, &ReadingRoomInHouseView::memberField, "amina");
    Json pictured = copy("c1", "A-1");
    pictured["cover_url"] = picture;
    queueItem(*page, pictured);
    std::vector<bool> shown;
    for (auto* cover : view(*page)->findChildren<InHouseItemCover*>()) shown.push_back(cover->showsPicture());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace shelvora
