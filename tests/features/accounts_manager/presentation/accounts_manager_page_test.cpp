#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>

#include "core/widgets/data_pagination.h"
#include "core/widgets/sticky_data_table_viewport.h"
#include "core/widgets/ui_timer.h"
#include "features/accounts_manager/accounts_desk_fixture.h"
#include "features/accounts_manager/presentation/accounts_manager_page_widgets.h"
#include "support/screen_samples.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;

class AccountsManagerPageTest : public testing::AccountsDeskFixture {
protected:
    // The shown entries of a row's menu as "label:enabled".
    std::vector<std::string> menuOf(int row) const {
        std::vector<std::string> entries;
        for (const auto& item : page->rowMenu(row)) {
            if (item) entries.push_back(item->label.toStdString() + (item->enabled ? ":on" : ":off"));
        }
        return entries;
    }

    void answerRecords(std::vector<Json> rows, long long total) {
        std::lock_guard lock(accounts->mutex);
        accounts->recordsAnswer = Json{{"items", rows}, {"total", total}};
    }
};

}  // namespace

TEST_F(AccountsManagerPageTest, InvoiceRowMenusFollowStatusPaidAmountAndKeys) {
    held = {"accounts.payment.record", "accounts.invoice.update", "accounts.invoice.cancel"};
    answerRecords({Json{{"id", 1}, {"status", "unpaid"}, {"paid_minor", 500}},
                   Json{{"id", 2}, {"status", "draft"}, {"paid_minor", 0}},
                   Json{{"id", 3}, {"status", "unpaid"}, {"paid_minor", "0"}},
                   Json{{"id", 4}, {"status", "partially_paid"}, {"paid_minor", 200}},
                   Json{{"id", 5}, {"status", "paid"}},
                   Json{{"id", 6}, {"status", "cancelled"}}},
                  6);
    openPage("invoice");
    using Menu = std::vector<std::string>;
    EXPECT_EQ(menuOf(0), (Menu{"View details:on", "Record payment:on", "Edit invoice:off", "Cancel record:on"}));
    EXPECT_EQ(menuOf(1), (Menu{"View details:on", "Record payment:on", "Edit invoice:on", "Cancel record:on"}));
    EXPECT_EQ(menuOf(2), menuOf(1));
    EXPECT_EQ(menuOf(3), (Menu{"View details:on", "Record payment:on", "Edit invoice:off", "Cancel record:on"}));
    EXPECT_EQ(menuOf(4), (Menu{"View details:on", "Record payment:off", "Edit invoice:off", "Cancel record:on"}));
    EXPECT_EQ(menuOf(5), (Menu{"View details:on", "Record payment:off", "Edit invoice:off", "Cancel record:off"}));
    const auto cancel = page->rowMenu(0).back();
    ASSERT_TRUE(cancel.has_value());
    EXPECT_TRUE(cancel->destructive);

    // Without the keys only "View details" remains; the table shows every row with its menu.
    held.clear();
    EXPECT_EQ(menuOf(0), (Menu{"View details:on"}));
    EXPECT_EQ(page->model()->rowCount(), 6);
    ASSERT_NE(page->pageHeader()->countPill(), nullptr);
    EXPECT_EQ(page->pageHeader()->countPill()->text(), "6");
    EXPECT_EQ(page->pageHeader()->createButton(), nullptr);
}

TEST_F(AccountsManagerPageTest, SectionsListTheirColumnsAndMoneyInTheRowOrPageCurrency) {
    held = {"accounts.donation.create", "collections.create"};
    answerRecords({Json{{"id", "d1"}, {"transaction_date", "2026-05-01"}, {"donation_kind", "item"},
                        {"item_type", "book"}, {"quantity", 3}, {"status", "recorded"}, {"amount_minor", 0}},
                   Json{{"id", "d2"}, {"donation_kind", "monetary"}, {"method", "bank_transfer"},
                        {"amount_minor", 123456}, {"currency_code", "EUR"}, {"status", "cancelled"}}},
                  2);
    openPage("donation");
    QStandardItemModel* model = page->model();
    ASSERT_EQ(model->columnCount(), 10);
    EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString(), "Category");
    EXPECT_EQ(model->headerData(5, Qt::Horizontal).toString(), "Payment method");
    EXPECT_EQ(model->item(0, 5)->text(), "book × 3");
    EXPECT_EQ(model->item(1, 5)->text(), "Bank transfer");
    EXPECT_EQ(model->item(0, 7)->text(), "$0.00");
    EXPECT_EQ(model->item(1, 7)->text(), "€1,234.56");
    EXPECT_EQ(model->item(1, 1)->text(), "—");
    EXPECT_NE(page->findChild<AccountStatusBadge*>("account-status-recorded"), nullptr);
    EXPECT_EQ(page->pageHeader()->createButton()->text().trimmed(), "+  Record donation");

    // An item donation offers "Add to catalogue" and hands the row to the collections page.
    const auto menu = page->rowMenu(0);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[1]->label, "Add to catalogue");
    menu[1]->onSelected();
    ASSERT_EQ(cataloguedDonations.size(), 1u);
    EXPECT_EQ(cataloguedDonations[0]["item_type"], "book");
    EXPECT_EQ(cataloguedDonations[0]["quantity"], 3);
    EXPECT_EQ(page->rowMenu(1).size(), 1u);
}

