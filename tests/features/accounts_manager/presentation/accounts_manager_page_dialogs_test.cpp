#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <future>

#include "core/widgets/app_select_field.h"
#include "features/accounts_manager/accounts_desk_fixture.h"
#include "features/accounts_manager/presentation/accounts_manager_page_widgets.h"
#include "support/select_field_choice.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using accounts_desk::RecordFieldError;
using testing::processEventsUntil;

class AccountsDialogsTest : public testing::AccountsDeskFixture {
protected:
    template <typename Dialog, typename... Args>
    std::unique_ptr<Dialog> show(Args&&... args) {
        auto dialog = std::make_unique<Dialog>(std::forward<Args>(args)..., context());
        dialog->show();
        return dialog;
    }

    void fail(std::vector<std::string> operations) {
        std::lock_guard lock(accounts->mutex);
        accounts->failing = std::move(operations);
    }

    static QString snack(QWidget* dialog) {
        const SnackBar* bar = SnackBar::current(dialog);
        return bar ? bar->text() : QString();
    }

    static bool hasLabel(QWidget* root, const QString& text) {
        for (auto* label : root->findChildren<QLabel*>()) {
            if (label->text() == text) return true;
        }
        return false;
    }
};

}  // namespace

TEST_F(AccountsDialogsTest, ANewRecordOffersSaveOnceEverythingItNeedsIsEntered) {
    auto dialog = show<AccountRecordDialog>(std::string("donation"), std::nullopt);
    EXPECT_EQ(dialog->windowTitle(), "Record donation");
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    QTest::keyClicks(dialog->partyField(), "   ");
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    // The method or "Material" alone do not open Save, nor does a part of what the record needs.
    testing::chooseSelectValue(dialog->methodField(), "upi");
    EXPECT_EQ(dialog->form().method, "upi");
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    testing::chooseSelectValue(dialog->donationKindField(), "item");
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    EXPECT_TRUE(dialog->methodField()->parentWidget()->isHidden());
    QTest::keyClicks(dialog->partyField(), "Friends of the Library");
    QTest::keyClicks(dialog->descriptionField(), "Atlas gift");
    EXPECT_FALSE(dialog->saveButton()->isEnabled()) << "the category and title are still missing";
    QTest::keyClicks(dialog->categoryField(), "Books");
    QTest::keyClicks(dialog->titleField(), "World Atlas");
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
}

TEST_F(AccountsDialogsTest, AnExpenseOpensSaveOnlyWithDescriptionCategoryAndAmount) {
    auto dialog = show<AccountRecordDialog>(std::string("expense"), std::nullopt);
    QTest::keyClicks(dialog->partyField(), "Stationers");
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    QTest::keyClicks(dialog->descriptionField(), "Paper");
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    QTest::keyClicks(dialog->categoryField(), "Supplies");
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    QTest::keyClicks(dialog->amountField(), "0");
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    QTest::keyClicks(dialog->amountField(), ".5");
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
}

TEST_F(AccountsDialogsTest, TypedMoneyKeepsTwoDecimalsAndLettersAreRefused) {
    auto dialog = show<AccountRecordDialog>(std::string("expense"), std::nullopt);
    QTest::keyClicks(dialog->amountField(), "12.345");
    EXPECT_EQ(dialog->amountField()->text(), "12.34");
    QTest::keyClicks(dialog->partyField(), "Stationers");
    QTest::keyClicks(dialog->descriptionField(), "Paper");
    QTest::keyClicks(dialog->categoryField(), "Supplies");
    dialog->amountField()->setText("0");
    dialog->save();
    EXPECT_EQ(dialog->fieldError(RecordFieldError::amount), "Amount");
    EXPECT_TRUE(accounts->callsOf("createRecord").empty());

    dialog->amountField()->clear();
    QTest::keyClicks(dialog->amountField(), "0.29");
    dialog->save();
    ASSERT_TRUE(processEventsUntil([&] { return dialog->result() == QDialog::Accepted; }));
    const Json payload = accounts->callsOf("createRecord")[0].arguments["payload"];
    EXPECT_EQ(payload["amount_minor"], 29);
    EXPECT_EQ(payload["currency_code"], "USD");
    EXPECT_EQ(payload["transaction_date"], "2026-05-06");
    EXPECT_EQ(payload["library_id"], "lib-1");
    EXPECT_EQ(payload["actor_id"], "staff-7");
}

