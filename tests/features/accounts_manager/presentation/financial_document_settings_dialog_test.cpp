#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <future>
#include <mutex>

#include "core/widgets/app_select_field.h"
#include "features/accounts_manager/presentation/financial_document_settings_dialog.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using shelvora::testing::processEventsUntil;

struct FakeSettingsStore {
    std::mutex mutex;
    Json stored = Json{{"page_format", "thermal_80"}, {"primary_color", "#087f72"}, {"established_year", "1998"},
                       {"collection_number_prefix", "COL"}, {"refund_number_prefix", "CRN"}};
    std::atomic<int> loads{0};
    bool failLoad = false;
    bool failSave = false;
    std::vector<Json> saved;
    std::shared_future<void> saveGate;

    FinancialDocumentSettingsStore store() {
        return {[this] {
                    std::lock_guard lock(mutex);
                    ++loads;
                    if (failLoad) throw std::runtime_error("offline");
                    return Json{{"item", stored}};
                },
                [this](const Json& values) {
                    if (saveGate.valid()) saveGate.wait();
                    std::lock_guard lock(mutex);
                    if (failSave) throw std::runtime_error("refused");
                    saved.push_back(values);
                }};
    }
};

class FinancialDocumentSettingsDialogTest : public shelvora::testing::UiStateFixture {
protected:
    std::unique_ptr<FinancialDocumentSettingsDialog> open() {
        auto dialog = std::make_unique<FinancialDocumentSettingsDialog>(_store.store(), "staff-7");
        dialog->show();
        EXPECT_TRUE(processEventsUntil([&] { return !dialog->isLoading(); }));
        return dialog;
    }
    static void type(FinancialDocumentSettingsDialog& dialog, const std::string& key, const QString& text) {
        dialog.textField(key)->setText(text);
    }

    FakeSettingsStore _store;
};

}  // namespace

TEST_F(FinancialDocumentSettingsDialogTest, FailedLoadKeepsSaveDisabledUntilARetrySucceeds) {
    _store.failLoad = true;
    auto dialog = open();
    EXPECT_FALSE(dialog->hasLoaded());
    type(*dialog, "primary_color", QStringLiteral("#112233"));
    type(*dialog, "collection_number_prefix", QStringLiteral("COL"));
    type(*dialog, "refund_number_prefix", QStringLiteral("CRN"));
    EXPECT_FALSE(dialog->saveButton()->isEnabled());

    _store.failLoad = false;
    QTest::mouseClick(dialog->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return dialog->hasLoaded(); }));
    EXPECT_EQ(_store.loads, 2);
    EXPECT_EQ(dialog->values().at("page_format"), "thermal_80");
    EXPECT_FALSE(dialog->saveButton()->isEnabled());  // nothing changed yet
}

TEST_F(FinancialDocumentSettingsDialogTest, ChangesFollowTheBaseline) {
    _store.stored.erase("primary_color");
    auto dialog = open();
    EXPECT_EQ(dialog->textField("primary_color")->text(), QStringLiteral("#087f72"));
    type(*dialog, "primary_color", QStringLiteral("#087F72"));
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    type(*dialog, "signatory_name", QStringLiteral("R. Karim"));
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    type(*dialog, "signatory_name", QString());
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
}

TEST_F(FinancialDocumentSettingsDialogTest, InvalidColourYearOrPrefixBlocksSave) {
    auto dialog = open();
    type(*dialog, "signatory_name", QStringLiteral("changed"));
    ASSERT_TRUE(dialog->saveButton()->isEnabled());
    for (const char* colour : {"087f72", "#087f7", "#087f721", "", "#08 f72"}) {
        type(*dialog, "primary_color", QString::fromLatin1(colour));
        EXPECT_FALSE(dialog->saveButton()->isEnabled()) << colour;
        EXPECT_FALSE(dialog->colourError()->isHidden()) << colour;
    }
    type(*dialog, "primary_color", QStringLiteral("#087f72"));
    EXPECT_TRUE(dialog->colourError()->isHidden());

    type(*dialog, "established_year", QStringLiteral("0"));
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    EXPECT_FALSE(dialog->yearError()->isHidden());
    QLineEdit* year = dialog->textField("established_year");
    year->clear();
    QTest::keyClicks(year, QStringLiteral("12a345"));
    EXPECT_EQ(year->text(), QStringLiteral("1234"));
    year->clear();
    EXPECT_TRUE(dialog->saveButton()->isEnabled());  // an empty year is valid

    type(*dialog, "refund_number_prefix", QStringLiteral("  "));
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
}

TEST_F(FinancialDocumentSettingsDialogTest, StoredYearThatIsNotANumberShowsItsError) {
    _store.stored["established_year"] = "MCMXCVIII";
    auto dialog = open();
    EXPECT_EQ(dialog->textField("established_year")->text(), QStringLiteral("MCMXCVIII"));
    EXPECT_FALSE(dialog->yearError()->isHidden());
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
}

TEST_F(FinancialDocumentSettingsDialogTest, SaveSendsTheOrganizationValuesAndLocksTheDialog) {
    std::promise<void> gate;
    _store.saveGate = gate.get_future().share();
    auto dialog = open();
    type(*dialog, "primary_color", QStringLiteral(" #ABCDEF "));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->isSaving());
    EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    EXPECT_FALSE(dialog->closeButton()->isEnabled());
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
    gate.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(_store.saved.size(), 1u);
    const Json& sent = _store.saved[0];
    EXPECT_EQ(sent["primary_color"], "#abcdef");
    EXPECT_EQ(sent["actor_id"], "staff-7");
    EXPECT_EQ(sent["established_year"], "1998");
    EXPECT_FALSE(sent.contains("library_id"));
    EXPECT_EQ(sent.size(), 16u);
}

TEST_F(FinancialDocumentSettingsDialogTest, FailedSaveStaysOpenWithTheValues) {
    _store.failSave = true;
    auto dialog = open();
    type(*dialog, "tax_identifier", QStringLiteral("TX-1"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isSaving(); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->textField("tax_identifier")->text(), QStringLiteral("TX-1"));
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