TEST_F(AccountsManagerPageTest, FiltersReloadFromTheFirstPageAndTypingLoadsOnce) {
    ManualUiTimeSource time;
    answerRecords({Json{{"id", 1}, {"status", "paid"}}}, 120);
    openPage("invoice");
    auto last = [&] { return accounts->callsOf("getRecords").back().arguments; };
    EXPECT_EQ(last()["limit"], 50);
    EXPECT_EQ(last()["library"], "lib-1");
    EXPECT_EQ(page->pagination()->state().lastPage, 3);

    page->goToPage(2);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(last()["offset"], 100);

    const std::size_t before = accounts->callsOf("getRecords").size();
    QTest::keyClicks(page->searchField(), "fine");
    time.advance(349);
    EXPECT_EQ(accounts->callsOf("getRecords").size(), before);
    time.advance(1);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(accounts->callsOf("getRecords").size(), before + 1);
    EXPECT_EQ(last()["search"], "fine");
    EXPECT_EQ(last()["offset"], 0);

    pickedDate = CalendarDate{2026, 4, 1};
    page->pickDate(true);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    pickedDate = CalendarDate{2026, 4, 9};
    page->pickDate(false);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(last()["from"], "2026-04-09");
    EXPECT_EQ(last()["to"], "2026-04-09");
    EXPECT_EQ(page->toButton()->text(), "To: 2026-04-09");
    // Closing the picker without a choice changes nothing.
    const std::size_t picked = accounts->callsOf("getRecords").size();
    pickedDate.reset();
    page->pickDate(false);
    EXPECT_EQ(accounts->callsOf("getRecords").size(), picked);

    page->chooseStatus("partially_paid");
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(last()["status"], "partially_paid");
    EXPECT_FALSE(page->clearFiltersButton()->isHidden());
    page->clearFiltersButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_TRUE(last()["status"].is_null());
    EXPECT_TRUE(last()["from"].is_null());
    EXPECT_EQ(last()["search"], "fine");
    EXPECT_TRUE(page->clearFiltersButton()->isHidden());

    page->changePageSize(25);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(last()["limit"], 25);
    EXPECT_EQ(page->pagination()->state().lastPage, 5);
}

TEST_F(AccountsManagerPageTest, AFailedLoadKeepsTheRowsAndAnEmptyListSaysSo) {
    openPage("expense");
    EXPECT_EQ(page->emptyLabel()->text(), "No account records found.");
    EXPECT_TRUE(page->emptyLabel()->isVisible());
    EXPECT_EQ(page->pagination()->state().lastPage, 1);

    answerRecords({Json{{"id", 1}, {"status", "recorded"}}}, 1);
    page->load(true);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isRefreshing(); }));
    ASSERT_EQ(page->rows().size(), 1u);
    {
        std::lock_guard lock(accounts->mutex);
        accounts->failing = {"getRecords"};
    }
    page->load();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(page->rows().size(), 1u);
    EXPECT_EQ(page->total(), 1);
    EXPECT_EQ(message(), "Unable to load account data.");
    EXPECT_TRUE(page->table()->isVisible());
}

TEST_F(AccountsManagerPageTest, TheDeskJoinsSummaryAndTransactionsAndViewsWithoutAReadOrReload) {
    held = {"accounts.categories.manage"};
    {
        std::lock_guard lock(accounts->mutex);
        accounts->summaryAnswer = Json{{"totalIncomeMinor", 10000},
                                       {"totalExpenseMinor", 2500},
                                       {"netBalanceMinor", 7500},
                                       {"currencyCode", "INR"},
                                       {"incomeBreakdown", Json::array({Json{{"label", "Fines"}, {"amount_minor", 10000}}})}};
        accounts->transactionsAnswer =
            Json{{"items", Json::array({Json{{"id", "t1"}, {"direction", "income"}, {"amount_minor", 10000}}})},
                 {"total", 1}};
    }
    openPage("desk");
    // The figures are in the organization currency, whatever the summary said.
    EXPECT_EQ(page->summary()["currencyCode"], "USD");
    EXPECT_EQ(page->summaryView()->metricText(0), "$100.00");
    EXPECT_EQ(page->summaryView()->metricText(3), "$0.00");
    EXPECT_TRUE(page->summaryView()->showsBreakdowns());
    // "Document settings" needs the key the store saves the settings with, too.
    EXPECT_EQ(page->pageHeader()->settingsButton(), nullptr);
    EXPECT_EQ(page->rowMenu(0).size(), 1u);
    EXPECT_NE(page->findChild<AccountStatusBadge*>("account-status-income"), nullptr);

    const std::size_t reads = accounts->calls.size();
    page->view(page->rows()[0]);
    auto* dialog = openedDialog<TransactionDetailDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    testing::processEventsFor(30);
    EXPECT_EQ(accounts->calls.size(), reads);
}

