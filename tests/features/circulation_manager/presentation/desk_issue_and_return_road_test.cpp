#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

#include "features/circulation_manager/local_desk_fixture.h"
#include "features/circulation_manager/presentation/desk_queue_table.h"
#include "features/circulation_manager/presentation/renewal_fine_resolution_dialog.h"
#include "features/circulation_manager/presentation/return_resolution_dialog.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::answerModalDialog;

// The desk's main road over the real local store: a member and three copies are scanned, issued
// in one press, and one copy comes back on the return desk. The store's loans and events must
// match what the screen said.
class IssueAndReturnRoad : public testing::LocalDeskFixture {
protected:
    // Scans the member's card and the three copies and issues them with Enter.
    void issueThree() {
        scan(page->memberBox(), QStringLiteral("CARD-1"));
        ASSERT_TRUE(testing::processEventsUntil([&] { return page->selectedMember().has_value(); }))
            << page->memberBox()->message().toStdString();
        for (const char* code : {"B-001", "B-002", "B-003"}) scan(page->itemBox(), QString::fromLatin1(code));
        ASSERT_TRUE(testing::processEventsUntil([&] { return page->deskQueue().size() == 3 && !page->admitting(); }))
            << page->itemBox()->message().toStdString();
        QTest::keyClick(page->itemBox()->field(), Qt::Key_Return);
        ASSERT_TRUE(testing::processEventsUntil([&] { return page->deskQueue().empty() && !page->busy(); }))
            << page->feedbackMessage().toStdString();
        ASSERT_EQ(openLoans(), 3);
    }

    // Brings up the member's loans in `mode` by scanning `code`, with that loan ticked alone.
    void scanLoan(const std::string& mode, const QString& code) {
        page->changeDeskMode(mode);
        scan(page->itemBox(), code);
        ASSERT_TRUE(testing::processEventsUntil([&] {
            return page->selectedMember().has_value() && !page->admitting() && !page->deskQueue().empty() &&
                   (mode != "renew" || page->renewEligibility().has_value());
        })) << page->itemBox()->message().toStdString();
    }
};

}  // namespace

