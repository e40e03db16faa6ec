#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/models/notification_models.h"
#include "features/circulation_manager/domain/circulation_record_actions.h"
#include "features/circulation_manager/local_desk_fixture.h"
#include "features/circulation_manager/presentation/borrowing_rules_view.h"
#include "features/circulation_manager/presentation/circulation_records_view.h"
#include "features/circulation_manager/presentation/lost_item_resolution_dialog.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using circulation_records::RecordAction;
using testing::answerModalDialog;
using testing::processEventsUntil;

// The records views of the page over the local services and a real store: what a librarian does
// beyond the desk reaches the store, and the desk follows it.
class CirculationRecordsLocalTest : public testing::LocalDeskFixture {
protected:
    // The loan of copy `copyId` as the shown records view lists it.
    std::optional<Json> listedLoan(const std::string& copyId) {
        for (const Json& row : page->recordsView()->state().rows()) {
            if (row.value("copyId", "") == copyId) return row;
        }
        return std::nullopt;
    }

    void showRecords(const std::string& view) {
        page->showView(view);
        ASSERT_TRUE(processEventsUntil([&] {
            return !page->recordsView()->state().anyBusy() && !page->recordsView()->state().rows().empty();
        }));
    }

    std::string loanOf(const std::string& copyId) {
        return textWhere("SELECT id FROM circulation_transactions WHERE copy_id = '" + copyId + "'");
    }
};

}  // namespace

TEST_F(CirculationRecordsLocalTest, AnOverdueLoanGetsAQueuedReminder) {
    exec("UPDATE members SET email = 'm1@example.org' WHERE id = 'm-1'");
    store().notifications().saveNotificationRulesData(
        kTenant, {NotificationRulePayload{"overdue_reminder", "email", true, std::string(kTenant) + ":overdue_reminder:email"}},
        std::nullopt);
    issue("c-1", "m-1");
    exec("UPDATE circulation_transactions SET due_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-3 days') "
         "WHERE copy_id = 'c-1'");
    openDesk();
    showRecords("active_loans");
    const auto loan = listedLoan("c-1");
    ASSERT_TRUE(loan.has_value());
    const auto actions = page->recordsView()->rowActions(*loan);
    ASSERT_NE(std::find(actions.begin(), actions.end(), RecordAction::sendNotification), actions.end());

    int asked = 0;
    page->recordsView()->askReminderChannels = [&](bool single, int count) {
        ++asked;
        EXPECT_TRUE(single);
        EXPECT_EQ(count, 1);
        return CirculationRecordsView::ReminderChoice{{"email"}, false};
    };
    page->recordsView()->runRowAction(RecordAction::sendNotification, *loan);
    ASSERT_TRUE(processEventsUntil([&] { return !page->feedbackMessage().isEmpty() && !page->busy(); }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(page->feedbackMessage(), "Notification queued for 1 member through 1 enabled channel.");
    EXPECT_FALSE(page->feedbackIsError());
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM local_notification_deliveries WHERE channel = 'email' AND "
                         "status = 'queued'"),
              1)
        << dumpRows("local_notification_deliveries");
}

