#include <QApplication>
#include <QDialog>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <thread>

#include "core/widgets/data_pagination.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/sticky_data_table_viewport.h"
#include "features/circulation_manager/fake_records_desk.h"
#include "features/circulation_manager/modal_answer.h"
#include "features/circulation_manager/presentation/borrowing_rules_view.h"
#include "features/circulation_manager/presentation/circulation_history_view.h"
#include "features/circulation_manager/presentation/circulation_records_view.h"
#include "features/circulation_manager/presentation/lost_item_resolution_dialog.h"
#include "features/circulation_manager/presentation/return_resolution_run.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using circulation_records::RecordAction;

using RecordsDesk = testing::FakeRecordsDesk;
using testing::processEventsUntil;

Json loanRow(int index, bool withMember = true) {
    Json row{{"id", "T" + std::to_string(index)}, {"title", "Title " + std::to_string(index)},
             {"transactionType", "issue"}, {"status", "issued"}, {"closedAt", nullptr},
             {"accessionNumber", "ACC-" + std::to_string(index)}};
    if (withMember) row["memberId"] = "M" + std::to_string(index % 7);
    return row;
}

class CirculationRecordsViewsTest : public testing::UiStateFixture {
protected:
    void TearDown() override {
        QThreadPool::globalInstance()->waitForDone();
        testing::UiStateFixture::TearDown();
    }
    // Answers a page of `rows` with the request's limit.
    void serveRows(std::vector<Json> rows) {
        desk.service->onGetTransactions = [rows](const Json& request) {
            Json items = Json::array();
            const int offset = request["offset"].get<int>();
            const int limit = request["limit"].get<int>();
            for (int i = offset; i < static_cast<int>(rows.size()) && i < offset + limit; ++i) items.push_back(rows[i]);
            return Json{{"items", items}, {"total", std::to_string(rows.size())}};
        };
    }
    bool loaded(const CirculationRecordsView& view) {
        return processEventsUntil([&] { return !view.state().busy(); });
    }

    RecordsDesk desk;
};

}  // namespace

TEST_F(CirculationRecordsViewsTest, AScannedBarcodeWithEnterSearchesFromTheFirstPageWithoutAllFilters) {
    serveRows({loanRow(1), loanRow(2)});
    CirculationRecordsView view(desk, {});
    view.show();
    view.setView("active_loans");
    ASSERT_TRUE(loaded(view));
    view.changePage(1);
    ASSERT_TRUE(loaded(view));
    view.searchField()->setFocus();
    QTest::keyClicks(view.searchField(), "0306");
    QTest::keyClick(view.searchField(), Qt::Key_Return);
    ASSERT_TRUE(loaded(view));
    const auto requests = desk.service->bodiesOf("getTransactions");
    ASSERT_EQ(requests.size(), 3u);
    const Json& last = requests.back();
    EXPECT_EQ(last["search"], "0306");
    EXPECT_EQ(last["offset"], 0);
    EXPECT_EQ(last["view"], "active_loans");
    EXPECT_FALSE(last.contains("status"));
    EXPECT_FALSE(last.contains("materialType"));
    EXPECT_EQ(requests[1]["offset"], 25);

    view.applyFilters("overdue", "all");
    ASSERT_TRUE(loaded(view));
    EXPECT_EQ(desk.service->bodiesOf("getTransactions").back()["status"], "overdue");
    EXPECT_FALSE(desk.service->bodiesOf("getTransactions").back().contains("materialType"));
}

TEST_F(CirculationRecordsViewsTest, AnOlderLoadAnsweringLastDoesNotReplaceTheNewerPage) {
    desk.service->onGetTransactions = [](const Json& request) {
        if (request["search"] == "slow") {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return Json{{"items", Json::array({loanRow(1)})}, {"total", 40}};
        }
        return Json{{"items", Json::array({loanRow(2), loanRow(3)})}, {"total", 2}};
    };
    CirculationRecordsView view(desk, {});
    view.searchField()->setText("slow");
    view.search();
    view.searchField()->setText("fast");
    view.search();
    ASSERT_TRUE(loaded(view));
    testing::processEventsFor(400);
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
    EXPECT_EQ(view.state().total(), 2);
    ASSERT_EQ(view.state().rows().size(), 2u);
    EXPECT_EQ(view.state().rows()[0]["id"], "T2");
}