TEST_F(IssueAndReturnRoad, ThreeCopiesIssuedAndOneReturned) {
    openDesk();
    ASSERT_EQ(page->deskMode(), "issue");
    scan(page->memberBox(), QStringLiteral("CARD-1"));
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->selectedMember().has_value(); }))
        << page->memberBox()->message().toStdString();

    // Three scans in a row, each typed before the previous admission has answered.
    for (const char* code : {"B-001", "B-002", "B-003"}) scan(page->itemBox(), QString::fromLatin1(code));
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->deskQueue().size() == 3 && !page->admitting(); }))
        << page->itemBox()->message().toStdString();
    EXPECT_EQ(page->deskQueue()[0]["copyId"], "c-1");
    EXPECT_EQ(page->deskQueue()[2]["copyId"], "c-3");
    EXPECT_EQ(page->queueTable()->rowCount(), 3);
    ASSERT_TRUE(page->actionButton()->isEnabled());
    EXPECT_EQ(page->actionButton()->text(), "Issue all");

    // Enter in the empty item box runs the desk's action.
    QTest::keyClick(page->itemBox()->field(), Qt::Key_Return);
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->deskQueue().empty() && !page->busy(); }))
        << page->feedbackMessage().toStdString();
    EXPECT_EQ(page->feedbackMessage(), "All selected items have been issued successfully.");
    EXPECT_FALSE(page->feedbackIsError());
    EXPECT_EQ(openLoans(), 3);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_transactions WHERE closed_at IS NULL AND "
                         "member_id = 'm-1' AND transaction_type = 'issue'"),
              3);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_events WHERE event_type = 'issue'"), 3);

    // The return desk: the scanned copy's borrower comes up with that loan ticked.
    page->changeDeskMode("return");
    scan(page->itemBox(), QStringLiteral("B-002"));
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->selectedMember().has_value() && !page->admitting(); }))
        << page->itemBox()->message().toStdString();
    ASSERT_EQ(page->deskQueue().size(), 3u);
    std::set<std::string> ticked;
    for (const Json& row : page->deskQueue()) {
        if (row.value("returnSelected", false)) ticked.insert(row.value("copyId", ""));
    }
    EXPECT_EQ(ticked, std::set<std::string>{"c-2"});
    EXPECT_EQ(page->actionButton()->text(), "Return selected");
    ASSERT_TRUE(page->actionButton()->isEnabled());
    page->actionButton()->click();
    ASSERT_TRUE(testing::processEventsUntil([&] { return !page->busy() && !page->feedbackMessage().isEmpty(); }));
    EXPECT_EQ(page->feedbackMessage(), "Item has been returned successfully.");
    EXPECT_FALSE(page->feedbackIsError());
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->deskQueue().size() == 2; }));

    EXPECT_EQ(openLoans(), 2);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_transactions t JOIN copies c ON c.id = t.copy_id "
                         "WHERE t.closed_at IS NULL AND c.id = 'c-2'"),
              0);
    // One return event, for the loan of the copy the screen returned.
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_events WHERE event_type LIKE 'return%'"), 1);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_events e JOIN circulation_transactions t ON "
                         "t.id = e.root_transaction_id WHERE e.event_type LIKE 'return%' AND t.copy_id = 'c-2'"),
              1);
    for (const Json& row : page->deskQueue()) EXPECT_NE(row.value("copyId", ""), "c-2");

    // The renewal desk: the scanned copy's loan comes up ticked among the member's two loans.
    const std::string dueBefore = textWhere("SELECT due_at FROM circulation_transactions WHERE copy_id = 'c-1' AND "
                                            "closed_at IS NULL");
    page->changeDeskMode("renew");
    scan(page->itemBox(), QStringLiteral("B-001"));
    ASSERT_TRUE(testing::processEventsUntil([&] {
        return page->renewEligibility().has_value() && page->deskQueue().size() == 2 && !page->admitting();
    })) << page->itemBox()->message().toStdString();
    ticked.clear();
    for (const Json& row : page->deskQueue()) {
        if (row.value("returnSelected", false)) ticked.insert(row.value("copyId", ""));
    }
    EXPECT_EQ(ticked, std::set<std::string>{"c-1"});
    ASSERT_TRUE(page->actionButton()->isEnabled());
    EXPECT_EQ(page->actionButton()->text(), "Renew selected");
    page->actionButton()->click();
    ASSERT_TRUE(testing::processEventsUntil(
        [&] { return !page->busy() && page->feedbackMessage() == "Item has been renewed successfully."; }))
        << page->feedbackMessage().toStdString();
    EXPECT_EQ(openLoans(), 2);
    const std::string dueAfter = textWhere("SELECT due_at FROM circulation_transactions WHERE copy_id = 'c-1' AND "
                                           "closed_at IS NULL");
    EXPECT_GT(dueAfter, dueBefore);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_events e JOIN circulation_transactions t ON "
                         "t.id = e.transaction_id WHERE e.event_type LIKE 'renew%' AND t.copy_id = 'c-1'"),
              1);
}

// The money road: a copy comes back damaged with a repair cost paid at the desk, and an overdue
// loan is renewed with its fine collected. Both payments reach the ledger, for the right loans.
TEST_F(IssueAndReturnRoad, ScanningTheMemberOnTheCardAgainLeavesTheBoxReadyForTheItem) {
    openDesk();
    page->activateWindow();
    scan(page->memberBox(), QStringLiteral("CARD-1"));
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->selectedMember().has_value(); }));
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->itemBox()->field()->hasFocus(); }));

    // The same card again: the card stays, the code leaves the member box and the item box takes
    // the next scan.
    scan(page->memberBox(), QStringLiteral("CARD-1"));
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->itemBox()->field()->hasFocus(); }));
    EXPECT_EQ(page->memberBox()->field()->text(), QString());
    scan(page->itemBox(), QStringLiteral("B-001"));
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->deskQueue().size() == 1 && !page->admitting(); }))
        << page->itemBox()->message().toStdString();
    EXPECT_EQ(page->memberBox()->field()->text(), QString());
    EXPECT_EQ((*page->selectedMember())["memberId"], "m-1");

    // After a return the scan box is the item box again.
    QTest::keyClick(page->itemBox()->field(), Qt::Key_Return);
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->deskQueue().empty() && !page->busy(); }));
    page->changeDeskMode("return");
    scan(page->itemBox(), QStringLiteral("B-001"));
    ASSERT_TRUE(testing::processEventsUntil([&] { return !page->deskQueue().empty() && !page->admitting(); }));
    page->memberBox()->field()->setFocus();
    QTest::keyClick(page->itemBox()->field(), Qt::Key_Return);
    ASSERT_TRUE(testing::processEventsUntil([&] { return openLoans() == 0 && !page->busy(); }))
        << page->feedbackMessage().toStdString();
    EXPECT_TRUE(testing::processEventsUntil([&] { return page->itemBox()->field()->hasFocus(); }));
}

