#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "core/config/app_config.h"
#include "core/printing/recording_document_printer.h"
#include "core/widgets/localization_scope.h"
#include "features/circulation_manager/fake_circulation_service.h"
#include "features/circulation_manager/presentation/circulation_manager_page.h"
#include "features/circulation_manager/presentation/desk_lookup_box.h"
#include "features/circulation_manager/presentation/desk_queue_cards.h"
#include "features/circulation_manager/presentation/desk_queue_table.h"
#include "features/circulation_manager/presentation/desk_sounds.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/dashboard/presentation/scan_desk_header.h"
#include "support/app_config_fakes.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class MutedQueueSounds final : public DeskSounds {
public:
    void click() override {}
    void alert() override {}
};

Json queueMember(const std::string& card) {
    return Json{{"id", "id-" + card},       {"memberId", "m-" + card}, {"name", "Reader " + card},
                {"libraryCardNumber", card}, {"status", "active"},     {"membershipExpiryDate", "2099-12-31"}};
}

Json queueShelfCopy(const std::string& barcode, const std::string& title) {
    return Json{{"copyId", "c-" + barcode}, {"barcode", barcode}, {"title", title},
                {"catalogId", "cat-" + title},  {"status", "available"}};
}

// The desk queue over a scripted service: scans are admitted in order, a member switch asks the
// policy again, and a batch answer leaves only what failed.
class DeskQueuePageTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        // The configuration is written to a folder of the test's own, never the machine's.
        dataFolder = std::make_unique<testing::IsolatedDataFolder>();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setLastLoginUserId("desk@city-lib.org");
        service->onLookupMembers = [this](const std::string& query, const std::string&) {
            std::vector<Json> rows;
            for (const Json& member : members) {
                if (member["libraryCardNumber"] == query) rows.push_back(member);
            }
            return rows;
        };
        service->onLookupCopies = [this](const std::string& query) {
            std::vector<Json> rows;
            for (const Json& copy : shelf) {
                if (copy["barcode"] == query) rows.push_back(copy);
            }
            return rows;
        };
        service->onPreviewPolicy = [this](const Json& body) {
            const std::string copyId = body["copyIds"][0];
            const bool refused = refusedFor.count(body["memberId"].get<std::string>() + "/" + copyId) > 0;
            Json item{{"copyId", copyId}, {"allowed", !refused}, {"dueAt", "2027-01-14T00:00:00Z"}};
            if (refused) item["warnings"] = Json::array({"Borrowing limit reached"});
            return Json{{"items", Json::array({item})}};
        };
    }
    void TearDown() override {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        dataFolder.reset();
        UiStateFixture::TearDown();
    }
    void open() {
        CirculationManagerPage::Options options;
        options.circulation = [this] { return service; };
        options.sounds = std::make_shared<MutedQueueSounds>();
        options.printer = printer;
        page = std::make_unique<CirculationManagerPage>(*config, "desk", std::move(options));
        page->resize(1280, 900);
        page->show();
        ASSERT_TRUE(testing::processEventsUntil([&] { return page->preferencesLoaded(); }));
        page->updateSetting("confirmBeforeIssue", false);
    }
    void scan(DeskLookupBox* box, const std::string& code) {
        box->field()->setFocus();
        box->field()->clear();
        QTest::keyClicks(box->field(), QString::fromStdString(code));
        QTest::keyClick(box->field(), Qt::Key_Return);
    }
    void chooseMember(const std::string& card) {
        scan(page->memberBox(), card);
        ASSERT_TRUE(testing::processEventsUntil([&] {
            return page->selectedMember() && (*page->selectedMember())["memberId"] == "m-" + card;
        }));
    }
    bool settled() { return !page->admitting() && !page->busy(); }
    std::vector<std::string> queuedCopies() {
        std::vector<std::string> ids;
        for (const Json& row : page->deskQueue()) ids.push_back(row["copyId"]);
        return ids;
    }

    std::unique_ptr<testing::IsolatedDataFolder> dataFolder;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<testing::FakeCirculationService> service = std::make_shared<testing::FakeCirculationService>();
    std::vector<Json> members{queueMember("100"), queueMember("200")};
    std::vector<Json> shelf{queueShelfCopy("B1", "Dune"), queueShelfCopy("B2", "Emma"), queueShelfCopy("B3", "Ulysses")};
    std::set<std::string> refusedFor;
    std::shared_ptr<testing::RecordingDocumentPrinter> printer = std::make_shared<testing::RecordingDocumentPrinter>();
    std::unique_ptr<CirculationManagerPage> page;
};