TEST_F(CirculationRecordsViewsTest, TwoHundredFiftySelectedLoansAreRenewedInCallsOfOneHundredOneHundredAndFifty) {
    std::vector<Json> rows;
    for (int i = 0; i < 250; ++i) rows.push_back(loanRow(i));
    serveRows(rows);
    desk.service->onBatchRenew = [](const std::vector<std::string>& ids) {
        return Json{{"success", ids.size()}, {"failed", 0}, {"items", Json::array()}};
    };
    CirculationRecordsView view(desk, {});
    view.show();
    view.changePageSize(250);
    ASSERT_TRUE(loaded(view));
    view.selectAll(true);
    ASSERT_EQ(view.state().selectedIds().size(), 250u);
    view.runSelectedAction("renew");
    ASSERT_TRUE(processEventsUntil([&] { return desk.service->bodiesOf("batchRenew").size() == 3 && !view.state().anyBusy(); }));
    const auto calls = desk.service->bodiesOf("batchRenew");
    EXPECT_EQ(calls[0]["transactionIds"].size(), 100u);
    EXPECT_EQ(calls[1]["transactionIds"].size(), 100u);
    EXPECT_EQ(calls[2]["transactionIds"].size(), 50u);
    EXPECT_EQ(calls[2]["transactionIds"].back(), "T249");
    ASSERT_FALSE(desk.feedback.empty());
    EXPECT_EQ(desk.feedback.front().first, "All selected items have been renewed successfully.");
    EXPECT_FALSE(desk.feedback.front().second);
}

TEST_F(CirculationRecordsViewsTest, CollectingAChargeOfUnknownAmountIsRefusedAndAKnownOneIsSent) {
    desk.service->onChargeDecision = [](const Json&) { return Json::object(); };
    serveRows({});
    CirculationRecordsView view(desk, {});
    int asked = 0;
    view.confirm = [&](const QString&) {
        ++asked;
        return true;
    };
    view.collectCharge(Json{{"id", "T1"}, {"metadata", {{"rental_status", "pending"}, {"rental_amount", "n/a"}}}}, "rental");
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(desk.service->bodiesOf("updateChargeDecision").empty());
    ASSERT_FALSE(desk.feedback.empty());
    EXPECT_TRUE(desk.feedback.back().second);

    view.collectCharge(Json{{"id", "T2"}, {"metadata", {{"deposit_status", "pending"}, {"deposit_amount", "12.50"}}}},
                       "deposit");
    ASSERT_TRUE(processEventsUntil([&] { return desk.lastFeedback() == "Charge marked as collected."; }));
    const auto sent = desk.service->bodiesOf("updateChargeDecision");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_DOUBLE_EQ(sent[0]["amount"].get<double>(), 12.5);
    EXPECT_EQ(sent[0]["decision"], "collected");
}

