#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QThreadPool>

#include "core/services/barcode_encoder.h"
#include "core/theme/app_fonts.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/snack_bar.h"
#include "features/library_cards/presentation/card_print_setup_panel.h"
#include "features/library_cards/presentation/card_row_actions.h"
#include "features/library_cards/presentation/library_cards_page.h"
#include "features/library_cards/presentation/print_setup/card_page_layout_editor.h"
#include "features/library_cards/presentation/print_setup/card_print_fields.h"
#include "features/library_cards/presentation/print_setup/card_printer_profile_editor.h"
#include "support/fake_library_card_service.h"
#include "support/select_field_choice.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using library_cards::CardPrintEditorMode;
using library_cards::CardPrintSettings;
using library_cards::CardPrintSettingsTab;
using library_cards::CardPrintSetupRow;

void typeInto(QLineEdit* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

CardPrintSettings a4Standard() {
    return library_cards::a4StandardPageLayoutSettings(library_cards::builtInCardMediaPresets(), {});
}

CardPrintSetupRow presetRow(CardPrintSettings settings) { return {"a4_standard", "A4 Standard", true, settings, true}; }

class CardPrintEditorTest : public ::testing::Test {
protected:
    void SetUp() override { AppFonts::ensureRegistered(); }
    template <typename Card>
    std::unique_ptr<Card> shown(std::unique_ptr<Card> card) {
        card->resize(1100, 800);
        card->show();
        QCoreApplication::processEvents();
        return card;
    }
};

TEST_F(CardPrintEditorTest, PageLayoutEditorStartsAndStoresInMillimetres) {
    auto card = shown(std::make_unique<CardPageLayoutEditorCard>(AppLanguage::English, CardPrintEditorMode::Copy, a4Standard(),
                                                                 presetRow(a4Standard())));
    EXPECT_EQ(card->nameField()->text(), "Copy A4 Standard");
    EXPECT_TRUE(card->setDefault());
    EXPECT_EQ(card->summaryLine("size"), "A4 - portrait");
    EXPECT_EQ(card->summaryLine("grid"), "2 x 5");
    EXPECT_EQ(card->summaryLine("gap"), "Horizontal Gap: 8.0 mm");

    // Custom on A4 portrait stores the page's size.
    testing::chooseSelectValue(card->select("page_size"), "Custom");
    EXPECT_EQ(card->settings().media.paperWidthMm, 210);
    EXPECT_EQ(card->settings().media.paperHeightMm, 297);
    // A roll hides the height, opens the rows and stays Custom.
    testing::chooseSelectValue(card->select("media_type"), "continuous");
    EXPECT_FALSE(card->mediaHeight()->isVisible());
    EXPECT_EQ(card->settings().media.rowsPerPage, 0);
    EXPECT_FALSE(card->settings().media.paperHeightMm);
    EXPECT_EQ(card->summaryLine("grid"), "2 x continuous");
    EXPECT_EQ(card->gridField("Rows Per Page")->text(), "0");
    testing::chooseSelectValue(card->select("media_type"), "finite");
    EXPECT_EQ(card->settings().media.rowsPerPage, 1);

    const std::vector<std::pair<QString, int>> columns = {{"0", 1}, {"-2", 1}, {"abc", 2}, {"3", 3}};
    for (const auto& [text, stored] : columns) {
        if (text == "abc") typeInto(card->gridField("Columns Per Row"), "2");
        typeInto(card->gridField("Columns Per Row"), text);
        EXPECT_EQ(card->settings().media.columnsPerRow, stored) << text.toStdString();
    }

    testing::chooseSelectValue(card->select("unit"), "cm");
    typeInto(card->gridField("Left Margin"), "1.5");
    EXPECT_DOUBLE_EQ(card->settings().media.marginLeftMm, 15);
    // Arrow Up steps in the shown unit: 21 cm becomes 22 cm, stored as 220 mm.
    QLineEdit* width = card->mediaWidth()->edit();
    EXPECT_EQ(width->text(), "21");
    width->setFocus();
    QTest::keyClick(width, Qt::Key_Up);
    EXPECT_EQ(width->text(), "22");
    EXPECT_DOUBLE_EQ(*card->settings().media.paperWidthMm, 220);
}

TEST_F(CardPrintEditorTest, TheShownUnitFollowsUntilTheCursorIsPlaced) {
    auto card = shown(std::make_unique<CardPageLayoutEditorCard>(AppLanguage::English, CardPrintEditorMode::Create, a4Standard(),
                                                                 std::nullopt));
    EXPECT_EQ(card->nameField()->text(), "A4 Standard");
    testing::chooseSelectValue(card->select("unit"), "inch");
    EXPECT_EQ(card->mediaWidth()->edit()->text(), "8.268");
    EXPECT_DOUBLE_EQ(*card->settings().media.paperWidthMm, 210);  // the shown unit converts nothing
    // A blank name saves nothing and keeps the dialog.
    typeInto(card->nameField(), "   ");
    card->save();
    EXPECT_FALSE(card->result());
    typeInto(card->nameField(), " Hall B ");
    card->save();
    ASSERT_TRUE(card->result());
    EXPECT_EQ(card->result()->name, "Hall B");
    EXPECT_TRUE(card->result()->setDefault);
}

TEST_F(CardPrintEditorTest, PrinterProfileEditorRoundsWholeNumbersAndKeepsMeasurements) {
    CardPrintSettings settings = a4Standard();
    settings.calibration.mediaDetection = "gap";  // an older word
    auto card = shown(std::make_unique<CardPrinterProfileEditorCard>(
        AppLanguage::English, CardPrintEditorMode::Edit, settings, CardPrintSetupRow{"p-1", "Office", false, settings, false}));
    EXPECT_EQ(card->nameField()->text(), "Office");
    EXPECT_FALSE(card->setDefault());
    EXPECT_EQ(card->select("media_detection")->value(), "gap_sensor");
    EXPECT_EQ(card->select("media_detection")->shownText(), "Gap Sensor");
    EXPECT_EQ(card->settings().calibration.mediaDetection, "gap");  // kept until one is chosen

    typeInto(card->numberField("DPI")->edit(), "299.5");
    EXPECT_EQ(card->settings().calibration.dpi, 300);
    EXPECT_EQ(card->numberField("DPI")->edit()->text(), "299.5");
    EXPECT_EQ(card->summaryLine("dpi"), "DPI: 300");
    typeInto(card->numberField("Back Rotation")->edit(), "-0.4");
    EXPECT_EQ(card->settings().calibration.backRotationDegrees, 0);
    QLineEdit* scale = card->numberField("Scale X")->edit();
    scale->setFocus();
    QTest::keyClick(scale, Qt::Key_Up);
    EXPECT_EQ(scale->text(), "101");
    EXPECT_DOUBLE_EQ(card->settings().calibration.scaleXPercent, 101);

    typeInto(card->numberField("Measured Horizontal Ruler")->edit(), "100.3");
    typeInto(card->numberField("Measured Vertical Ruler")->edit(), "99.6");
    EXPECT_TRUE(card->settings().calibration.isCalibrationValidated());
    typeInto(card->numberField("Measured Horizontal Ruler")->edit(), "100.6");
    EXPECT_FALSE(card->settings().calibration.isCalibrationValidated());
    // Emptied, a measurement keeps its last number.
    typeInto(card->numberField("Measured Horizontal Ruler")->edit(), "");
    EXPECT_EQ(card->settings().calibration.measuredHorizontalRulerMm, 100.6);

    QTest::mouseClick(card->mirrorBox(), Qt::LeftButton, {}, QPoint(card->mirrorBox()->width() - 4, 6));
    EXPECT_TRUE(card->settings().calibration.mirrorPrint);
    card->save();
    ASSERT_TRUE(card->result());
    EXPECT_TRUE(card->result()->settings.calibration.mirrorPrint);
    EXPECT_EQ(card->result()->settings.calibration.dpi, 300);
}

class CardPrintSetupPageTest : public ::testing::Test {
protected:
    void SetUp() override { AppFonts::ensureRegistered(); }
    void TearDown() override {
        window.reset();
        QThreadPool::globalInstance()->waitForDone();
    }
    void openPage() {
        LibraryCardsPageServices s;
        s.cards = [this] { return cards; };
        s.encoder = makeZintBarcodeEncoder();
        s.userKey = [] { return std::string("admin@school"); };
        s.canManageAll = [] { return true; };
        s.dialogs.editPrintSetup = [this](QWidget*, CardPrintSettingsTab tab, CardPrintEditorMode mode,
                                          const CardPrintSettings& start, const std::optional<CardPrintSetupRow>& row) {
            opened.push_back({tab, mode, row ? row->name : "-"});
            if (!editorAnswer) return std::optional<library_cards::CardPrintEditorResult>();
            return std::optional(editorAnswer(start));
        };
        window = std::make_unique<QWidget>();
        page = new LibraryCardsPage(std::move(s), window.get());
        window->resize(1400, 900);
        window->show();
        ASSERT_TRUE(testing::processEventsUntil([&] { return page->hasLoaded(); }));
    }
    void settle() { ASSERT_TRUE(testing::processEventsUntil([&] { return !page->isBusy(); })); }
    QString notice() const {
        auto* bar = SnackBar::current(window.get());
        return bar ? bar->text() : QString();
    }
    struct Opened {
        CardPrintSettingsTab tab;
        CardPrintEditorMode mode;
        std::string rowName;
    };
    std::shared_ptr<testing::FakeLibraryCardService> cards = std::make_shared<testing::FakeLibraryCardService>();
    std::function<library_cards::CardPrintEditorResult(const CardPrintSettings&)> editorAnswer;
    std::vector<Opened> opened;
    std::unique_ptr<QWidget> window;
    LibraryCardsPage* page = nullptr;
};

TEST_F(CardPrintSetupPageTest, TheManagerListsPresetsFirstAndActsOnItsRows) {
    openPage();
    page->setActiveTab(2);
    CardPrintSetupPanel* panel = page->printSetupPanel(CardPrintSettingsTab::Media);
    const auto rows = panel->rows();
    const std::size_t presets = library_cards::builtInCardMediaPresets().size();
    ASSERT_EQ(rows.size(), presets);
    EXPECT_TRUE(rows.front().isDefault);  // the current settings are A4 Standard's
    std::vector<QString> keys;
    for (const auto& action : panel->rowActions(0)->actions()) keys.push_back(action.key);
    EXPECT_EQ(keys, (std::vector<QString>{"default", "copy"}));

    // Copy & Modify of a preset with the default asked for: the layout list, then the default.
    editorAnswer = [](const CardPrintSettings& start) { return library_cards::CardPrintEditorResult{"Hall B", start, true}; };
    ASSERT_TRUE(panel->rowActions(1)->trigger("copy"));
    ASSERT_TRUE(testing::processEventsUntil([&] { return !opened.empty(); }));
    settle();
    EXPECT_EQ(opened[0].mode, CardPrintEditorMode::Copy);
    EXPECT_EQ(opened[0].rowName, rows[1].name);
    ASSERT_EQ(cards->settingsSaves.size(), 2u);
    EXPECT_TRUE(cards->settingsSaves[0].contains("user_defined_media_templates"));
    const std::string saved = cards->settingsSaves[1]["default_media_template_id"];
    EXPECT_TRUE(saved.starts_with("media-"));
    EXPECT_EQ(notice(), "Page layout saved.");
    page->setActiveTab(2);
    ASSERT_EQ(panel->rows().size(), presets + 1);
    EXPECT_EQ(panel->rows().back().name, "Hall B");
    EXPECT_TRUE(panel->rows().back().isDefault);

    // Delete at once, without a question; the stored default id stays.
    ASSERT_TRUE(panel->rowActions(static_cast<int>(panel->rows().size()) - 1)->trigger("delete"));
    ASSERT_TRUE(testing::processEventsUntil([&] { return cards->settingsSaves.size() == 3; }));
    settle();
    EXPECT_EQ(page->cardSettings()["default_media_template_id"], saved);
    EXPECT_EQ(panel->rows().size(), presets);
}

TEST_F(CardPrintSetupPageTest, AFailedDefaultSaysSoAndTheSessionKeepsTheNewSettings) {
    openPage();
    page->setActiveTab(3);
    CardPrintSetupPanel* panel = page->printSetupPanel(CardPrintSettingsTab::Calibration);
    const auto rows = panel->rows();
    const auto duplex = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.id == "duplex_flip"; });
    ASSERT_NE(duplex, rows.end());
    cards->settingsFailure = "Unable to save card settings.";
    page->setDefaultPrintSetup(*duplex, CardPrintSettingsTab::Calibration);
    settle();
    EXPECT_EQ(notice(), "Unable to save the default print setup.");
    EXPECT_TRUE(library_cards::sameCalibrationLayer(page->printSettings(), duplex->settings));

    cards->settingsFailure.reset();
    page->setDefaultPrintSetup(rows.front(), CardPrintSettingsTab::Calibration);
    settle();
    EXPECT_EQ(notice(), "Printer profile saved.");
    EXPECT_EQ(page->cardSettings()["default_printer_profile_id"], rows.front().id);
    EXPECT_NE(panel->printerButton(), nullptr);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