TEST_F(IssueAndReturnRoad, ADamagedReturnWithARepairCostAndARenewalFineReachTheLedger) {
    addPlan("fines", Json{{"fine_applicable", true}, {"late_fine_per_day", 5}, {"maximum_fine_limit", 500}});
    exec("UPDATE members SET membership_plan_id = 'fines' WHERE id = 'm-1'");
    openDesk();
    issueThree();
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM account_transactions"), 0);

    // Return B-002 as damaged; the settlement dialog takes a repair cost of 120.50 in cash.
    scanLoan("return", QStringLiteral("B-002"));
    int row = -1;
    for (std::size_t i = 0; i < page->deskQueue().size(); ++i) {
        if (page->deskQueue()[i].value("copyId", "") == "c-2") row = static_cast<int>(i);
    }
    ASSERT_GE(row, 0);
    auto* disposition = qobject_cast<QComboBox*>(page->queueTable()->cellWidget(row, page->queueTable()->dispositionColumn()));
    ASSERT_NE(disposition, nullptr);
    disposition->setCurrentIndex(disposition->findData(QStringLiteral("damaged")));
    ASSERT_EQ(page->deskQueue()[static_cast<std::size_t>(row)]["returnCondition"], "damaged");
    bool settled = false;
    answerModalDialog<ReturnResolutionDialog>(
        [](ReturnResolutionDialog* dialog) {
            dialog->selectAction(ReturnResolutionAction::collectRepairCost);
            dialog->amountField()->setText(QStringLiteral("120.50"));
            dialog->selectPaymentMethod("cash");
            dialog->submit();
        },
        &settled);
    page->actionButton()->click();
    ASSERT_TRUE(testing::processEventsUntil([&] { return !page->busy() && !page->feedbackMessage().isEmpty(); }, 10000));
    EXPECT_TRUE(settled);
    EXPECT_FALSE(page->feedbackIsError()) << page->feedbackMessage().toStdString();
    ASSERT_TRUE(testing::processEventsUntil([&] { return openLoans() == 2; }));
    const std::string damagedLoan = textWhere("SELECT id FROM circulation_transactions WHERE copy_id = 'c-2'");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM account_transactions WHERE amount_minor = 12050 AND transaction_type = "
                         "'circulation_return_collect_repair_cost' AND direction = 'income' AND reference = '" +
                         damagedLoan + "'"),
              1)
        << "ledger: " << dumpRows("account_transactions");

    // B-001 is ten days overdue: the renewal asks for the fine first and collects it in cash.
    exec("UPDATE circulation_transactions SET due_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-10 days') "
         "WHERE copy_id = 'c-1' AND closed_at IS NULL");
    scanLoan("renew", QStringLiteral("B-001"));
    bool fineAsked = false;
    answerModalDialog<RenewalFineResolutionDialog>(
        [](RenewalFineResolutionDialog* dialog) {
            dialog->selectAction("collect_fine");
            dialog->selectPaymentMethod("cash");
            dialog->submit();
        },
        &fineAsked);
    ASSERT_TRUE(page->actionButton()->isEnabled()) << page->itemBox()->message().toStdString();
    const std::string dueBefore = textWhere("SELECT due_at FROM circulation_transactions WHERE copy_id = 'c-1' AND "
                                            "closed_at IS NULL");
    page->actionButton()->click();
    ASSERT_TRUE(testing::processEventsUntil(
        [&] { return !page->busy() && page->feedbackMessage() == "Item has been renewed successfully."; }, 10000))
        << page->feedbackMessage().toStdString();
    EXPECT_TRUE(fineAsked);
    EXPECT_GT(textWhere("SELECT due_at FROM circulation_transactions WHERE copy_id = 'c-1' AND closed_at IS NULL"),
              dueBefore);
    const std::string renewedLoan = textWhere("SELECT id FROM circulation_transactions WHERE copy_id = 'c-1'");
    // Ten days at 5.00 a day.
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM account_transactions WHERE amount_minor = 5000 AND transaction_type = "
                         "'circulation_renewal_collect_fine' AND direction = 'income' AND reference = '" +
                         renewedLoan + "'"),
              1)
        << "ledger: " << dumpRows("account_transactions");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
