#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/services/interfaces/visitor_service.h"
#include "core/widgets/app_notification_content.h"
#include "core/widgets/app_notification_message.h"
#include "core/widgets/ui_timer.h"
#include "features/visitor_manager/presentation/visitor_desk_dialogs.h"
#include "features/visitor_manager/presentation/visitor_manager_page.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "support/language_walk.h"
#include "support/worker_gate.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// A visitor service that answers from fields the test sets and keeps what it was asked.
class DeskVisitors final : public VisitorService {
public:
    Json correct(const std::string&, const std::string&, const VisitCorrection&) override { return {}; }
    Json createGuest(const std::string&, const std::string& library, const std::string& name, const std::string& purpose,
                     const std::optional<std::string>& phone, const std::optional<std::string>& notes) override {
        std::lock_guard lock(mutex);
        guests.push_back(Json{{"library", library}, {"name", name}, {"purpose", purpose},
                              {"phone", phone ? Json(*phone) : Json()}, {"notes", notes ? Json(*notes) : Json()}});
        return Json{{"visit", {{"id", "g-1"}}}};
    }
    void deleteVisit(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    Json exit(const std::string&, const std::string&, const std::string&) override { return {}; }
    Json exitAll(const std::string&, const std::string&, const std::string&) override { return {}; }
    Json getDetails(const std::string&, const std::string&, const std::string&) override { return details; }
    Json getSummary(const std::string&, const std::string&) override {
        int call = 0;
        {
            std::lock_guard lock(mutex);
            call = ++summaries;
        }
        if (call == 1) firstSummaryGate.pass();
        std::lock_guard lock(mutex);
        return summaryAnswers.empty() ? summary : summaryAnswers[std::min<std::size_t>(call, summaryAnswers.size()) - 1];
    }
    Json getVisits(const std::string&, const std::string&, const VisitListQuery& query) override {
        std::lock_guard lock(mutex);
        queries.push_back(query);
        return page;
    }
    std::vector<Json> lookupMembers(const std::string&, const std::string&, const std::string& query, int) override {
        lookupGate.pass();
        std::lock_guard lock(mutex);
        lookups.push_back(query);
        if (lookupFails) throw std::runtime_error("lookup down");
        std::vector<Json> found;
        for (const Json& member : members) {
            const std::string haystack = member.value("full_name", "") + " " + member.value("member_visible_id", "") +
                                         " " + member.value("id", "");
            std::string lowerHay = haystack, lowerQuery = query;
            std::transform(lowerHay.begin(), lowerHay.end(), lowerHay.begin(), ::tolower);
            std::transform(lowerQuery.begin(), lowerQuery.end(), lowerQuery.begin(), ::tolower);
            if (lowerHay.find(lowerQuery) != std::string::npos) found.push_back(member);
        }
        return found;
    }
    Json toggleMember(const std::string&, const std::string&, const std::string& memberId,
                      const std::string& method) override {
        toggleGate.pass();
        std::lock_guard lock(mutex);
        toggles.emplace_back(memberId, method);
        if (toggleError) std::rethrow_exception(toggleError);
        return toggleAnswer;
    }

    int lookupCount() {
        std::lock_guard lock(mutex);
        return static_cast<int>(lookups.size());
    }

    std::mutex mutex;
    Json summary{{"todayVisits", 4}, {"currentlyInside", 2}, {"memberVisits", 3}, {"guestVisits", 1},
                 {"averageDurationSeconds", 3900}, {"longStayCount", 0}};
    std::vector<Json> summaryAnswers;
    Json page{{"items", Json::array({Json{{"id", "v-1"}}, 7})}, {"pagination", {{"total", 40}}}};
    Json details;
    std::vector<Json> members;
    std::vector<std::string> lookups;
    bool lookupFails = false;
    std::vector<std::pair<std::string, std::string>> toggles;
    Json toggleAnswer{{"action", "in"}, {"duplicateIgnored", false}};
    std::exception_ptr toggleError;
    std::vector<Json> guests;
    std::vector<VisitListQuery> queries;
    int summaries = 0;
    Gate firstSummaryGate;
    Gate lookupGate;
    Gate toggleGate;
};

const Json kRahim{{"id", "m-1"}, {"member_visible_id", "LIB-0042"}, {"full_name", "Rahim Uddin"}, {"open_visit_id", nullptr}};
const Json kKarim{{"id", "M-7"}, {"member_visible_id", "LIB-0077"}, {"full_name", "Karim Mia"}, {"open_visit_id", "v-3"}};
const Json kRahima{{"id", "m-2"}, {"member_visible_id", "LIB-0043"}, {"full_name", "Rahima Khan"}, {"open_visit_id", nullptr}};

class VisitorManagerPageTest : public UiStateFixture {
protected:
    void open(const std::string& tab = "desk", bool wait = true) {
        VisitorManagerPageServices services;
        services.visitors = [this] { return visitors; };
        services.organizationId = [] { return std::string("org-1"); };
        services.libraryId = [this] { return library; };
        services.hasPermission = [this](std::string_view key) { return permissions.count(std::string(key)) > 0; };
        services.chooseMember = [this](QWidget*, const std::vector<Json>& members) {
            offered = members;
            return choice;
        };
        // The dialog's part: records through the page's save and closes only once recorded.
        services.askGuest = [this](QWidget*, GuestEntrySave save) -> std::optional<GuestEntryValues> {
            guestRefusal.reset();
            if (!guestAnswer) return std::nullopt;
            auto answered = std::make_shared<std::optional<std::optional<std::string>>>();
            save(*guestAnswer, [answered](std::optional<std::string> answer) { *answered = std::move(answer); });
            EXPECT_TRUE(processEventsUntil([&] { return answered->has_value(); }));
            if (!answered->has_value()) return std::nullopt;
            guestRefusal = **answered;
            return guestRefusal ? std::nullopt : guestAnswer;
        };
        services.showDetails = [this](QWidget* parent, std::function<Json()> fetch, VisitorDetailsDialog::Display display) {
            details = std::make_unique<VisitorDetailsDialog>(std::move(fetch), display, parent);
        };
        page = std::make_unique<VisitorManagerPage>(tab, std::move(services));
        page->resize(1280, 800);
        page->show();
        if (wait) settle();
    }
    void TearDown() override {
        details.reset();
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        UiStateFixture::TearDown();
    }
    void settle() {
        ASSERT_TRUE(processEventsUntil([&] {
            // A card read while busy is taken up on the next pass of the event loop, so the page is
            // settled only once nothing is queued either.
            return !page->isLoading() && !page->isResolvingScan() && page->queuedScans() == 0 &&
                   QThreadPool::globalInstance()->activeThreadCount() == 0;
        }));
    }
    void type(const QString& code) {
        page->scanField()->clear();
        QTest::keyClicks(page->scanField(), code);
    }
    // Types the code, lets the preview settle when asked, and presses Enter.
    void scan(const QString& code, bool preview = false) {
        type(code);
        if (preview) {
            time.advance(250);
            settle();
        }
        QTest::keyClick(page->scanField(), Qt::Key_Return);
        settle();
    }
    QString figure(int index) const { return page->figureValue(index)->text(); }

