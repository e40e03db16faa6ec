#include <gtest/gtest.h>

#include <QWidget>

#include "core/printing/library_card/card_image_cache.h"
#include "core/printing/library_card/card_side_support.h"
#include "core/printing/recording_document_printer.h"
#include "core/services/barcode_encoder.h"
#include "core/theme/app_fonts.h"
#include "core/widgets/snack_bar.h"
#include "features/library_cards/presentation/preview/card_sample_printing.h"
#include "features/library_cards/presentation/preview/card_surface_view.h"
#include "features/library_cards/presentation/preview/preview_icon_button.h"
#include "features/library_cards/presentation/preview/template_preview_card.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using library_cards::PreviewSide;

class TemplatePreviewCardTest : public ::testing::Test {
protected:
    void SetUp() override { AppFonts::ensureRegistered(); }
    std::shared_ptr<const BarcodeEncoder> _encoder = makeZintBarcodeEncoder();
    std::shared_ptr<card_printing::CardImageCache> _pictures =
        std::make_shared<card_printing::CardImageCache>(card_printing::CardImageCache::Rules{});
};

TEST_F(TemplatePreviewCardTest, TheBackShowsOnlyWhenTheTemplateHasOneAndActionsAppearWhenGiven) {
    TemplatePreviewCard card(_encoder, _pictures);
    TemplatePreviewCard::Inputs inputs;
    inputs.cardTemplate = testing::scanTestTemplate(false);
    inputs.side = PreviewSide::Back;
    inputs.members = {library_cards::Json{{"name", "رحيم الدين"}, {"library_card_number", "LIB-7"}}};
    inputs.language = AppLanguage::Arabic;
    card.setInputs(inputs);
    EXPECT_EQ(card.shownSide(), PreviewSide::Front);
    EXPECT_EQ(card.shownSample().memberName, "رحيم الدين");
    EXPECT_EQ(card.surface()->layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(card.printSampleButton()->isHidden());

    inputs.cardTemplate = testing::scanTestTemplate(true);
    inputs.printing = true;
    int prints = 0;
    card.setOnPrintSample([&] { ++prints; });
    card.setOnMagnify([] {});
    card.setInputs(inputs);
    EXPECT_EQ(card.shownSide(), PreviewSide::Back);
    EXPECT_FALSE(card.printSampleButton()->isHidden());
    EXPECT_EQ(card.printSampleButton()->toolTip(), QStringLiteral("طباعة نموذج"));
    EXPECT_EQ(card.magnifyButton()->accessibleName(), QStringLiteral("تكبير المعاينة"));
    // Busy while a sheet is on its way.
    EXPECT_FALSE(card.printSampleButton()->isEnabled());
    inputs.printing = false;
    card.setInputs(inputs);
    card.printSampleButton()->click();
    EXPECT_EQ(prints, 1);
}

TEST_F(TemplatePreviewCardTest, ASampleSheetGoesToThePrinterOnceAndAFailureIsToldAndLogged) {
    QWidget window;
    window.resize(600, 400);
    window.show();
    auto printer = std::make_shared<testing::RecordingDocumentPrinter>();
    CardSamplePrinter samples({printer, _encoder, {}, {}}, &window);
    std::vector<bool> states;
    QObject::connect(&samples, &CardSamplePrinter::printingChanged, [&](bool on) { states.push_back(on); });
    CardSamplePrintRequest request;
    request.cardTemplate = testing::scanTestTemplate();
    samples.printPreviewSample(request);
    samples.printPreviewSample(request);  // ignored: one sheet at a time
    ASSERT_TRUE(testing::processEventsUntil([&] { return !samples.printing(); }));
    ASSERT_TRUE(testing::processEventsUntil([&] { return printer->dialogJobs.size() == 1U; }));
    EXPECT_EQ(printer->dialogJobs[0].name, QStringLiteral("Scan Card sample"));
    EXPECT_TRUE(printer->dialogJobs[0].pdf.startsWith("%PDF"));
    EXPECT_EQ(states, (std::vector<bool>{true, false}));

    request.printer = PrinterTarget{QStringLiteral("Desk Printer")};
    samples.printPreviewSample(request);
    ASSERT_TRUE(testing::processEventsUntil([&] { return !samples.printing(); }));
    ASSERT_TRUE(testing::processEventsUntil([&] { return printer->directJobs.size() == 1U; }));
    EXPECT_EQ(printer->directJobs[0].printer, QStringLiteral("Desk Printer"));

    printer->failNextPrint = true;
    samples.printPreviewSample(request);
    ASSERT_TRUE(testing::processEventsUntil([&] { return !samples.printing(); }));
    const SnackBar* notice = SnackBar::current(&window);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("Unable to print sample."));
    EXPECT_EQ(notice->type(), AppNotificationType::error);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
