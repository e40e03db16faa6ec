#include <gtest/gtest.h>

#include <QPainter>

#include <numeric>
#include <set>

#include "core/printing/library_card/card_image_cache.h"
#include "core/printing/library_card/card_side_painter.h"
#include "core/printing/library_card/card_side_raster.h"
#include "core/printing/library_card/card_side_support.h"
#include "core/services/barcode_encoder.h"
#include "core/theme/app_fonts.h"
#include "core/utils/base64.h"
#include "features/library_cards/domain/card_starters.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace card_printing;
using library_cards::CardElement;
using library_cards::CardTemplate;
using library_cards::PreviewSide;
using testing::greyCrop;
using testing::memberSample;
using testing::scanTestTemplate;

class CardSidePainterTest : public ::testing::Test {
protected:
    void SetUp() override { AppFonts::ensureRegistered(); }
    QImage raster(const CardTemplate& cardTemplate, PreviewSide side, const library_cards::PreviewSample& sample) {
        CardSidePainter painter(*_encoder, &_pictures);
        return rasteriseCardSide(painter, cardTemplate, side, sample);
    }
    CardTemplate withFront(std::vector<CardElement> elements, bool rounded = true) {
        CardTemplate::Changes changes;
        changes.elements = library_cards::makeCardElements(std::move(elements));
        changes.roundedCorners = rounded;
        return CardTemplate::userDefined("t", "Plain Card").copyWith(changes);
    }
    std::shared_ptr<BarcodeEncoder> _encoder = makeZintBarcodeEncoder();
    CardImageCache _pictures{{}};
};

QRect pixels(double x, double y, double w, double h, double margin = 0) {
    return QRectF((x - margin) * 3, (y - margin) * 3, (w + 2 * margin) * 3, (h + 2 * margin) * 3).toAlignedRect();
}

CardElement shape(double x, double y, double w, double h, library_cards::CardColor color) {
    CardElement element = CardElement::forType("s", "shape");
    element.x = x;
    element.y = y;
    element.width = w;
    element.height = h;
    element.color = color;
    return element;
}