TEST_F(CirculationRecordsViewsTest, ABulkNotificationGoesToTheRowsWithABorrowerAndNeedsItsKeys) {
    serveRows({loanRow(1), loanRow(2, false), loanRow(3)});
    desk.service->onSendReminders = [](const Json&) { return Json{{"members", "2"}, {"queued", 2}}; };
    CirculationRecordsView view(desk, {});
    view.show();
    view.loadRows();
    ASSERT_TRUE(loaded(view));
    view.selectAll(true);
    int askedCount = -1;
    view.askReminderChannels = [&](bool single, int count) {
        EXPECT_FALSE(single);
        askedCount = count;
        return CirculationRecordsView::ReminderChoice{{"email"}, false};
    };
    EXPECT_TRUE(view.bulkNotifyButton()->isVisibleTo(&view));
    view.sendReminders(nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !desk.service->bodiesOf("sendOverdueReminders").empty() && !view.state().anyBusy(); }));
    EXPECT_EQ(askedCount, 2);
    EXPECT_EQ(desk.service->bodiesOf("sendOverdueReminders")[0]["transactionIds"], Json::array({"T1", "T3"}));
    EXPECT_EQ(desk.lastFeedback(), "Notification queued for 2 members through 2 enabled channels.");
    EXPECT_EQ(view.state().selectedIds(), (std::vector<std::string>{"T2"}));

    desk.keys = {"circulation.view"};
    askedCount = -1;
    view.sendReminders(nullptr);
    EXPECT_EQ(askedCount, -1);
    EXPECT_EQ(view.rowActions(loanRow(1)), (std::vector<RecordAction>{RecordAction::details, RecordAction::renewItem}));
}

TEST_F(CirculationRecordsViewsTest, HistorySendsItsFilterAsTheEventTypeAndShowsTimesInTheOrganizationsZone) {
    desk.service->onGetEvents = [](const Json&) {
        return Json{{"items", Json::array({Json{{"occurredAt", "2026-03-16T22:30:00.000Z"}, {"eventType", "lost_item_waived"},
                                                {"memberName", "Asha"}, {"barcode", "B-7"}}})},
                    {"total", 26}};
    };
    CirculationHistoryView view(desk, "Asia/Dhaka");
    view.resize(1200, 700);
    view.show();
    view.chooseEventType("return");
    ASSERT_TRUE(processEventsUntil([&] { return !view.state().busy(); }));
    view.chooseEventType("all");
    ASSERT_TRUE(processEventsUntil([&] { return !view.state().busy(); }));
    const auto requests = desk.service->bodiesOf("getEvents");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["eventType"], "return");
    EXPECT_TRUE(requests[1]["eventType"].is_null());
    // In the organization's zone and the desk's date pattern.
    EXPECT_EQ(view.model()->item(0, 0)->text(), QChar(0x202A) + QStringLiteral("17/03/2026 04:30") + QChar(0x202C));
    EXPECT_EQ(view.model()->item(0, 1)->text(), "Lost item cost waived");
    EXPECT_EQ(view.model()->item(0, 4)->text(), "B-7");
    EXPECT_EQ(view.countLabel()->text(), "26 records");

    QScrollBar* bar = view.table()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    view.table()->view()->setFocus();
    QTest::keyClick(view.table()->view(), Qt::Key_End);
    ASSERT_TRUE(processEventsUntil([&] { return bar->value() == bar->maximum(); }));
    QTest::keyClick(view.table()->view(), Qt::Key_Home);
    ASSERT_TRUE(processEventsUntil([&] { return bar->value() == 0; }));
}