TEST_F(AccountsManagerPageTest, EditingATwoLineInvoiceWithADiscountChangesOnlyItsNote) {
    held = {"accounts.invoice.update"};
    answerRecords({Json{{"id", "inv-1"}, {"status", "unpaid"}, {"paid_minor", 0}, {"total_minor", 1700}}}, 1);
    {
        std::lock_guard lock(accounts->mutex);
        accounts->recordAnswer = Json{
            {"item",
             {{"id", "inv-1"}, {"party_name", "Ada"}, {"description", "Fines and card"}, {"total_minor", 1700},
              {"discount_minor", 300}, {"charge_minor", 0}, {"invoice_date", "2026-04-02"}, {"currency_code", "USD"},
              {"member_id", "m-1"}, {"version", 3}}},
            {"items", Json::array({Json{{"category_name_snapshot", "Fines"}, {"description", "Late"}, {"quantity", 2},
                                        {"unit_amount_minor", 500}},
                                   Json{{"category_name_snapshot", "Cards"}, {"description", "Card"}, {"quantity", 1},
                                        {"unit_amount_minor", 1000}}})}};
    }
    openPage("invoice");
    page->edit(page->rows()[0]);
    auto* dialog = openedDialog<AccountRecordDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Edit invoice");
    EXPECT_EQ(dialog->amountField()->text(), "17.00");
    EXPECT_EQ(dialog->categoryField()->text(), "Fines");
    EXPECT_TRUE(dialog->amountField()->isReadOnly());
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    QTest::keyClicks(dialog->notesField(), "Member will pay on Friday");
    ASSERT_TRUE(dialog->saveButton()->isEnabled());
    dialog->saveButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !accounts->callsOf("updateInvoice").empty(); }));
    ASSERT_TRUE(processEventsUntil([&] { return message() == "Account record saved."; }));
    const Json sent = accounts->callsOf("updateInvoice")[0].arguments;
    EXPECT_EQ(sent["id"], "inv-1");
    const Json& payload = sent["payload"];
    EXPECT_EQ(payload["notes"], "Member will pay on Friday");
    EXPECT_EQ(payload["party_name"], "Ada");
    EXPECT_EQ(payload["discount_minor"], 300);
    EXPECT_EQ(payload["charge_minor"], 0);
    EXPECT_EQ(payload["version"], 3);
    EXPECT_EQ(payload["member_id"], "m-1");
    EXPECT_EQ(payload["invoice_date"], "2026-04-02");
    ASSERT_EQ(payload["items"].size(), 2u);
    EXPECT_EQ(payload["items"][0]["quantity"], 2);
    EXPECT_EQ(payload["items"][1]["category_name"], "Cards");
    EXPECT_FALSE(payload.contains("idempotency_key"));
}

TEST_F(AccountsManagerPageTest, FailedReadsForDetailsOrEditOpenNoDialog) {
    held = {"accounts.invoice.update"};
    answerRecords({Json{{"id", 9}, {"status", "draft"}}}, 1);
    {
        std::lock_guard lock(accounts->mutex);
        accounts->failing = {"getRecord"};
    }
    openPage("invoice");
    page->view(page->rows()[0]);
    ASSERT_TRUE(processEventsUntil([&] { return message() == "Unable to load account data."; }));
    EXPECT_EQ(page->openDialog(), nullptr);
    EXPECT_EQ(accounts->callsOf("getRecord")[0].arguments["id"], "9");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// Pictures of the invoice list for a look at it (see support/screen_samples.h).
TEST_F(AccountsManagerPageTest, InvoiceListSamplesForReview) {
    if (testing::screenSamplesFolder().isEmpty()) GTEST_SKIP() << "set SHELVORA_SCREEN_SAMPLES to write samples";
    held = {"accounts.payment.record", "accounts.invoice.update", "accounts.invoice.cancel", "accounts.invoice.create"};
    answerRecords({Json{{"id", 1}, {"invoice_number", "INV-1767225600000"}, {"party_name", "Ada Lovelace"},
                        {"invoice_date", "2026-05-01"}, {"due_date", "2026-05-15"}, {"status", "partially_paid"},
                        {"total_minor", 10000}, {"paid_minor", 4000}, {"balance_minor", 6000}},
                   Json{{"id", 2}, {"invoice_number", "INV-1767225600001"}, {"party_name", "রহিম প্রধান"},
                        {"invoice_date", "2026-05-02"}, {"due_date", "2026-05-16"}, {"status", "cancelled"},
                        {"total_minor", 800}, {"paid_minor", 0}, {"balance_minor", 0}},
                   Json{{"id", 3}, {"invoice_number", "INV-1767225600002"}, {"party_name", "سارة خان"},
                        {"invoice_date", "2026-05-03"}, {"due_date", "2026-05-17"}, {"status", "paid"},
                        {"total_minor", 2500}, {"paid_minor", 2500}, {"balance_minor", 0}}},
                  3);
    for (const auto& look : testing::kScreenLooks) {
        testing::applyScreenLook(look);
        openPage("invoice");
        testing::saveScreenSample(page.get(), QStringLiteral("accounts-desk"), look);
        page.reset();
    }
    testing::endScreenLooks();
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