// Once the next modal dialog shows: confirms it with its "confirmButton", or rejects it.
void answerNextModal(bool confirm) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, confirm] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        if (!confirm) {
            dialog->reject();
        } else if (auto* button = dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))) {
            button->click();
        }
    });
    poll->start();
}

}  // namespace

TEST_F(DeskQueuePageTest, FastScansAreQueuedInOrderAndNoneTwice) {
    // Each preview takes longer than the gap between two scans.
    service->previewDelay = std::chrono::milliseconds(80);
    open();
    page->updateSetting("globalIgnoreDuplicateScans", false);
    chooseMember("100");
    for (const char* code : {"B1", "B2", "B1", "B3", "B2"}) {
        scan(page->itemBox(), code);
        testing::processEventsFor(20);
    }
    ASSERT_TRUE(testing::processEventsUntil([&] { return settled() && page->deskQueue().size() == 3; }));
    testing::processEventsFor(200);
    EXPECT_EQ(queuedCopies(), (std::vector<std::string>{"c-B1", "c-B2", "c-B3"}));
    EXPECT_EQ(service->bodiesOf("previewPolicy").size(), 3u);
    EXPECT_EQ(page->itemBox()->message(), "This item is already in the queue.");
    EXPECT_EQ(page->queueTable()->rowCount(), 3);
    EXPECT_EQ(page->deskQueue()[0]["returnDate"], "2027-01-14T00:00:00Z");
}

TEST_F(DeskQueuePageTest, AnotherMemberHasTheQueuedItemsPreviewedAgain) {
    open();
    chooseMember("100");
    for (const char* code : {"B1", "B2"}) scan(page->itemBox(), code);
    ASSERT_TRUE(testing::processEventsUntil([&] { return settled() && page->deskQueue().size() == 2; }));
    refusedFor = {"m-200/c-B2"};
    chooseMember("200");
    ASSERT_TRUE(testing::processEventsUntil([&] { return settled() && service->bodiesOf("previewPolicy").size() == 4; }));
    const auto previews = service->bodiesOf("previewPolicy");
    EXPECT_EQ(previews[2]["memberId"], "m-200");
    EXPECT_EQ(previews[3]["memberId"], "m-200");
    EXPECT_EQ(queuedCopies(), std::vector<std::string>{"c-B1"});
    EXPECT_EQ(page->itemBox()->message(), "Borrowing limit reached");
}

TEST_F(DeskQueuePageTest, IssueAnswersLeaveOnlyTheFailedItemsWithTheirMessage) {
    open();
    page->updateSetting("autoClearAfterTransaction", true);
    chooseMember("100");
    for (const char* code : {"B1", "B2", "B3"}) scan(page->itemBox(), code);
    ASSERT_TRUE(testing::processEventsUntil([&] { return settled() && page->deskQueue().size() == 3; }));
    service->onBatchIssue = [](const Json& body) {
        return Json{{"success", 1}, {"failed", 2}, {"items", Json::array({
            Json{{"copyId", body["copyIds"][0]}, {"status", "issued"}, {"item", Json::object()}},
            Json{{"copyId", body["copyIds"][1]}, {"status", "failed"}},
            Json{{"copyId", body["copyIds"][2]}, {"status", "failed"},
                 {"message", "This copy already has an active circulation."}}})}};
    };
    // Enter in the empty item box issues the queue.
    page->itemBox()->field()->clear();
    QTest::keyClick(page->itemBox()->field(), Qt::Key_Return);
    ASSERT_TRUE(testing::processEventsUntil([&] { return settled() && page->deskQueue().size() == 2; }));
    const auto sent = service->bodiesOf("batchIssue");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["copyIds"], Json::array({"c-B1", "c-B2", "c-B3"}));
    EXPECT_EQ(sent[0]["memberId"], "m-100");
    EXPECT_EQ(page->feedbackMessage(), "This copy already has an active circulation.");
    EXPECT_TRUE(page->feedbackIsError());
    EXPECT_EQ(queuedCopies(), (std::vector<std::string>{"c-B2", "c-B3"}));
    EXPECT_EQ(page->deskQueue()[1]["queueMessage"], "This copy already has an active circulation.");
    // Items remain, so the member stays at the desk.
    EXPECT_TRUE(page->selectedMember().has_value());

    // A failure without a message is still an error.
    service->onBatchIssue = [](const Json& body) {
        return Json{{"success", 0}, {"failed", 2}, {"items", Json::array({
            Json{{"copyId", body["copyIds"][0]}, {"status", "failed"}},
            Json{{"copyId", body["copyIds"][1]}, {"status", "failed"}}})}};
    };
    page->actionButton()->click();
    ASSERT_TRUE(testing::processEventsUntil([&] { return settled() && service->bodiesOf("batchIssue").size() == 2; }));
    EXPECT_EQ(page->feedbackMessage(), "0 completed \u00B7 2 failed");
    EXPECT_TRUE(page->feedbackIsError());
    EXPECT_EQ(page->deskQueue().size(), 2u);
}