TEST_F(AccountsDialogsTest, AFailedSaveKeepsTheEntriesAndTheNextTryHasANewKey) {
    fail({"createRecord"});
    auto dialog = show<AccountRecordDialog>(std::string("invoice"), std::nullopt);
    QTest::keyClicks(dialog->partyField(), "Ada");
    QTest::keyClicks(dialog->descriptionField(), "Lost book");
    QTest::keyClicks(dialog->categoryField(), "Fines");
    QTest::keyClicks(dialog->amountField(), "100");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        dialog->saveButton()->click();
        ASSERT_TRUE(processEventsUntil([&] { return !dialog->isSaving(); }));
        EXPECT_EQ(snack(dialog.get()), "Unable to save the account record.");
        EXPECT_EQ(dialog->partyField()->text(), "Ada");
        EXPECT_TRUE(dialog->saveButton()->isEnabled());
    }
    const auto calls = accounts->callsOf("createRecord");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].arguments["payload"]["idempotency_key"], calls[1].arguments["payload"]["idempotency_key"]);
    EXPECT_EQ(calls[0].arguments["payload"]["items"][0]["unit_amount_minor"], 10000);

    // Without an active library nothing is sent.
    library.reset();
    auto other = show<AccountRecordDialog>(std::string("expense"), std::nullopt);
    QTest::keyClicks(other->partyField(), "Ada");
    QTest::keyClicks(other->descriptionField(), "Tea");
    QTest::keyClicks(other->categoryField(), "Staff");
    QTest::keyClicks(other->amountField(), "5");
    other->save();
    ASSERT_TRUE(processEventsUntil([&] { return !other->isSaving(); }));
    EXPECT_EQ(snack(other.get()), "Unable to save the account record.");
    EXPECT_EQ(accounts->callsOf("createRecord").size(), 2u);
}

TEST_F(AccountsDialogsTest, AnItemDonationNeedsAMaterialTypeBeforeAnythingIsChecked) {
    auto none = show<AccountRecordDialog>(std::string("donation"), std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return !none->isLoadingMaterialTypes(); }));
    testing::chooseSelectValue(none->donationKindField(), "item");
    EXPECT_FALSE(none->materialTypeField()->isEnabled());
    EXPECT_EQ(none->materialTypeMessage()->text(),
              "No active material types are available. Enable one in Material Types first.");

    materialTypes.settings.visibleKeys = {"book", "map"};
    auto dialog = show<AccountRecordDialog>(std::string("donation"), std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isLoadingMaterialTypes(); }));
    testing::chooseSelectValue(dialog->donationKindField(), "item");
    ASSERT_TRUE(dialog->materialTypeField()->isEnabled());
    EXPECT_FALSE(dialog->materialTypeField()->options().searchable);
    dialog->save();
    EXPECT_EQ(dialog->materialTypeMessage()->text(), "Select a material type.");
    EXPECT_TRUE(dialog->fieldError(RecordFieldError::party).isEmpty());
    testing::chooseSelectValue(dialog->materialTypeField(), "book");
    EXPECT_TRUE(dialog->materialTypeMessage()->isHidden());
    QTest::keyClicks(dialog->partyField(), "Ada");
    QTest::keyClicks(dialog->descriptionField(), "Gift");
    QTest::keyClicks(dialog->categoryField(), "Books");
    QTest::keyClicks(dialog->titleField(), "Atlas of Birds");
    dialog->quantityField()->setText("2");
    dialog->save();
    ASSERT_TRUE(processEventsUntil([&] { return dialog->result() == QDialog::Accepted; }));
    const Json payload = accounts->callsOf("createRecord")[0].arguments["payload"];
    EXPECT_EQ(payload["item_type"], "book");
    EXPECT_EQ(payload["quantity"], 2);
    EXPECT_EQ(payload["amount_minor"], 0);
    EXPECT_EQ(payload["method"], "in_kind");
    EXPECT_EQ(payload["donation_kind"], "item");
}

