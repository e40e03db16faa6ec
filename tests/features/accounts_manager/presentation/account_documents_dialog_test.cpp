#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <future>
#include <mutex>

#include "core/printing/recording_document_printer.h"
#include "core/services/interfaces/accounts_service.h"
#include "core/widgets/snack_bar.h"
#include "features/accounts_manager/presentation/account_documents_dialog.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using shelvora::testing::processEventsUntil;

class FakeAccountsService : public AccountsService {
public:
    std::mutex mutex;
    std::vector<std::tuple<std::string, std::string, std::string>> regenerated;
    Json settingsAnswer = Json{{"item", {{"page_format", "thermal_80"}}}};
    bool failSettings = false;
    bool failRegenerate = false;
    std::shared_future<void> gate;

    Map regenerateDocument(const std::string& organizationId, const std::string& documentId,
                           const std::string& actorId) override {
        if (gate.valid()) gate.wait();
        std::lock_guard lock(mutex);
        regenerated.emplace_back(organizationId, documentId, actorId);
        if (failRegenerate) throw std::runtime_error("Account document not found.");
        return Json{{"document",
                     {{"id", documentId}, {"document_type", "payment_slip"}, {"document_number", "COL-1-abc"},
                      {"snapshot", {{"amount_minor", 500}}}}}};
    }
    Map getDocumentSettings(const std::string&) override {
        if (failSettings) throw std::runtime_error("offline");
        return settingsAnswer;
    }

    Map getRecords(const std::string&, AccountRecordKind, const std::optional<std::string>&, int, int,
                   const std::optional<std::string>&, const std::optional<std::string>&,
                   const std::optional<std::string>&, const std::optional<std::string>&) override { return {}; }
    Map getRecord(const std::string&, AccountRecordKind, const std::string&) override { return {}; }
    Map createRecord(const std::string&, AccountRecordKind, const Map&) override { return {}; }
    Map updateInvoice(const std::string&, const std::string&, const Map&) override { return {}; }
    Map recordPayment(const std::string&, const std::string&, const Map&) override { return {}; }
    Map reversePayment(const std::string&, const std::string&, const std::string&, const std::string&) override { return {}; }
    Map cancelRecord(const std::string&, AccountRecordKind, const std::string&, const std::string&,
                     const std::string&) override { return {}; }
    Map getTransactions(const std::string&, const std::optional<std::string>&, const std::optional<std::string>&,
                        const std::optional<std::string>&, int, int, const std::optional<std::string>&) override { return {}; }
    Map getSummary(const std::string&, const std::optional<std::string>&, const std::optional<std::string>&,
                   const std::optional<std::string>&) override { return {}; }
    Map saveDocumentSettings(const std::string&, const Map&) override { return {}; }
};

class AccountDocumentsDialogTest : public shelvora::testing::UiStateFixture {
protected:
    std::unique_ptr<AccountDocumentsDialog> open(Json documents) {
        AccountDocumentPrintContext context;
        context.accounts = _accounts;
        context.organizationId = "local-organization";
        context.actorId = "staff-7";
        context.datePattern = "d/m/Y";
        context.printer = &_printer;
        auto dialog = std::make_unique<AccountDocumentsDialog>(std::move(documents), context);
        dialog->show();
        return dialog;
    }

    std::shared_ptr<FakeAccountsService> _accounts = std::make_shared<FakeAccountsService>();
    shelvora::testing::RecordingDocumentPrinter _printer;
};

}  // namespace

TEST_F(AccountDocumentsDialogTest, PrintRegeneratesWithTheUnwrappedSettingsAndLocksTheDialog) {
    std::promise<void> gate;
    _accounts->gate = gate.get_future().share();
    auto dialog = open(Json::array({{{"id", "d1"}, {"document_number", "COL-1-abc"}, {"document_type", "payment_slip"}},
                                    {{"id", "d2"}, {"document_number", "INV-2"}, {"document_type", "invoice"}}}));
    QTest::mouseClick(dialog->printButton(QStringLiteral("d1")), Qt::LeftButton);
    EXPECT_EQ(dialog->busyDocumentId(), QStringLiteral("d1"));
    for (QWidget* widget : std::initializer_list<QWidget*>{dialog->closeButton(), dialog->includeSignature(),
                                                           dialog->includeStamp(), dialog->printButton("d2"),
                                                           dialog->downloadButton("d1")}) {
        EXPECT_FALSE(widget->isEnabled());
    }
    gate.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return dialog->busyDocumentId().isEmpty(); }));
    ASSERT_EQ(_accounts->regenerated.size(), 1u);
    EXPECT_EQ(_accounts->regenerated[0], std::make_tuple(std::string("local-organization"), std::string("d1"),
                                                         std::string("staff-7")));
    ASSERT_EQ(_printer.dialogJobs.size(), 1u);
    EXPECT_DOUBLE_EQ(_printer.dialogJobs[0].format.widthMm, 80);
    EXPECT_TRUE(dialog->closeButton()->isEnabled());
}

TEST_F(AccountDocumentsDialogTest, DownloadSharesAndMissingSettingsStillPrint) {
    _accounts->failSettings = true;
    auto dialog = open(Json::array({{{"id", "d1"}}}));
    QTest::mouseClick(dialog->downloadButton(QStringLiteral("d1")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return dialog->busyDocumentId().isEmpty(); }));
    ASSERT_EQ(_printer.shared.size(), 1u);
    EXPECT_EQ(_printer.shared[0].fileName, QStringLiteral("COL-1-abc.pdf"));
    EXPECT_TRUE(_printer.shared[0].pdf.contains("/MediaBox [0 0 595.275591 841.889764]"));
}

TEST_F(AccountDocumentsDialogTest, FailuresShowOneMessageAndFreeTheDialog) {
    for (const bool failRegenerate : {true, false}) {
        _accounts->failRegenerate = failRegenerate;
        _printer.failNextPrint = !failRegenerate;
        auto dialog = open(Json::array({{{"id", "d1"}}}));
        dialog->print(Json{{"id", "d1"}});
        ASSERT_TRUE(processEventsUntil([&] { return dialog->busyDocumentId().isEmpty(); }));
        SnackBar* bar = SnackBar::current(dialog.get());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->text(), QStringLiteral("Unable to regenerate the document."));
        EXPECT_TRUE(_printer.dialogJobs.empty());
        EXPECT_TRUE(dialog->printButton(QStringLiteral("d1"))->isEnabled());
    }
}

TEST_F(AccountDocumentsDialogTest, RecordWithoutDocuments) {
    auto dialog = open(Json::array());
    bool shown = false;
    for (auto* label : dialog->findChildren<QLabel*>()) {
        shown = shown || label->text() == QStringLiteral("No documents are available for this record.");
    }
    EXPECT_TRUE(shown);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
