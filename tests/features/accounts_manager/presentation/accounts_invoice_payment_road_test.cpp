#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTest>
#include <QThreadPool>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/printing/recording_document_printer.h"
#include "core/services/backend/unavailable_dashboard_calendar_notification_services.h"
#include "core/services/implementations/sqlite/sqlite_accounts_service.h"
#include "core/utils/background_executor.h"
#include "core/widgets/snack_bar.h"
#include "features/accounts_manager/presentation/accounts_manager_page.h"
#include "features/accounts_manager/presentation/accounts_manager_page_widgets.h"
#include "support/app_config_fakes.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;

// The desk's main road over the real local store: an invoice is raised, paid in two parts, the
// second payment is reversed from the detail dialog and its reversal document printed; the desk
// then shows what the store's posted rows add up to.
class AccountsInvoicePaymentRoad : public testing::MemberStoreTest {
protected:
    void TearDown() override {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    AccountsDeskContext context() {
        AccountsDeskContext context;
        context.accounts = service;
        context.organizationId = kOrg;
        context.libraryId = std::string("lib-1");
        context.actorId = "admin-uuid";
        context.organizationCurrency = "USD";
        context.hasPermission = [](std::string_view) { return true; };
        context.today = [] { return CalendarDate{2026, 1, 1}; };
        context.documents.accounts = service;
        context.documents.organizationId = kOrg;
        context.documents.actorId = "admin-uuid";
        context.documents.datePattern = "d/m/Y";
        context.documents.printer = &printer;
        return context;
    }

    void openPage(const std::string& section) {
        page.reset();
        AccountsManagerPageOptions options;
        options.context = [this] { return context(); };
        options.printer = std::make_shared<testing::RecordingDocumentPrinter>();
        page = std::make_unique<AccountsManagerPage>(*config, section, std::move(options));
        page->resize(1400, 900);
        page->show();
        ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading() && !page->isRefreshing(); }));
    }

    template <typename Dialog>
    Dialog* dialogOfPage() {
        Dialog* dialog = nullptr;
        processEventsUntil([&] { return (dialog = qobject_cast<Dialog*>(page->openDialog())) != nullptr; });
        return dialog;
    }

    // Runs the row's menu entry with that label.
    void runMenu(int row, const QString& label) {
        for (const auto& item : page->rowMenu(row)) {
            if (item && item->label == label) {
                ASSERT_TRUE(item->enabled) << label.toStdString();
                item->onSelected();
                return;
            }
        }
        FAIL() << "no menu entry " << label.toStdString();
    }

    // Waits for the dialog to close accepted and the page's quiet reload to end.
    void waitForSavedReload(QDialog* dialog) {
        QPointer<QDialog> watched(dialog);
        ASSERT_TRUE(processEventsUntil([&] { return !watched || !watched->isVisible(); }));
        ASSERT_TRUE(processEventsUntil([&] { return !page->isRefreshing() && page->openDialog() == nullptr; }));
        const SnackBar* bar = SnackBar::current(page.get());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->text(), "Account record saved.");
    }

    void pay(const QString& amount) {
        runMenu(0, "Record payment");
        auto* payment = dialogOfPage<AccountPaymentDialog>();
        ASSERT_NE(payment, nullptr);
        payment->amountField()->selectAll();
        QTest::keyClicks(payment->amountField(), amount);
        payment->saveButton()->click();
        QPointer<QDialog> watched(payment);
        ASSERT_TRUE(processEventsUntil([&] { return !watched || !watched->isVisible(); }));
        // The receipt of the payment is offered at once, in the invoice's details.
        auto* offered = dialogOfPage<AccountDetailDialog>();
        ASSERT_NE(offered, nullptr);
        const std::string slip = textOf(
            "SELECT id FROM account_documents WHERE document_type = 'payment_slip' ORDER BY generated_at DESC, rowid "
            "DESC LIMIT 1");
        EXPECT_NE(offered->printButton(QString::fromStdString(slip)), nullptr);
        offered->reject();
        ASSERT_TRUE(processEventsUntil([&] { return !page->isRefreshing() && page->openDialog() == nullptr; }));
    }

    std::shared_ptr<ManualBackgroundExecutor> executor = std::make_shared<ManualBackgroundExecutor>();
    std::shared_ptr<SqliteAccountsService> service = std::make_shared<SqliteAccountsService>(
        store(), std::make_shared<UnavailableNotificationManagementService>(), executor);
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config = [this] {
        auto made = std::make_unique<AppConfig>(fakes.dependencies());
        made->initialize();
        return made;
    }();
    testing::RecordingDocumentPrinter printer;
    std::unique_ptr<AccountsManagerPage> page;
};

}  // namespace