TEST_F(CirculationRecordsViewsTest, RulesCountListedRowsAskBeforeDeletingAndRefuseAFractionalLimit) {
    desk.service->onGetBorrowingRules = [] {
        return Json{{"items", Json::array({Json{{"id", "P"}, {"conditions", {{"policyScope", "organization"}}}},
                                           Json{{"id", "R1"}, {"name", "Weekend"}}})},
                    {"defaultRule", Json::object()}};
    };
    desk.service->onDeleteBorrowingRule = [](const std::string&) {};
    BorrowingRulesView view(desk);
    view.show();
    view.loadRules();
    ASSERT_TRUE(processEventsUntil([&] { return view.rules().size() == 2; }));
    EXPECT_EQ(view.countLabel()->text(), "1 rule");
    EXPECT_TRUE(view.addButton()->isVisibleTo(&view));

    view.confirmDelete = [](const Json&) { return false; };
    view.deleteRule(Json{{"id", "R1"}, {"name", "Weekend"}});
    testing::processEventsFor(50);
    EXPECT_TRUE(desk.service->bodiesOf("deleteBorrowingRule").empty());
    view.confirmDelete = [](const Json&) { return true; };
    view.deleteRule(Json{{"id", "R1"}, {"name", "Weekend"}});
    ASSERT_TRUE(processEventsUntil([&] { return desk.lastFeedback() == "Rule removed."; }));
    EXPECT_EQ(desk.service->bodiesOf("deleteBorrowingRule")[0]["ruleId"], "R1");

    BorrowingRuleEditorDialog editor(Json{{"id", "R1"}, {"name", "Weekend"}});
    editor.limitField()->setText("2.5");
    editor.save();
    EXPECT_FALSE(editor.result().has_value());
    EXPECT_FALSE(editor.limitMessage()->isHidden());
    editor.limitField()->setText("3");
    editor.save();
    ASSERT_TRUE(editor.result().has_value());
    EXPECT_EQ((*editor.result())["borrowing"]["sameTitleActiveCopyLimit"], 3);

    desk.keys = {"circulation.rules.view"};
    BorrowingRulesView readOnly(desk);
    EXPECT_FALSE(readOnly.addButton()->isVisibleTo(&readOnly));
    EXPECT_FALSE(readOnly.policyButton()->isVisibleTo(&readOnly));
}

TEST_F(CirculationRecordsViewsTest, ThePolicyDialogEditsTheLibraryRecordAndRefusesAFractionalLimit) {
    CirculationPolicyDialog dialog({Json{{"id", "ORG"}, {"conditions", {{"policyScope", "organization"}}},
                                         {"borrowing", {{"sameTitleActiveCopyLimit", 2}}}}},
                                   "L1");
    EXPECT_EQ(dialog.scope(), "library");
    EXPECT_EQ(dialog.draft()["priority"], 8000);
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    dialog.limitField()->setText("2.5");
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    EXPECT_FALSE(dialog.limitMessage()->isHidden());
    dialog.limitField()->setText("");
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    EXPECT_TRUE(dialog.draft()["borrowing"]["sameTitleActiveCopyLimit"].is_null());
    dialog.chooseScope("organization");
    EXPECT_EQ(dialog.draft()["id"], "ORG");
    EXPECT_EQ(dialog.limitField()->text(), "2");
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
}

TEST_F(CirculationRecordsViewsTest, ARetriedLostItemResolutionSendsTheSameKeyUntilItSucceeds) {
    int attempts = 0;
    desk.service->onResolveLost = [&](const Json&) -> Json {
        if (++attempts == 1) throw std::runtime_error("connection reset");
        return Json::object();
    };
    bool done = false;
    QTimer::singleShot(0, [&] {
        LostItemResolutionDialog* dialog = nullptr;
        processEventsUntil([&] {
            dialog = qobject_cast<LostItemResolutionDialog*>(QApplication::activeModalWidget());
            return dialog != nullptr;
        });
        ASSERT_NE(dialog, nullptr);
        dialog->replacementField()->setText("0");
        dialog->reasonField()->setPlainText("Flooded shelf");
        dialog->submit();
        processEventsUntil([&] { return !dialog->errorText().isEmpty(); });
        dialog->submit();
        done = true;
    });
    resolveLostItem(Json{{"id", "T9"}, {"status", "lost"}, {"title", "Dune"}}, "waived", desk);
    ASSERT_TRUE(done);
    const auto sent = desk.service->bodiesOf("resolveLost");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["idempotencyKey"], sent[1]["idempotencyKey"]);
    EXPECT_EQ(desk.lastFeedback(), "Lost item resolved and retained in history.");
}