TEST_F(AccountsDialogsTest, APaymentProposesTheBalanceAndSendsTheInvoiceCurrency) {
    auto dialog = show<AccountPaymentDialog>(
        Json{{"id", 5}, {"invoice_number", "INV-5"}, {"party_name", "Ada"}, {"balance_minor", "1250"}});
    EXPECT_EQ(dialog->amountField()->text(), "12.50");
    EXPECT_TRUE(hasLabel(dialog.get(), "INV-5 · Ada"));
    ASSERT_NE(dialog->findChild<AmountCurrencyPrefix*>(), nullptr);
    EXPECT_EQ(dialog->findChild<AmountCurrencyPrefix*>()->text(), "$");
    dialog->amountField()->clear();
    QTest::keyClicks(dialog->amountField(), "0.295");
    EXPECT_EQ(dialog->amountField()->text(), "0.29");
    QTest::keyClicks(dialog->referenceField(), "   ");
    dialog->saveButton()->click();
    dialog->save();
    ASSERT_TRUE(processEventsUntil([&] { return dialog->result() == QDialog::Accepted; }));
    const auto calls = accounts->callsOf("recordPayment");
    ASSERT_EQ(calls.size(), 1u);
    const Json& payload = calls[0].arguments["payload"];
    EXPECT_EQ(calls[0].arguments["id"], "5");
    EXPECT_EQ(payload["amount_minor"], 29);
    EXPECT_EQ(payload["currency_code"], "USD");
    EXPECT_EQ(payload["payment_date"], "2026-05-06");
    EXPECT_TRUE(payload["reference"].is_null());
    EXPECT_TRUE(payload["notes"].is_null());
    EXPECT_EQ(payload["idempotency_key"].get<std::string>().rfind("payment-", 0), 0u);

    // A missing balance proposes 0.00; text that does not read as money is never sent.
    auto empty = show<AccountPaymentDialog>(Json{{"id", 6}, {"balance_minor", "x"}});
    EXPECT_EQ(empty->amountField()->text(), "0.00");
    empty->amountField()->clear();
    QTest::keyClicks(empty->amountField(), "1a2");
    EXPECT_EQ(empty->amountField()->text(), "12");
    empty->amountField()->setText(".");
    empty->save();
    ASSERT_TRUE(processEventsUntil([&] { return !empty->isSaving(); }));
    EXPECT_EQ(snack(empty.get()), "Unable to save the account record.");
    EXPECT_EQ(empty->amountField()->text(), ".");
    EXPECT_EQ(accounts->callsOf("recordPayment").size(), 1u);
}

TEST_F(AccountsDialogsTest, AReasonNeedsThreeCharactersAndAFailureKeepsIt) {
    auto dialog = show<AccountReasonDialog>(AccountReasonDialog::Mode::cancelRecord, std::string("donation"),
                                            std::string("d-1"));
    EXPECT_EQ(dialog->windowTitle(), "Cancel record");
    for (const char* reason : {"ab", "     ", " ab "}) {
        dialog->reasonField()->setPlainText(QString::fromLatin1(reason));
        EXPECT_FALSE(dialog->confirmButton()->isEnabled()) << reason;
    }
    dialog->reasonField()->setPlainText("  Duplicate entry  ");
    ASSERT_TRUE(dialog->confirmButton()->isEnabled());
    fail({"cancelRecord"});
    dialog->confirmButton()->click();
    EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    EXPECT_EQ(dialog->confirmButton()->text(), "Cancelling...");
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isSubmitting(); }));
    EXPECT_EQ(dialog->errorLabel()->text(), "Unable to cancel the account record.");
    EXPECT_TRUE(dialog->errorLabel()->isVisible());
    EXPECT_EQ(dialog->reasonField()->toPlainText(), "  Duplicate entry  ");
    EXPECT_TRUE(dialog->confirmButton()->isEnabled());

    fail({});
    dialog->submit();
    EXPECT_FALSE(dialog->errorLabel()->isVisible());
    ASSERT_TRUE(processEventsUntil([&] { return dialog->result() == QDialog::Accepted; }));
    const auto calls = accounts->callsOf("cancelRecord");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].arguments["reason"], "Duplicate entry");
    EXPECT_EQ(calls[1].arguments["kind"], "donation");
    EXPECT_EQ(calls[1].arguments["actor"], "staff-7");

    auto reverse = show<AccountReasonDialog>(AccountReasonDialog::Mode::reversePayment, std::string(), std::string("p-1"));
    reverse->cancelButton()->click();
    EXPECT_EQ(reverse->result(), QDialog::Rejected);
    EXPECT_TRUE(accounts->callsOf("reversePayment").empty());
}