TEST_F(AccountsInvoicePaymentRoad, RaisePayTwiceReverseAndPrintTheReversal) {
    openPage("invoice");
    ASSERT_NE(page->pageHeader()->createButton(), nullptr);
    page->pageHeader()->createButton()->click();
    auto* record = dialogOfPage<AccountRecordDialog>();
    ASSERT_NE(record, nullptr);
    QTest::keyClicks(record->partyField(), "Ada Lovelace");
    QTest::keyClicks(record->descriptionField(), "Replacement of a lost book");
    QTest::keyClicks(record->categoryField(), "Lost items");
    QTest::keyClicks(record->amountField(), "100.00");
    record->saveButton()->click();
    waitForSavedReload(record);
    ASSERT_EQ(page->rows().size(), 1u);
    EXPECT_EQ(page->rows()[0]["total_minor"], 10000);

    pay(QStringLiteral("40.00"));
    EXPECT_EQ(page->rows()[0]["status"], "partially_paid");
    // The second payment is proposed as the open balance.
    runMenu(0, "Record payment");
    auto* proposal = dialogOfPage<AccountPaymentDialog>();
    ASSERT_NE(proposal, nullptr);
    EXPECT_EQ(proposal->amountField()->text(), "60.00");
    proposal->reject();
    ASSERT_TRUE(processEventsUntil([&] { return page->openDialog() == nullptr; }));
    pay(QStringLiteral("60.00"));
    EXPECT_EQ(page->rows()[0]["status"], "paid");
    EXPECT_NE(page->findChild<AccountStatusBadge*>("account-status-paid"), nullptr);

    // The 60.00 payment is reversed from the detail dialog.
    const std::string second =
        textOf("SELECT id FROM account_payments WHERE amount_minor = 6000 AND status = 'recorded'");
    runMenu(0, "View details");
    auto* detail = dialogOfPage<AccountDetailDialog>();
    ASSERT_NE(detail, nullptr);
    ASSERT_NE(detail->reverseButton(QString::fromStdString(second)), nullptr);
    detail->reverseButton(QString::fromStdString(second))->click();
    AccountReasonDialog* reverse = detail->reverseDialog();
    ASSERT_NE(reverse, nullptr);
    QTest::keyClicks(reverse->reasonField(), "Cheque bounced");
    reverse->confirmButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return page->openDialog() == nullptr && !page->isRefreshing(); }));
    EXPECT_EQ(page->rows()[0]["status"], "partially_paid");
    EXPECT_EQ(page->rows()[0]["balance_minor"], 6000);
    EXPECT_EQ(page->model()->item(0, 5)->text(), "$60.00");

    // Its reversal document prints to the printer from the record's documents.
    runMenu(0, "View details");
    detail = dialogOfPage<AccountDetailDialog>();
    ASSERT_NE(detail, nullptr);
    const std::string reversal = textOf(
        "SELECT id FROM account_documents WHERE document_type IN ('credit_note', 'reversal_receipt')");
    QPushButton* print = detail->printButton(QString::fromStdString(reversal));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(detail->reverseButton(QString::fromStdString(second)), nullptr);
    print->click();
    ASSERT_TRUE(processEventsUntil([&] { return detail->busyDocumentId().isEmpty(); }));
    ASSERT_TRUE(testing::processEventsUntil([&] { return printer.dialogJobs.size() == 1u; }));
    EXPECT_TRUE(printer.dialogJobs[0].pdf.startsWith("%PDF"));
    detail->reject();
    ASSERT_TRUE(processEventsUntil([&] { return page->openDialog() == nullptr; }));

    // The desk: both payments and the reversal, and figures that are sums over the posted rows.
    openPage("desk");
    std::multiset<std::string> kinds;
    for (const Json& row : page->rows()) kinds.insert(row.value("transaction_type", "") + "/" + row.value("direction", ""));
    EXPECT_EQ(kinds.count("payment_reversal/expense"), 1u);
    long long paymentRows = 0;
    for (const Json& row : page->rows()) paymentRows += row.value("direction", "") == "income" ? 1 : 0;
    EXPECT_EQ(paymentRows, 2);
    const long long income =
        countOf("SELECT COALESCE(SUM(amount_minor), 0) FROM account_transactions WHERE status = 'posted' AND "
                "direction = 'income'");
    const long long expense =
        countOf("SELECT COALESCE(SUM(amount_minor), 0) FROM account_transactions WHERE status = 'posted' AND "
                "direction = 'expense'");
    const long long due = countOf(
        "SELECT COALESCE(SUM(balance_minor), 0) FROM account_invoices WHERE status NOT IN ('paid', 'cancelled')");
    EXPECT_EQ(income - expense, 4000);
    EXPECT_EQ(due, 6000);
    EXPECT_EQ(page->summaryView()->metricText(2), "$40.00");
    EXPECT_EQ(page->summaryView()->metricText(3), "$60.00");
    EXPECT_EQ(page->summaryView()->metricText(0), "$100.00");
    EXPECT_EQ(page->summaryView()->metricText(1), "$60.00");
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM account_payments WHERE status = 'reversed' AND amount_minor = 6000"), 1);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