TEST_F(DeskQueuePageTest, TheMemoIsPrintedOnlyWhenSomethingSucceeded) {
    // Issues the queued copies against a scripted answer: the first copy issued as loan "loan-<n>"
    // when `issued`, every other copy failed.
    int round = 0;
    const auto issueQueued = [&](bool issued) {
        ++round;
        for (const char* code : {"B1", "B2"}) scan(page->itemBox(), code);
        ASSERT_TRUE(testing::processEventsUntil([&] { return settled() && page->deskQueue().size() == 2; }));
        service->onBatchIssue = [issued, round](const Json& body) {
            Json first{{"copyId", body["copyIds"][0]}, {"status", issued ? "issued" : "failed"},
                       {"item", Json{{"id", "loan-" + std::to_string(round)}, {"dueAt", "2027-01-14T00:00:00Z"}}}};
            Json second{{"copyId", body["copyIds"][1]}, {"status", "failed"}, {"message", "On hold for another member."}};
            return Json{{"success", issued ? 1 : 0}, {"failed", issued ? 1 : 2}, {"items", Json::array({first, second})}};
        };
        page->runDeskAction();
        ASSERT_TRUE(testing::processEventsUntil([&] { return settled() && service->bodiesOf("batchIssue").size() == std::size_t(round); }));
        page->clearDeskQueue();
    };
    open();
    chooseMember("100");
    page->updateSetting("printTransactionMemo", true);

    issueQueued(false);
    EXPECT_TRUE(printer->dialogJobs.empty());

    issueQueued(true);
    // The memo is painted on a worker: the desk answers meanwhile.
    ASSERT_TRUE(testing::processEventsUntil([&] { return printer->dialogJobs.size() == 1u; }));
    EXPECT_EQ(printer->dialogJobs[0].name, "issue-loan-2.pdf");
    EXPECT_TRUE(printer->dialogJobs[0].pdf.startsWith("%PDF"));
    EXPECT_EQ(page->feedbackMessage(), "On hold for another member.");

    // Automatic printing goes straight to the default printer only with the "system_default" target.
    page->updateSetting("printTransactionMemo", false);
    page->updateSetting("autoPrintReceipt", true);
    printer->systemPrinters = {{"Office", false}, {"Desk roll", true}};
    issueQueued(true);
    ASSERT_TRUE(testing::processEventsUntil([&] { return printer->directJobs.size() == 1u; }));
    EXPECT_EQ(printer->directJobs[0].printer, "Desk roll");
    page->updateTextSetting("printerTarget", "system_dialog");
    issueQueued(true);
    ASSERT_TRUE(testing::processEventsUntil([&] { return printer->dialogJobs.size() == 2u; }));
    EXPECT_EQ(printer->directJobs.size(), 1u);

    // A printer failure keeps the transaction and says the memo was not printed.
    printer->failNextPrint = true;
    issueQueued(true);
    ASSERT_TRUE(testing::processEventsUntil(
        [&] { return page->feedbackMessage() == "Transaction completed, but the memo could not be printed."; }))
        << page->feedbackMessage().toStdString();
    EXPECT_TRUE(page->feedbackIsError());
}