TEST_F(CirculationRecordsViewsTest, AReservedCopyNeedingApprovalIsIssuedThroughTheDesksApprovalDialog) {
    desk.service->onLookupMembers = [](const std::string&, const std::string&) {
        return std::vector<Json>{Json{{"memberId", "M1"}, {"fullName", "Asha"}}};
    };
    desk.service->onLookupCopies = [](const std::string&) {
        return std::vector<Json>{Json{{"copyId", "C1"}, {"status", "In Stock"}, {"title", "Dune"}}};
    };
    desk.service->onPreviewPolicy = [](const Json&) {
        return Json{{"items", Json::array({Json{{"allowed", false}, {"specialApprovalRequired", true},
                                                 {"dueAt", "2027-01-10T10:00:00Z"}}})}};
    };
    std::optional<Json> queued;
    CirculationRecordsNavigation navigation;
    navigation.issueReserved = [&](const Json&, const Json& entry) { queued = entry; };
    CirculationRecordsView view(desk, navigation);
    view.show();
    const Json reservation{{"id", "R1"}, {"memberId", "M1"}, {"copyId", "C1"}, {"transactionType", "reservation"}};

    // The desk's own dialog: Continue waits for a reason that is more than blanks; the reason is
    // kept trimmed.
    bool blankRefused = false;
    testing::answerModalDialog<QDialog>([&](QDialog* dialog) {
        ASSERT_EQ(dialog->objectName(), "desk-special-approval");
        auto* reason = dialog->findChild<QPlainTextEdit*>(QStringLiteral("desk-approval-reason"));
        auto* proceed = dialog->findChild<QPushButton*>(QStringLiteral("desk-approval-continue"));
        ASSERT_NE(reason, nullptr);
        ASSERT_NE(proceed, nullptr);
        reason->setPlainText(QStringLiteral("   "));
        blankRefused = !proceed->isEnabled();
        reason->setPlainText(QStringLiteral("  Course reserve  "));
        proceed->click();
    });
    view.issueReservedItem(reservation);
    ASSERT_TRUE(processEventsUntil([&] { return queued.has_value(); }));
    EXPECT_TRUE(blankRefused);
    EXPECT_EQ((*queued)["specialApprovalReason"], "Course reserve");
    EXPECT_EQ((*queued)["returnDate"], "2027-01-10T10:00:00Z");

    // Cancelled: nothing is queued and nothing is said.
    queued.reset();
    const std::size_t said = desk.feedback.size();
    testing::answerModalDialog<QDialog>([](QDialog* dialog) { dialog->reject(); });
    view.issueReservedItem(reservation);
    ASSERT_TRUE(processEventsUntil([&] { return !view.state().anyBusy(); }));
    testing::processEventsFor(100);
    EXPECT_FALSE(queued.has_value());
    EXPECT_EQ(desk.feedback.size(), said);

    // Without the override key the dialog never opens.
    desk.keys = {"circulation.return"};
    view.issueReservedItem(reservation);
    ASSERT_TRUE(processEventsUntil([&] { return desk.feedback.size() == said + 1; }));
    EXPECT_EQ(desk.lastFeedback(), "This item requires Special Approval from an authorized staff member.");
    EXPECT_FALSE(queued.has_value());
}

TEST_F(CirculationRecordsViewsTest, InAShortWindowThePagerStaysUnderTheLastVisibleRow) {
    std::vector<Json> rows;
    for (int i = 0; i < 25; ++i) rows.push_back(loanRow(i));
    serveRows(rows);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* view = new CirculationRecordsView(desk, {}, &window);
    column->addWidget(view);
    window.resize(1200, 900);
    window.show();
    view->loadRows();
    ASSERT_TRUE(loaded(*view));
    for (const int height : {900, 620, 480}) {
        window.resize(1200, height);
        testing::processEventsFor(50);
        const QWidget* card = view->pager()->parentWidget();
        const QRect table = view->table()->geometry();
        const QRect pager = view->pager()->geometry();
        EXPECT_LE(table.bottom(), pager.top()) << "height " << height;
        EXPECT_LE(pager.bottom(), card->height()) << "height " << height;
        EXPECT_GT(view->table()->height(), 0) << "height " << height;
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