    ManualUiTimeSource time;
    std::shared_ptr<DeskVisitors> visitors = std::make_shared<DeskVisitors>();
    std::string library = "L1";
    std::set<std::string> permissions{"visitors.entry.record", "visitors.exit.record"};
    std::optional<Json> choice;
    std::vector<Json> offered;
    std::optional<GuestEntryValues> guestAnswer;
    std::optional<std::string> guestRefusal;
    std::unique_ptr<VisitorDetailsDialog> details;
    std::unique_ptr<VisitorManagerPage> page;
};

}  // namespace

TEST_F(VisitorManagerPageTest, ScansPickTheMemberAndTheMethodAsTheCodeNamesThem) {
    visitors->members = {kRahim, kKarim, kRahima};
    open();
    // The visible id in another letter case is exact: a card scan, and the field is ready again.
    scan(QStringLiteral("lib-0042"));
    ASSERT_EQ(visitors->toggles.size(), 1u);
    EXPECT_EQ(visitors->toggles[0], std::make_pair(std::string("m-1"), std::string("card_scan")));
    EXPECT_EQ(page->messageText().value_or(""), "Entry recorded for Rahim Uddin.");
    EXPECT_FALSE(page->errorText());
    EXPECT_TRUE(page->scanField()->text().isEmpty());
    EXPECT_TRUE(page->scanField()->hasFocus());

    // The id in another letter case with one candidate is no exact match: typed by hand.
    scan(QStringLiteral("m-7"));
    ASSERT_EQ(visitors->toggles.size(), 2u);
    EXPECT_EQ(visitors->toggles[1], std::make_pair(std::string("M-7"), std::string("manual")));

    // Two candidates and no exact match: the choice dialog; "Cancel" records and shows nothing.
    scan(QStringLiteral("Rahi"));
    EXPECT_EQ(offered.size(), 2u);
    EXPECT_EQ(visitors->toggles.size(), 2u);
    EXPECT_FALSE(page->errorText());
    EXPECT_FALSE(page->messageText());
    EXPECT_TRUE(page->scanField()->hasFocus());
    // Choosing one records it, typed by hand.
    choice = kRahima;
    scan(QStringLiteral("Rahi"));
    ASSERT_EQ(visitors->toggles.size(), 3u);
    EXPECT_EQ(visitors->toggles[2], std::make_pair(std::string("m-2"), std::string("manual")));

    // Nobody found: the notice offers the guest entry.
    scan(QStringLiteral("nobody"));
    EXPECT_EQ(page->errorText().value_or(""), "No matching member found. Check the ID or record a guest entry.");
    ASSERT_NE(page->errorNotice(), nullptr);
    EXPECT_EQ(page->errorNotice()->options().actionLabel, "Guest entry");
    EXPECT_EQ(page->errorNotice()->objectName(), "visitor-error-notice");
}