TEST_F(DeskQueuePageTest, ACopyOnLoanElsewhereQueuesOneReservationOfItsTitle) {
    for (const char* barcode : {"L1", "L2"}) {
        Json lent = queueShelfCopy(barcode, "Middlemarch");
        lent["status"] = "issued";
        lent["activeLoanTransactionType"] = "issue";
        lent["borrowerMemberId"] = "m-900";
        shelf.push_back(lent);
    }
    service->onBatchReserve = [](const Json& body) {
        return Json{{"success", 1}, {"failed", 0},
                    {"items", Json::array({Json{{"copyId", body["copyIds"][0]}, {"status", "reserved"}}})}};
    };
    open();
    chooseMember("100");
    // Two copies of one lent title make one reservation entry, and no policy is asked for it.
    std::size_t lookups = 0;
    const auto scanAndSettle = [&](const char* code) {
        scan(page->itemBox(), code);
        ++lookups;
        ASSERT_TRUE(testing::processEventsUntil(
            [&] { return settled() && service->bodiesOf("lookupCopies").size() == lookups; }));
        testing::processEventsFor(30);
    };
    for (const char* code : {"L1", "L2"}) scanAndSettle(code);
    ASSERT_EQ(queuedCopies(), std::vector<std::string>{"c-L1"});
    EXPECT_TRUE(page->deskQueue()[0].value("reservationOnly", false));
    EXPECT_TRUE(service->bodiesOf("previewPolicy").empty());

    // The issue desk's action reserves the title for the member at the desk.
    page->runDeskAction();
    ASSERT_TRUE(testing::processEventsUntil([&] { return settled() && !service->bodiesOf("batchReserve").empty(); }));
    const auto sent = service->bodiesOf("batchReserve");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["copyIds"], Json::array({"c-L1"}));
    EXPECT_EQ(sent[0]["memberId"], "m-100");
    EXPECT_EQ(page->feedbackMessage(), "Item has been reserved successfully.");
    EXPECT_TRUE(page->deskQueue().empty());
    EXPECT_TRUE(service->bodiesOf("batchIssue").empty());
    // The desk cleared itself after the transaction.
    EXPECT_FALSE(page->selectedMember().has_value());

    // In reserve mode any copy of a title queues its reservation once.
    page->changeDeskMode("reserve");
    chooseMember("200");
    for (const char* code : {"B1", "B1"}) scanAndSettle(code);
    EXPECT_EQ(queuedCopies(), std::vector<std::string>{"c-B1"});
}