TEST_F(CardSidePainterTest, SidesRasteriseAtThreePixelsPerUnitWithTransparentCorners) {
    const CardTemplate cr80 = scanTestTemplate();
    EXPECT_EQ(cardRasterSize(cr80), QSize(1200, 757));
    CardTemplate::Changes portrait;
    portrait.cardWidthCm = 5.4;
    portrait.cardHeightCm = 8.56;
    EXPECT_EQ(cardRasterSize(cr80.copyWith(portrait)), QSize(1200, 1902));

    EXPECT_NEAR(cardCornerRadius(cr80, 1), 2 / 85.6 * 400, 1e-9);
    const QImage rounded = raster(cr80, PreviewSide::Front, memberSample("A", "M-1"));
    EXPECT_EQ(qAlpha(rounded.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(rounded.pixel(600, 378)), 255);
    const QImage square = raster(withFront({}, false), PreviewSide::Front, memberSample("A", "M-1"));
    EXPECT_EQ(cardCornerRadius(withFront({}, false), 1), 0);
    EXPECT_EQ(qAlpha(square.pixel(0, 0)), 255);
}

TEST_F(CardSidePainterTest, BarcodeAndQrCodeScanAndEveryModuleIsWholePixels) {
    const auto decoder = makeZxingBarcodeDecoder();
    for (const char* id : {"M-000123", "LIB-2026-98765", "7"}) {
        const QImage image = raster(scanTestTemplate(), PreviewSide::Front, memberSample("Rahim Uddin", id));
        EXPECT_EQ(decoder->decode(greyCrop(image, pixels(20, 150, 260, 60, 4))), id);
        EXPECT_EQ(decoder->decode(greyCrop(image, pixels(300, 120, 90, 90, 4))), id);

        // Across the bars every dark or light run is a whole number of modules of one width.
        const GreyImage grey = greyCrop(image, image.rect());
        const int y = 165 * 3;
        std::vector<int> runs;
        int run = 0;
        bool dark = false;
        const int start = static_cast<int>((20 + 14) * 3), end = static_cast<int>((280 - 14) * 3);
        for (int x = start; x < end; ++x) {
            const bool isDark = grey.pixels[static_cast<std::size_t>(y) * grey.width + x] < 128;
            if (isDark != dark && run > 0) {
                if (dark) runs.push_back(run);
                run = 0;
            }
            dark = isDark;
            ++run;
        }
        ASSERT_FALSE(runs.empty()) << id;
        const int module = *std::min_element(runs.begin(), runs.end());
        EXPECT_GE(module, 2) << id;
        for (int length : runs) EXPECT_EQ(length % module, 0) << id << " run " << length;
    }
}

TEST_F(CardSidePainterTest, ElementsAreClampedToTheCardAndCutAtItsEdge) {
    const library_cards::CardColor red = 0xFFDC2626u;
    const QImage image =
        raster(withFront({shape(-50, 10, 40, 20, red), shape(500, 60, 40, 20, red), shape(380, 100, 100, 20, red)}),
               PreviewSide::Front, memberSample("A", "M-1"));
    // x below 0 is drawn at the left edge, above 400 off the card; a wide one is cut at the edge.
    EXPECT_EQ(QColor(image.pixel(30, 60)).rgb(), QColor(red).rgb());
    EXPECT_EQ(QColor(image.pixel(3 * 45, 60)).rgb(), QColor(0xDF, 0xF3, 0xF2).rgb());
    EXPECT_EQ(QColor(image.pixel(1190, 3 * 110)).rgb(), QColor(red).rgb());
    EXPECT_NE(QColor(image.pixel(1190, 3 * 70)).rgb(), QColor(red).rgb());
}

// The first and last columns in a band painted in anything but the card's background.
std::pair<int, int> inkColumns(const QImage& image, int top, int bottom) {
    int first = image.width(), last = -1;
    for (int y = top; y < bottom; ++y) {
        for (int x = 12; x < image.width() - 12; ++x) {
            const QRgb p = image.pixel(x, y);
            const int distance = std::abs(qRed(p) - 0xDF) + std::abs(qGreen(p) - 0xF3) + std::abs(qBlue(p) - 0xF2);
            if (qAlpha(p) == 255 && distance > 90) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

TEST_F(CardSidePainterTest, TextsKeepTheirOwnDirectionOnALeftToRightCard) {
    CardElement name = CardElement::forType("n", "data_field");
    name.x = 20;
    name.y = 20;
    name.width = 360;
    name.height = 30;
    name.value = "{{member_name}}";
    name.fontWeight = 700;
    for (const char* text : {"Rahim Uddin", "রহিম উদ্দিন", "رحيم الدين"}) {
        const QImage image = raster(withFront({name}), PreviewSide::Front, memberSample(text, "M-1"));
        const auto [first, last] = inkColumns(image, 60, 150);
        ASSERT_GE(last, 0) << text;
        // Left-aligned in every script: the ink starts at the box's left edge.
        EXPECT_LT(first, 3 * 30) << text;
        EXPECT_LT(last, 3 * 250) << text;
    }
    name.textAlign = "right";
    const auto [first, last] = inkColumns(raster(withFront({name}), PreviewSide::Front,
                                                 memberSample("رحيم الدين", "M-1")), 60, 150);
    EXPECT_GT(last, 3 * 370);
    EXPECT_GT(first, 3 * 150);
}

TEST_F(CardSidePainterTest, ASideWithoutElementsShowsTheTemplateName) {
    const QImage image = raster(withFront({}), PreviewSide::Front, memberSample("A", "M-1"));
    const auto [first, last] = inkColumns(image, 0, image.height());
    // Muted grey, centred.
    ASSERT_GE(last, 0);
    EXPECT_NEAR((first + last) / 2.0, 600, 30);
}

TEST_F(CardSidePainterTest, ATooNarrowBarcodeCarriesTheWarningStripInItsImage) {
    CardElement bars = CardElement::forType("b", "barcode");
    bars.x = 20;
    bars.y = 100;
    bars.width = 150;
    bars.height = 70;
    bars.value = "{{library_card_number}}";
    const auto hasStrip = [&](const std::string& id) {
        const QImage image = raster(withFront({bars}), PreviewSide::Front, memberSample("A", id));
        int strip = 0;
        for (int x = 3 * 30; x < 3 * 160; x += 3) {
            const QRgb p = image.pixel(x, 3 * 160);
            strip += std::abs(qRed(p) - 0xFF) + std::abs(qGreen(p) - 0xF7) + std::abs(qBlue(p) - 0xED) < 6;
        }
        return strip > 20;
    };
    EXPECT_FALSE(hasStrip("M-1"));
    EXPECT_TRUE(hasStrip("M-0000000000000000000000000001"));
}

TEST_F(CardSidePainterTest, PicturesShowWhenTheyLoadAndPlaceholdersOtherwise) {
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(QColor(0x16, 0xA3, 0x4A));
    const std::string dataUrl = "data:image/png;base64," + base64Encode(encodeCardPng(green).toStdString());
    CardElement still = CardElement::forType("i", "static_image");
    still.x = 20;
    still.y = 20;
    still.width = 100;
    still.height = 100;
    CardElement photo = CardElement::forType("p", "member_photo");
    photo.x = 200;
    photo.y = 20;
    photo.width = 100;
    photo.height = 100;
    const auto colourAt = [&](const std::string& stillValue, const std::string& photoSource, int x, int y) {
        CardElement s = still;
        s.value = stillValue;
        auto sample = memberSample("A", "M-1");
        sample.photo = photoSource;
        return QColor(raster(withFront({s, photo}), PreviewSide::Front, sample).pixel(x, y));
    };
    EXPECT_EQ(colourAt(dataUrl, dataUrl, 210, 210).rgb(), QColor(0x16, 0xA3, 0x4A).rgb());
    EXPECT_EQ(colourAt(dataUrl, dataUrl, 750, 210).rgb(), QColor(0x16, 0xA3, 0x4A).rgb());
    // A web address never loads as a static image, and a broken photo falls back to the icon.
    EXPECT_NE(colourAt("https://example.invalid/a.png", "data:image/png;base64,@@@", 210, 210).rgb(),
              QColor(0x16, 0xA3, 0x4A).rgb());
    EXPECT_NE(colourAt("", "data:image/png;base64,@@@", 750, 210).rgb(), QColor(0x16, 0xA3, 0x4A).rgb());
}

TEST_F(CardSidePainterTest, EveryStarterPaintsBothSidesInEveryScript) {
    for (const CardTemplate& starter : library_cards::starterCardTemplates()) {
        for (const char* name : {"Rahim Uddin", "রহিম উদ্দিন", "رحيم الدين"}) {
            for (PreviewSide side : {PreviewSide::Front, PreviewSide::Back}) {
                const QImage image = raster(starter, side, memberSample(name, "M-42"));
                EXPECT_EQ(image.size(), cardRasterSize(starter)) << starter.name;
            }
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