TEST_F(AccountsDialogsTest, DetailShowsItsSectionsAndReverseOnlyWithTheKey) {
    const Json data{{"item", {{"invoice_number", "INV-1"}, {"status", "partially_paid"}, {"currency_code", "USD"}}},
                    {"payments", Json::array({Json{{"id", "p1"}, {"payment_date", "2026-05-01"}, {"method", "cash"},
                                                   {"status", "posted"}, {"amount_minor", 4000}},
                                              Json{{"id", "p2"}, {"status", "reversed"}, {"amount_minor", 6000}}})},
                    {"events", Json::array({Json{{"event_type", "payment_reversed"}, {"occurred_at", "2026-05-02"},
                                                 {"actor_id", "staff-7"}, {"reason", "Bounced"}}})}};
    auto plain = show<AccountDetailDialog>(data, std::string("USD"));
    EXPECT_EQ(plain->reverseButton("p1"), nullptr);
    EXPECT_TRUE(hasLabel(plain.get(), "Payment history"));
    EXPECT_TRUE(hasLabel(plain.get(), "No documents are available for this record."));
    EXPECT_TRUE(hasLabel(plain.get(), "Payment reversed"));
    EXPECT_TRUE(hasLabel(plain.get(), "$40.00"));
    EXPECT_TRUE(hasLabel(plain.get(), "Partially paid"));

    held = {"accounts.payment.reverse"};
    auto dialog = show<AccountDetailDialog>(data, std::string("USD"));
    ASSERT_NE(dialog->reverseButton("p1"), nullptr);
    EXPECT_EQ(dialog->reverseButton("p2"), nullptr);
    dialog->reverseButton("p1")->click();
    ASSERT_NE(dialog->reverseDialog(), nullptr);
    dialog->reverseDialog()->reject();
    EXPECT_TRUE(dialog->isVisible());
    processEventsUntil([&] { return dialog->reverseDialog() == nullptr; });
    dialog->reverseButton("p1")->click();
    ASSERT_NE(dialog->reverseDialog(), nullptr);
    dialog->reverseDialog()->reasonField()->setPlainText("Bounced cheque");
    dialog->reverseDialog()->submit();
    ASSERT_TRUE(processEventsUntil([&] { return dialog->result() == QDialog::Accepted; }));
    EXPECT_EQ(accounts->callsOf("reversePayment")[0].arguments["id"], "p1");

    auto bare = show<AccountDetailDialog>(Json{{"item", Json::object()}}, std::string("USD"));
    EXPECT_FALSE(hasLabel(bare.get(), "Payment history"));
    EXPECT_TRUE(hasLabel(bare.get(), "No audit events are available for this record."));
    EXPECT_TRUE(hasLabel(bare.get(), "$0.00"));
}

TEST_F(AccountsDialogsTest, PrintingADocumentLocksTheDialogUntilItIsDone) {
    std::promise<void> gate;
    {
        std::lock_guard lock(accounts->mutex);
        accounts->gate = gate.get_future().share();
    }
    const Json data{{"item", Json::object()},
                    {"documents", Json::array({Json{{"id", "d1"}, {"document_number", "COL-1"}, {"document_type", "payment_slip"}},
                                               Json{{"id", "d2"}, {"document_number", "INV-2"}, {"document_type", "invoice"}}})}};
    auto dialog = show<AccountDetailDialog>(data, std::string("USD"));
    EXPECT_TRUE(hasLabel(dialog.get(), "Payment acknowledgement"));
    QTest::mouseClick(dialog->printButton("d1"), Qt::LeftButton);
    EXPECT_EQ(dialog->busyDocumentId(), "d1");
    for (QWidget* widget : std::initializer_list<QWidget*>{dialog->closeButton(), dialog->includeSignature(),
                                                           dialog->includeStamp(), dialog->printButton("d2"),
                                                           dialog->downloadButton("d1")}) {
        EXPECT_FALSE(widget->isEnabled());
    }
    EXPECT_NE(dialog->printButton("d1")->findChild<QObject*>("buttonIconSpinner"), nullptr);
    EXPECT_EQ(dialog->printButton("d2")->findChild<QObject*>("buttonIconSpinner"), nullptr);
    gate.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return dialog->busyDocumentId().isEmpty(); }));
    const auto regenerated = accounts->callsOf("regenerateDocument");
    ASSERT_EQ(regenerated.size(), 1u);
    EXPECT_EQ(regenerated[0].arguments["id"], "d1");
    EXPECT_EQ(regenerated[0].arguments["actor"], "staff-7");
    ASSERT_TRUE(testing::processEventsUntil([&] { return printer.dialogJobs.size() == 1u; }));
    EXPECT_DOUBLE_EQ(printer.dialogJobs[0].format.widthMm, 80);
    EXPECT_TRUE(dialog->closeButton()->isEnabled());

    // Download shares the PDF; settings that cannot be read still print; a failure frees the dialog.
    {
        std::lock_guard lock(accounts->mutex);
        accounts->gate = {};
        accounts->failing = {"getDocumentSettings"};
    }
    dialog->print(data["documents"][0], true);
    ASSERT_TRUE(processEventsUntil([&] { return dialog->busyDocumentId().isEmpty(); }));
    ASSERT_EQ(printer.shared.size(), 1u);
    EXPECT_EQ(printer.shared[0].fileName, "COL-1-abc.pdf");
    fail({"regenerateDocument"});
    dialog->print(data["documents"][1]);
    ASSERT_TRUE(processEventsUntil([&] { return dialog->busyDocumentId().isEmpty(); }));
    EXPECT_EQ(snack(dialog.get()), "Unable to regenerate the document.");
    EXPECT_TRUE(dialog->printButton("d2")->isEnabled());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