// A copy the member already has: the item panel says who has it and until when, and its chip
// names the refusal instead of the green "OK" of a loan in good standing.
TEST_F(DeskQueuePageTest, ACopyAlreadyLentToTheMemberShowsItsLoanAndARefusedChip) {
    Json lent = queueShelfCopy("L9", "Middlemarch");
    lent["status"] = "issued";
    lent["activeTransactionId"] = "t-9";
    lent["activeLoanTransactionType"] = "issue";
    lent["borrowerMemberId"] = "m-100";
    lent["borrowerName"] = "Reader 100";
    lent["activeDueAt"] = "2099-01-14T00:00:00Z";
    shelf.push_back(lent);
    open();
    chooseMember("100");
    scan(page->itemBox(), "L9");
    auto* chip = page->findChild<QLabel*>(QStringLiteral("desk-item-status-chip"));
    ASSERT_TRUE(testing::processEventsUntil([&] {
        chip = page->findChild<QLabel*>(QStringLiteral("desk-item-status-chip"));
        return settled() && chip && chip->text() == QStringLiteral("Issued");
    }));
    EXPECT_TRUE(chip->styleSheet().contains(QStringLiteral("#d32f2f"), Qt::CaseInsensitive)) << chip->styleSheet().toStdString();
    auto* summary = page->findChild<QLabel*>(QStringLiteral("desk-item-summary"));
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->text().contains(QStringLiteral("Issued to Reader 100 · Expected return date: 14/01/2099")))
        << summary->text().toStdString();
    EXPECT_TRUE(queuedCopies().empty());

    // The next copy starts afresh: an available copy shows its own status.
    scan(page->itemBox(), "B1");
    ASSERT_TRUE(testing::processEventsUntil([&] { return settled() && queuedCopies().size() == 1; }));
    chip = page->findChild<QLabel*>(QStringLiteral("desk-item-status-chip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), QStringLiteral("Available"));
}

// The desk's action sits above its queue: at 1440 x 900 "Issue all" is in sight, unscrolled, with
// three items queued, in every language.
TEST_F(DeskQueuePageTest, TheActionIsAboveTheFoldWithAQueue) {
    for (const char* language : {"en", "bn", "ar"}) {
        SCOPED_TRACE(language);
        LocalizationScope::setLanguage(language);
        open();
        page->resize(1440, 900);
        chooseMember("100");
        for (const char* code : {"B1", "B2", "B3"}) scan(page->itemBox(), code);
        ASSERT_TRUE(testing::processEventsUntil([&] { return settled() && page->deskQueue().size() == 3; }));
        testing::processEventsFor(50);
        auto* action = page->findChild<QPushButton*>(QStringLiteral("desk-action"));
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        const int bottom = action->mapTo(page.get(), QPoint(0, action->height())).y();
        EXPECT_GT(bottom, 0);
        EXPECT_LE(bottom, page->height()) << "the action ends " << bottom << " px down a 900 px page";
        page.reset();
    }
}

TEST_F(DeskQueuePageTest, TheQueueStopsAtOneHundredItems) {
    for (int i = 0; i < 101; ++i) shelf.push_back(queueShelfCopy("X" + std::to_string(i), "Title " + std::to_string(i)));
    open();
    chooseMember("100");
    for (int i = 0; i < 101; ++i) page->admitItem(queueShelfCopy("X" + std::to_string(i), "Title " + std::to_string(i)));
    // A hundred admissions, each asking the policy on a worker: generous on a loaded machine, as
    // the wait ends as soon as the queue settles.
    ASSERT_TRUE(testing::processEventsUntil([&] { return settled(); }, 90000));
    EXPECT_EQ(page->deskQueue().size(), 100u);
    EXPECT_EQ(page->itemBox()->message(), "The queue holds at most 100 items. Complete or clear it before adding more.");
}

TEST_F(DeskQueuePageTest, ARenewalOwingAFineSendsNothingWhenItsDialogIsCancelled) {
    Json member = queueMember("300");
    member["activeLoanItems"] = Json::array({Json{{"id", "t1"}, {"copyId", "c1"}, {"activeTransactionId", "t1"},
                                                  {"activeTransactionType", "issue"}, {"fineAmountDue", "12.50"}},
                                             Json{{"id", "t2"}, {"copyId", "c2"}, {"activeTransactionId", "t2"},
                                                  {"activeTransactionType", "issue"}}});
    members.push_back(member);
    service->storedDeskPreferences = Json{{"mode", "renew"}};
    service->onPreviewPolicy = [](const Json& body) {
        Json items = Json::array();
        for (const Json& copy : body["copyIds"]) items.push_back(Json{{"copyId", copy}, {"allowed", true}});
        return Json{{"items", items}};
    };
    service->onBatchRenew = [](const std::vector<std::string>& ids) {
        Json items = Json::array();
        for (const std::string& id : ids) items.push_back(Json{{"transactionId", id}, {"status", "renewed"}});
        return Json{{"success", ids.size()}, {"failed", 0}, {"items", items}};
    };
    open();
    chooseMember("300");
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->renewEligibility().has_value(); }));
    ASSERT_EQ(page->queueTable()->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        auto* tick = qobject_cast<QCheckBox*>(page->queueTable()->cellWidget(row, page->queueTable()->tickColumn()));
        ASSERT_NE(tick, nullptr);
        tick->setChecked(true);
        testing::processEventsFor(10);
    }
    ASSERT_TRUE(page->actionButton()->isEnabled());
    EXPECT_EQ(page->actionButton()->text(), "Renew selected");

    answerNextModal(false);
    page->actionButton()->click();
    EXPECT_TRUE(service->bodiesOf("batchRenew").empty());
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(page->deskQueue().size(), 2u);

    answerNextModal(true);
    page->actionButton()->click();
    ASSERT_TRUE(testing::processEventsUntil([&] { return !page->busy() && service->bodiesOf("batchRenew").size() == 1; }));
    const Json sent = service->bodiesOf("batchRenew")[0];
    EXPECT_EQ(sent["transactionIds"], Json::array({"t1", "t2"}));
    ASSERT_EQ(sent["fineResolutions"].size(), 1u);
    EXPECT_EQ(sent["fineResolutions"][0]["transactionId"], "t1");
    EXPECT_EQ(sent["fineResolutions"][0]["action"], "collect_fine");
    EXPECT_EQ(page->feedbackMessage(), "All selected items have been renewed successfully.");
    EXPECT_TRUE(page->deskQueue().empty());
}