TEST_F(VisitorManagerPageTest, ThePreviewShowsExitForAMemberInsideAndTheRightsDecideTheButton) {
    visitors->members = {kRahim, kKarim};
    permissions = {"visitors.entry.record"};
    open();
    EXPECT_EQ(page->scanButton()->text(), "Entry");
    EXPECT_TRUE(page->scanButton()->isEnabled());
    type(QStringLiteral("LIB-0077"));
    time.advance(249);
    EXPECT_EQ(visitors->lookupCount(), 0);
    time.advance(1);
    settle();
    EXPECT_EQ(visitors->lookupCount(), 1);
    ASSERT_TRUE(page->scanPreview().has_value());
    EXPECT_EQ(page->scanButton()->text(), "Exit");
    EXPECT_TRUE(page->scanButton()->styleSheet().contains("#c2410c", Qt::CaseInsensitive));
    // Only entries may be recorded: the exit is refused before the service is asked.
    EXPECT_FALSE(page->scanButton()->isEnabled());
    QTest::keyClick(page->scanField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(page->errorText().value_or(""), "You do not have permission to record this action.");
    EXPECT_TRUE(visitors->toggles.empty());
    // The preview was used: no second look-up.
    EXPECT_EQ(visitors->lookupCount(), 1);

    // A member outside goes back to the green "Entry".
    type(QStringLiteral("LIB-0042"));
    EXPECT_FALSE(page->scanPreview().has_value());
    time.advance(250);
    settle();
    EXPECT_EQ(page->scanButton()->text(), "Entry");
    EXPECT_TRUE(page->scanButton()->styleSheet().contains("#15803d", Qt::CaseInsensitive));
    EXPECT_TRUE(page->scanButton()->isEnabled());
}

TEST_F(VisitorManagerPageTest, EnterBeforeThePreviewLooksUpAtOnceAndALateAnswerIsDropped) {
    visitors->members = {kRahim};
    open();
    // A card reader types the code and Enter at once: one look-up, and the pending preview is cancelled.
    scan(QStringLiteral("LIB-0042"));
    time.advance(1000);
    settle();
    EXPECT_EQ(visitors->lookupCount(), 1);
    EXPECT_EQ(visitors->toggles.size(), 1u);

    // A preview still running when the text changes is dropped; the next one starts 250 ms later.
    visitors->lookupGate.close();
    type(QStringLiteral("LIB-004"));
    time.advance(250);
    ASSERT_TRUE(processEventsUntil([&] { return visitors->lookupGate.waiting() == 1; }));
    QTest::keyClicks(page->scanField(), QStringLiteral("2"));
    visitors->lookupGate.open();
    settle();
    EXPECT_FALSE(page->scanPreview().has_value());
    time.advance(250);
    settle();
    ASSERT_TRUE(page->scanPreview().has_value());
    EXPECT_EQ(page->scanPreview()->at("id"), "m-1");
}

TEST_F(VisitorManagerPageTest, ScanOutcomesShowTheirNotices) {
    visitors->members = {kKarim};
    open();
    visitors->toggleAnswer = {{"action", "duplicate_ignored"}, {"duplicateIgnored", true}};
    scan(QStringLiteral("LIB-0077"));
    EXPECT_EQ(page->messageText().value_or(""), "Duplicate scan ignored.");
    ASSERT_NE(page->successNotice(), nullptr);
    EXPECT_EQ(page->successNotice()->objectName(), "visitor-success-notice");

    visitors->toggleAnswer = {{"action", "out"}, {"duplicateIgnored", false}};
    scan(QStringLiteral("LIB-0077"));
    EXPECT_EQ(page->messageText().value_or(""), "Exit recorded for Karim Mia.");

    const struct {
        std::exception_ptr error;
        const char* notice;
    } failures[] = {
        {std::make_exception_ptr(VisitorExitBlockedException()),
         "Exit blocked: return or clear all assigned in-house items before the member leaves."},
        {std::make_exception_ptr(std::runtime_error("disk full")), "Unable to record this visit."},
    };
    for (const auto& failure : failures) {
        visitors->toggleError = failure.error;
        scan(QStringLiteral("LIB-0077"));
        EXPECT_EQ(page->errorText().value_or(""), failure.notice);
        EXPECT_FALSE(page->messageText());
        EXPECT_FALSE(page->isLoading());
        EXPECT_TRUE(page->scanField()->hasFocus());
        // The code stays for another try.
        EXPECT_EQ(page->scanField()->text(), "LIB-0077");
    }
    visitors->toggleError = nullptr;
    visitors->lookupFails = true;
    scan(QStringLiteral("LIB-0077"));
    EXPECT_EQ(page->errorText().value_or(""), "Unable to record this visit.");
}

TEST_F(VisitorManagerPageTest, CardsReadWhileThePageIsBusyWaitInLineAndAreEachRecordedOnce) {
    std::vector<QString> cards;
    std::vector<std::pair<std::string, std::string>> expected;
    for (int index = 0; index < 20; ++index) {
        const std::string number = std::to_string(100 + index);
        visitors->members.push_back(Json{{"id", "m-" + number}, {"member_visible_id", "LIB-0" + number},
                                         {"full_name", "Member " + number}, {"open_visit_id", nullptr}});
        cards.push_back(QString::fromStdString("LIB-0" + number));
        expected.emplace_back("m-" + number, "card_scan");
    }
    // A reader types the card and Enter at once, whatever the page is doing.
    const auto read = [&](const QString& card) {
        QTest::keyClicks(page->scanField(), card);
        QTest::keyClick(page->scanField(), Qt::Key_Return);
    };

    // The first card comes while the page is still loading: it waits for the load.
    visitors->firstSummaryGate.close();
    open("desk", false);
    ASSERT_TRUE(processEventsUntil([&] { return visitors->firstSummaryGate.waiting() == 1; }));
    read(cards[0]);
    EXPECT_EQ(page->queuedScans(), 1);
    EXPECT_TRUE(page->scanField()->text().isEmpty());
    visitors->firstSummaryGate.open();
    settle();
    ASSERT_EQ(visitors->toggles.size(), 1u);

    // The service answers slowly: the second card is held in the store while the other 18 are read.
    visitors->toggleGate.close();
    read(cards[1]);
    ASSERT_TRUE(processEventsUntil([&] { return visitors->toggleGate.waiting() == 1; }));
    // Enter again on the code being recorded is the same reading.
    QTest::keyClick(page->scanField(), Qt::Key_Return);
    EXPECT_EQ(page->queuedScans(), 0);
    for (int index = 2; index < 20; ++index) {
        read(cards[index]);
        ASSERT_TRUE(page->scanField()->isEnabled());
        ASSERT_TRUE(page->scanField()->hasFocus());
    }
    EXPECT_EQ(page->queuedScans(), 18);
    EXPECT_EQ(visitors->toggleGate.waiting(), 1);
    visitors->toggleGate.open();
    ASSERT_TRUE(processEventsUntil([&] {
        return page->queuedScans() == 0 && !page->isLoading() && QThreadPool::globalInstance()->activeThreadCount() == 0;
    }));
    settle();
    EXPECT_EQ(visitors->toggles, expected);
    EXPECT_EQ(page->messageText().value_or(""), "Entry recorded for Member 119.");
    EXPECT_FALSE(page->errorText());
    EXPECT_TRUE(page->scanField()->text().isEmpty());
    EXPECT_TRUE(page->scanField()->hasFocus());
}

TEST_F(VisitorManagerPageTest, ACodeTypedOverOneBeingRecordedIsKeptWhole) {
    visitors->members = {kRahim, kKarim};
    open();
    // The code being recorded is selected: the next one typed replaces it and outlives its success.
    visitors->toggleGate.close();
    type(QStringLiteral("LIB-0042"));
    QTest::keyClick(page->scanField(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return visitors->toggleGate.waiting() == 1; }));
    QTest::keyClicks(page->scanField(), QStringLiteral("LIB-0077"));
    EXPECT_EQ(page->scanField()->text(), "LIB-0077");
    visitors->toggleGate.open();
    settle();
    EXPECT_EQ(page->messageText().value_or(""), "Entry recorded for Rahim Uddin.");
    EXPECT_EQ(page->scanField()->text(), "LIB-0077");

    // A failed code stays for another look, but the next card does not run on from it.
    visitors->toggleError = std::make_exception_ptr(std::runtime_error("disk full"));
    QTest::keyClick(page->scanField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(page->errorText().value_or(""), "Unable to record this visit.");
    EXPECT_EQ(page->scanField()->text(), "LIB-0077");
    visitors->toggleError = nullptr;
    QTest::keyClicks(page->scanField(), QStringLiteral("LIB-0042"));
    QTest::keyClick(page->scanField(), Qt::Key_Return);
    settle();
    ASSERT_EQ(visitors->toggles.size(), 3u);
    EXPECT_EQ(visitors->toggles[2].first, "m-1");
    EXPECT_TRUE(page->scanField()->text().isEmpty());
}

TEST_F(VisitorManagerPageTest, FiguresAndTotalsReadTheSummaryAndThePage) {
    open();
    EXPECT_EQ(figure(0), "4");
    EXPECT_EQ(figure(1), "2");
    EXPECT_EQ(figure(4), "1h 5m");
    EXPECT_EQ(page->figuresPerRow(), 6);
    // The desk shows no rows and asks for none.
    EXPECT_TRUE(visitors->queries.empty());
    EXPECT_TRUE(page->visits().empty());

    visitors->summary = {{"todayVisits", 1}, {"averageDurationSeconds", "12.5"}};
    page->refreshButton()->click();
    settle();
    EXPECT_EQ(figure(0), "1");
    EXPECT_EQ(figure(1), "0");
    EXPECT_EQ(figure(4), "0h 0m");
    visitors->summary.erase("averageDurationSeconds");
    page->load();
    settle();
    EXPECT_EQ(figure(4), "0h 0m");

    page->resize(900, 800);
    ASSERT_TRUE(processEventsUntil([&] { return page->figuresPerRow() == 3; }));
    page->resize(600, 800);
    ASSERT_TRUE(processEventsUntil([&] { return page->figuresPerRow() == 2; }));
}

TEST_F(VisitorManagerPageTest, TheInsideViewAsksForOpenVisitsAndHasNoScanOrGuestEntry) {
    open("inside");
    ASSERT_FALSE(visitors->queries.empty());
    EXPECT_EQ(visitors->queries.back().status.value_or(""), "inside");
    EXPECT_EQ(visitors->queries.back().limit, 25);
    // The total comes from the pagination when the page has none; non-map items are skipped.
    EXPECT_EQ(page->total(), 40);
    EXPECT_EQ(page->visits().size(), 1u);
    EXPECT_FALSE(page->scanField()->isVisible());
    EXPECT_FALSE(page->guestButton()->isVisible());
    EXPECT_EQ(page->findChild<QLabel*>("visitor-title")->text(), "Currently Inside");
}

TEST_F(VisitorManagerPageTest, WithoutALibraryNothingLoadsAndNothingIsShown) {
    library.clear();
    open();
    EXPECT_EQ(visitors->summaries, 0);
    for (int index : {0, 1, 2, 3, 5}) EXPECT_EQ(figure(index), "0");
    EXPECT_EQ(figure(4), "0h 0m");
    EXPECT_FALSE(page->isLoading());
    EXPECT_TRUE(page->refreshButton()->isEnabled());
    EXPECT_EQ(page->errorNotice(), nullptr);
    EXPECT_EQ(page->successNotice(), nullptr);

    // A guest entry with no library is refused plainly inside the dialog and reloads nothing.
    guestAnswer = GuestEntryValues{"Ayesha", "", "reading", ""};
    page->guestButton()->click();
    settle();
    EXPECT_EQ(guestRefusal.value_or(""), "Unable to record this visit.");
    EXPECT_TRUE(visitors->guests.empty());
}

TEST_F(VisitorManagerPageTest, RightsDecideGuestEntryAndTheScanField) {
    permissions = {"visitors.exit.record"};
    open();
    EXPECT_FALSE(page->guestButton()->isVisible());
    EXPECT_TRUE(page->scanField()->isEnabled());
    page.reset();
    permissions.clear();
    open();
    EXPECT_FALSE(page->scanField()->isEnabled());
    EXPECT_FALSE(page->scanButton()->isEnabled());
}

TEST_F(VisitorManagerPageTest, AnOlderLoadAnsweringLastChangesNothing) {
    visitors->summaryAnswers = {Json{{"todayVisits", 1}}, Json{{"todayVisits", 9}}};
    visitors->firstSummaryGate.close();
    open("desk", false);  // the first load waits at the gate
    ASSERT_TRUE(processEventsUntil([&] { return visitors->firstSummaryGate.waiting() == 1; }));
    page->load();
    ASSERT_TRUE(processEventsUntil([&] { return figure(0) == "9"; }));
    visitors->firstSummaryGate.open();
    settle();
    EXPECT_EQ(figure(0), "9");
    EXPECT_FALSE(page->isLoading());
}

TEST_F(VisitorManagerPageTest, NoticesCloseAfterFourteenSecondsAndStartAgainOnNewText) {
    visitors->members = {kRahim, kKarim};
    open();
    scan(QStringLiteral("LIB-0042"));
    ASSERT_TRUE(page->messageText());
    time.advance(10000);
    visitors->toggleAnswer = {{"action", "out"}, {"duplicateIgnored", false}};
    scan(QStringLiteral("LIB-0077"));
    EXPECT_EQ(page->messageText().value_or(""), "Exit recorded for Karim Mia.");
    time.advance(10000);
    EXPECT_TRUE(page->messageText());
    time.advance(4000);
    EXPECT_FALSE(page->messageText());
    EXPECT_EQ(page->successNotice(), nullptr);
}

TEST_F(VisitorManagerPageTest, GuestEntryRecordsTheTrimmedFormAndTheNoticeShortcutOpensIt) {
    open();
    guestAnswer = GuestEntryValues{"Ayesha Siddiqua", "", "study", ""};
    page->guestButton()->click();
    settle();
    ASSERT_EQ(visitors->guests.size(), 1u);
    EXPECT_EQ(visitors->guests[0]["name"], "Ayesha Siddiqua");
    EXPECT_EQ(visitors->guests[0]["phone"], "");
    EXPECT_EQ(visitors->guests[0]["notes"], "");
    EXPECT_EQ(visitors->guests[0]["purpose"], "study");
    EXPECT_EQ(page->messageText().value_or(""), "Entry recorded for Ayesha Siddiqua.");

    // The shortcut beside the no-member notice clears it and opens the guest entry.
    scan(QStringLiteral("nobody"));
    ASSERT_NE(page->errorNotice(), nullptr);
    page->errorNotice()->options().onAction();
    settle();
    EXPECT_FALSE(page->errorText());
    EXPECT_EQ(visitors->guests.size(), 2u);

    // The dialog itself: a blank name keeps "Record entry" disabled; the values come back trimmed.
    GuestEntryDialog dialog;
    EXPECT_FALSE(dialog.recordButton()->isEnabled());
    dialog.nameField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(dialog.recordButton()->isEnabled());
    dialog.nameField()->setText(QStringLiteral("  Ayesha  "));
    dialog.phoneField()->setText(QStringLiteral(" 0171 "));
    EXPECT_TRUE(dialog.recordButton()->isEnabled());
    const GuestEntryValues values = dialog.values();
    EXPECT_EQ(values.name, "Ayesha");
    EXPECT_EQ(values.phone, "0171");
    EXPECT_EQ(values.notes, "");
    EXPECT_EQ(values.purpose, "reading");
    ASSERT_EQ(dialog.purposeField()->items().size(), 10u);
    EXPECT_EQ(dialog.purposeField()->items()[6].label, "Computer / internet");
}

TEST_F(VisitorManagerPageTest, DetailsShowTheVisitAndItsActivities) {
    open();
    visitors->details = {{"visit",
                          {{"id", "v-1"}, {"member_name", "Rahim Uddin"}, {"entered_at", "lifetime"},
                           {"exited_at", "not a time"}, {"purpose", "computer_internet"}, {"status", "checked"}}},
                         {"activities", Json::array({Json{{"activity_type", "item_returned"}, {"source_id", "t-1"}},
                                                     Json{{"activity_type", "renewed"}, {"source_id", 42}}, 3})}};
    page->details(Json{{"id", "v-1"}});
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !details->isLoading(); }));
    const QStringList shown = details->shownTexts();
    for (const char* text : {"Rahim Uddin", "Lifetime", "not a time", "computer internet", "Completed", "Item returned",
                             "Item issued", "t-1", "42", "—"}) {
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text << " in " << shown.join("|").toStdString();
    }
    EXPECT_FALSE(shown.contains("No linked circulation activities."));

    visitors->details = {{"visit", {{"guest_name", "Ayesha"}, {"status", "inside"}}}};
    page->details(Json{{"id", "v-2"}});
    ASSERT_TRUE(processEventsUntil([&] { return !details->isLoading(); }));
    const QStringList guest = details->shownTexts();
    EXPECT_TRUE(guest.contains("Ayesha"));
    EXPECT_TRUE(guest.contains("Inside"));
    EXPECT_TRUE(guest.contains("No linked circulation activities."));

    library.clear();
    page->details(Json{{"id", "v-2"}});
    ASSERT_TRUE(processEventsUntil([&] { return !details->isLoading(); }));
    EXPECT_EQ(details->shownTexts(), QStringList{"Unable to load visitor data."});
}