TEST_F(CirculationRecordsLocalTest, ALostLoanIsSettledAndAFoundOneIsCheckedInFromTheLoansView) {
    issue("c-1", "m-1");
    issue("c-2", "m-1");
    circulation().markCollectionLoanLost(kTenant, loanOf("c-1"), Json::object());
    circulation().markCollectionLoanLost(kTenant, loanOf("c-2"), Json::object());
    openDesk();
    showRecords("active_loans");

    // c-1: the replacement cost of 250.00 is collected in cash.
    auto lost = listedLoan("c-1");
    ASSERT_TRUE(lost.has_value());
    bool settling = false;
    answerModalDialog<LostItemResolutionDialog>(
        [](LostItemResolutionDialog* dialog) {
            dialog->replacementField()->setText(QStringLiteral("250"));
            dialog->fineField()->setText(QStringLiteral("0"));
            dialog->selectPaymentMethod("cash");
            dialog->submit();
        },
        &settling);
    page->recordsView()->runRowAction(RecordAction::collectCost, *lost);
    ASSERT_TRUE(processEventsUntil([&] { return !page->feedbackMessage().isEmpty() && !page->busy(); }, 10000));
    EXPECT_TRUE(settling);
    EXPECT_EQ(page->feedbackMessage(), "Lost item resolved and retained in history.");
    EXPECT_EQ(textWhere("SELECT status FROM circulation_transactions WHERE copy_id = 'c-1'"), "lost_resolved");
    EXPECT_EQ(countWhere("SELECT total_minor FROM account_invoices WHERE source_type = 'lost_item_collection'"), 25000)
        << dumpRows("account_invoices");
    // A settled loss is closed: its copy stays lost and is no longer offered for a found check-in.
    EXPECT_EQ(textWhere("SELECT status FROM copies WHERE id = 'c-1'"), "lost");

    // c-2 turns up: checked in as found, the copy is back on the shelf.
    ASSERT_TRUE(processEventsUntil([&] { return !page->recordsView()->state().anyBusy() && listedLoan("c-2"); }));
    const auto found = listedLoan("c-2");
    const auto actions = page->recordsView()->rowActions(*found);
    ASSERT_NE(std::find(actions.begin(), actions.end(), RecordAction::checkInFound), actions.end());
    EXPECT_FALSE(listedLoan("c-1").has_value());
    bool confirmed = false;
    answerModalDialog<QMessageBox>(
        [](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons()) {
                if (box->buttonRole(button) == QMessageBox::AcceptRole) button->click();
            }
        },
        &confirmed);
    page->recordsView()->runRowAction(RecordAction::checkInFound, *found);
    ASSERT_TRUE(processEventsUntil(
        [&] { return page->feedbackMessage() == "Found item checked in. The loss history remains available for audit."; }))
        << page->feedbackMessage().toStdString();
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(textWhere("SELECT status FROM copies WHERE id = 'c-2'"), "available");
    EXPECT_EQ(textWhere("SELECT status FROM circulation_transactions WHERE copy_id = 'c-2'"), "returned");
    ASSERT_TRUE(processEventsUntil([&] { return !page->recordsView()->state().anyBusy(); }));
    EXPECT_FALSE(listedLoan("c-2").has_value());
}

TEST_F(CirculationRecordsLocalTest, ALibraryExceptionChangesWhatTheDeskAllows) {
    // A second copy of the first title.
    CopySeed second;
    second.barcode = "B-011";
    second.accession = "ACC-11";
    addCopy("c-11", "h-1", kLibrary, second);
    openDesk();
    scan(page->memberBox(), QStringLiteral("CARD-1"));
    ASSERT_TRUE(processEventsUntil([&] { return page->selectedMember().has_value(); }));

    // By default one active copy of a title at a time: the second copy is refused.
    const auto scanBoth = [&] {
        for (const char* code : {"B-001", "B-011"}) scan(page->itemBox(), QString::fromLatin1(code));
        EXPECT_TRUE(processEventsUntil([&] { return !page->deskQueue().empty() && !page->admitting(); }));
        // The second scan may still be admitted after the first one's answer; on a busy machine
        // that takes longer than a fixed pause.
        testing::processEventsFor(200);
        EXPECT_TRUE(processEventsUntil([&] { return !page->admitting(); }));
    };
    scanBoth();
    ASSERT_EQ(page->deskQueue().size(), 1u);
    EXPECT_EQ(page->deskQueue()[0]["copyId"], "c-1");
    EXPECT_EQ(page->itemBox()->message(), "Another copy of this title is already queued.");
    page->clearDeskQueue();
    ASSERT_TRUE(page->deskQueue().empty());

    // The library's exception: two active copies of a title.
    page->showView("borrowing_rules");
    testing::processEventsFor(300);
    ASSERT_TRUE(page->rulesView()->policyButton()->isEnabled());
    bool edited = false;
    answerModalDialog<CirculationPolicyDialog>(
        [](CirculationPolicyDialog* dialog) {
            dialog->chooseScope("library");
            dialog->limitField()->setText(QStringLiteral("2"));
            dialog->saveButton()->click();
        },
        &edited);
    page->rulesView()->editPolicySettings();
    ASSERT_TRUE(edited);
    ASSERT_TRUE(processEventsUntil([&] { return page->feedbackMessage() == "Policy saved."; }))
        << page->feedbackMessage().toStdString();

    page->showView("desk");
    scanBoth();
    ASSERT_EQ(page->deskQueue().size(), 2u) << page->itemBox()->message().toStdString();
    EXPECT_EQ(page->deskQueue()[1]["copyId"], "c-11");
    EXPECT_TRUE(page->itemBox()->message().isEmpty());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