// Nothing on the page holds the window wider than it is: the hidden records views, the view bar and
// the header's title and chips once did. At 640 across (one-row header) and 480 (two-row header)
// the page takes the window's width and the queue shows as cards; widened again, the table returns.
TEST_F(DeskQueuePageTest, ThePageNarrowsWithTheWindowAndTheQueueTurnsIntoCards) {
    open();
    chooseMember("100");
    scan(page->itemBox(), "B1");
    scan(page->itemBox(), "B2");
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->deskQueue().size() == 2 && settled(); }));
    for (const int width : {640, 480}) {
        // Below 600 the header takes two rows and needs less; the window is dragged on until it fits.
        ASSERT_TRUE(testing::processEventsUntil([&] {
            if (page->width() != width) page->resize(width, 900);
            return page->queueAsCards() && page->width() == width;
        }))
            << "at " << width << " the page is " << page->width() << " wide, at least " << page->minimumSizeHint().width();
        EXPECT_LE(page->minimumSizeHint().width(), width);
        EXPECT_TRUE(page->queueCards()->isVisible());
        EXPECT_FALSE(page->queueTable()->isVisible());
        EXPECT_EQ(page->queueCards()->cardCount(), 2);
        EXPECT_LE(page->header()->width(), width);
        EXPECT_LE(page->itemBox()->width(), width);
        EXPECT_EQ(page->header()->scanDeskHeader()->currentLayout().twoRows, width < 600);
    }
    page->resize(1280, 900);
    ASSERT_TRUE(testing::processEventsUntil([&] { return !page->queueAsCards(); }));
    EXPECT_TRUE(page->queueTable()->isVisible());
}

TEST_F(DeskQueuePageTest, ANarrowDeskShowsTheQueueAsCardsAndReplacementFilesGoToTheDataFolder) {
    open();
    chooseMember("100");
    scan(page->itemBox(), "B1");
    scan(page->itemBox(), "B2");
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->deskQueue().size() == 2 && settled(); }));
    // Tall enough that neither layout brings a scroll bar, whose coming or going would fit the
    // queue to the page's real width in the middle of the checks below.
    page->resize(1280, 1800);
    for (int round = 0; round < 5; ++round) QApplication::processEvents();
    ASSERT_FALSE(page->queueAsCards());
    EXPECT_TRUE(page->queueTable()->isVisible());

    // 720 across still takes the table; one less takes the cards.
    page->fitQueueToWidth(720);
    EXPECT_FALSE(page->queueAsCards());
    page->fitQueueToWidth(719);
    EXPECT_TRUE(page->queueAsCards());
    EXPECT_FALSE(page->queueTable()->isVisible());
    EXPECT_TRUE(page->queueCards()->isVisible());
    EXPECT_EQ(page->queueCards()->cardCount(), 2);
    page->fitQueueToWidth(1000);
    EXPECT_TRUE(page->queueTable()->isVisible());
    EXPECT_FALSE(page->queueCards()->isVisible());

    // The cover setting reaches both layouts.
    page->updateSetting("showItemCover", true);
    page->fitQueueToWidth(640);
    ASSERT_EQ(page->queueCards()->cardCount(), 2);
    EXPECT_NE(page->queueCards()->card(0)->findChild<QLabel*>(QStringLiteral("desk-item-cover")), nullptr);
    page->fitQueueToWidth(1000);
    EXPECT_EQ(page->queueTable()->coverColumn(), 0);

    // Files of replacement copies go under the local data folder, never the working folder.
    const testing::IsolatedDataFolder data;
    const ReplacementResourceContext context = page->replacementResourceContext();
    EXPECT_FALSE(context.cloudMode);
    EXPECT_EQ(context.localDataDirectory, data.dataDirectory() / "local");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