TEST(GuestEntryDialogSave, ARefusedEntryKeepsTheDialogTheTypingAndTheStoresSentence) {
    GuestEntryDialog dialog;
    std::function<void(std::optional<std::string>)> pending;
    dialog.setSave([&](const GuestEntryValues& values, std::function<void(std::optional<std::string>)> reply) {
        EXPECT_EQ(values.name, "Ayesha Siddiqua");
        pending = std::move(reply);
    });
    dialog.show();
    dialog.nameField()->setText(QStringLiteral(" Ayesha Siddiqua "));
    dialog.phoneField()->setText(QStringLiteral("01700000000"));
    dialog.recordButton()->click();
    ASSERT_TRUE(pending);
    EXPECT_FALSE(dialog.recordButton()->isEnabled()) << "no second entry while one is recorded";
    pending(std::string("Guest name cannot exceed 255 characters."));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.refusalText(), QStringLiteral("Guest name cannot exceed 255 characters."));
    EXPECT_EQ(dialog.phoneField()->text(), QStringLiteral("01700000000"));
    EXPECT_TRUE(dialog.recordButton()->isEnabled());

    // Editing the name is a new try; a recorded entry closes the dialog.
    dialog.nameField()->setText(QStringLiteral("Ayesha Siddiqua"));
    EXPECT_TRUE(dialog.refusalText().isEmpty());
    dialog.recordButton()->click();
    pending(std::nullopt);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A language switch with the desk open leaves no English text behind, and the scan button's
// arrow turns with the reading direction; switching back restores every English text.
TEST_F(VisitorManagerPageTest, ASwitchToArabicOrBengaliLeavesNoEnglishTextAndTurnsTheArrows) {
    open();
    const std::set<QString> english = readableTexts(*page);
    const auto arrowIs = [&](Qt::LayoutDirection direction) {
        const QImage shown = page->findChild<QPushButton*>(QStringLiteral("visitor-scan-action"))
                                 ->icon().pixmap(18, 18).toImage().convertToFormat(QImage::Format_ARGB32);
        return shown == ControlIcons::chevronForward(18, Qt::white, direction).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    EXPECT_TRUE(arrowIs(Qt::LeftToRight));
    for (const char* language : {"ar", "bn"}) {
        SCOPED_TRACE(language);
        // As the application switches: the direction first, then the texts.
        QGuiApplication::setLayoutDirection(std::string_view(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        LocalizationScope::setLanguage(language);
        processEventsFor(50);
        const auto left = textsLeftOver(english, readableTexts(*page));
        EXPECT_TRUE(left.empty()) << QStringList(left.begin(), left.end()).join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(arrowIs(std::string_view(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        LocalizationScope::setLanguage("en");
        processEventsFor(50);
        EXPECT_EQ(readableTexts(*page), english);
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
