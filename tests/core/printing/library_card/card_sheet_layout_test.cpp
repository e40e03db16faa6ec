#include <gtest/gtest.h>

#include <cmath>

#include "core/printing/library_card/card_batch_output.h"
#include "core/printing/library_card/card_sheet_layout.h"
#include "core/domain/library_cards/card_template.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace card_printing;
using library_cards::CardMediaSettings;
using library_cards::CardPrintMediaType;
using library_cards::CardStartPosition;
constexpr double kMm = library_cards::kCardPointsPerMm;
constexpr double kW = 85.6 * kMm;
constexpr double kH = 54 * kMm;

CardMediaSettings a4(int columns, int rows, CardStartPosition start = CardStartPosition::TopLeft) {
    CardMediaSettings media;
    media.marginLeftMm = media.marginTopMm = media.marginRightMm = media.marginBottomMm = 10;
    media.horizontalGapMm = media.verticalGapMm = 5;
    media.columnsPerRow = columns;
    media.rowsPerPage = rows;
    media.startPosition = start;
    return media;
}

std::vector<double> sides(std::size_t count) { return std::vector<double>(count, kW); }

// Slot positions in millimetres, rounded to 0.01.
std::pair<double, double> slotMm(const CardSheetPage& page, std::size_t unit) {
    for (const auto& card : page.cards) {
        if (card.unit == unit) return {std::round(card.x / kMm * 100) / 100, std::round(card.y / kMm * 100) / 100};
    }
    ADD_FAILURE() << "unit " << unit << " is not on the page";
    return {-1, -1};
}

TEST(CardSheetLayout, PagesRowsAndStartCornersFollowTheLayout) {
    struct Case {
        const char* name;
        CardMediaSettings media;
        std::size_t sides;
        std::vector<std::size_t> perPage;
        // unit, page, x mm, y mm
        std::vector<std::tuple<std::size_t, std::size_t, double, double>> at;
    };
    const Case cases[] = {
        // 85.6 + 5 + 85.6 = 176.2 of 190 mm across; 4 x 54 + 3 x 5 = 231 of 277 mm down: 8 a page,
        // a member's front and back side by side.
        {"two columns", a4(2, 0), 20, {8, 8, 4}, {{0, 0, 10, 10}, {1, 0, 100.6, 10}, {7, 0, 100.6, 187}, {8, 1, 10, 10}}},
        // Three would need 266.8 mm: the width breaks the row before the column limit.
        {"three columns too wide", a4(3, 0), 9, {8, 1}, {{2, 0, 10, 69}}},
        {"two rows a page", a4(2, 2), 9, {4, 4, 1}, {{4, 1, 10, 10}}},
        // The first side of a row at the right edge (200 - 85.6), the first row at the bottom
        // (287 - 54), further rows above it.
        {"bottom right", a4(2, 0, CardStartPosition::BottomRight), 8, {8},
         {{0, 0, 114.4, 233}, {1, 0, 23.8, 233}, {2, 0, 114.4, 174}, {7, 0, 23.8, 56}}},
        {"one column", a4(1, 0), 5, {4, 1}, {{1, 0, 10, 69}}},
    };
    for (const Case& c : cases) {
        const auto pages = layOutCardSheet(c.media, sides(c.sides), kH);
        ASSERT_EQ(pages.size(), c.perPage.size()) << c.name;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            EXPECT_EQ(pages[p].cards.size(), c.perPage[p]) << c.name << " page " << p;
            EXPECT_NEAR(pages[p].widthPt, 210 * kMm, 1e-6);
            EXPECT_NEAR(pages[p].heightPt, 297 * kMm, 1e-6);
        }
        for (const auto& [unit, page, x, y] : c.at) {
            EXPECT_EQ(slotMm(pages[page], unit), std::make_pair(x, y)) << c.name << " unit " << unit;
        }
    }
}

TEST(CardSheetLayout, AnOpenRollIsAsLongAsItsRowsAndABottomStartKeepsTheSpareAbove) {
    CardMediaSettings roll = a4(2, 0, CardStartPosition::BottomLeft);
    roll.mediaType = CardPrintMediaType::Continuous;
    roll.paperHeightMm.reset();
    const auto pages = layOutCardSheet(roll, sides(6), kH);
    ASSERT_EQ(pages.size(), 1U);
    // 10 + 10 + 3 x 54 + 2 x 5 + 10.
    EXPECT_NEAR(pages[0].heightPt / kMm, 202, 1e-9);
    EXPECT_EQ(slotMm(pages[0], 4), std::make_pair(10.0, 20.0));
    EXPECT_EQ(slotMm(pages[0], 0), std::make_pair(10.0, 138.0));
    for (const auto& card : pages[0].cards) EXPECT_LE(card.y + kH, pages[0].heightPt + 1e-9);

    roll.paperHeightMm = 300;
    EXPECT_NEAR(layOutCardSheet(roll, sides(6), kH)[0].heightPt / kMm, 300, 1e-9);
}

QPointF mapped(const library_cards::CardCalibrationSettings& calibration, bool back, QPointF point) {
    const QRectF slot(100, 100, 200, 100);
    const QPointF out = cardSlotTransform(calibration, slot, back).map(point);
    return {std::round(out.x() * 1000) / 1000, std::round(out.y() * 1000) / 1000};
}

TEST(CardSheetLayout, TheProfileScalesMirrorsTurnsAndShiftsEachCardAboutItsSlot) {
    library_cards::CardCalibrationSettings calibration;
    const QPointF topLeft(100, 100);
    EXPECT_EQ(mapped(calibration, false, topLeft), topLeft);

    calibration.scaleXPercent = 100.00005;  // within the tolerance: left as it is
    EXPECT_EQ(mapped(calibration, false, topLeft), topLeft);

    calibration.mirrorPrint = true;  // mirrored also at 100 %
    EXPECT_EQ(mapped(calibration, false, topLeft), QPointF(300, 100));

    calibration = {};
    calibration.scaleXPercent = 50;
    calibration.scaleYPercent = 200;
    EXPECT_EQ(mapped(calibration, false, topLeft), QPointF(150, 50));

    calibration = {};
    calibration.backRotationDegrees = 180;
    EXPECT_EQ(mapped(calibration, false, topLeft), topLeft);
    EXPECT_EQ(mapped(calibration, true, topLeft), QPointF(300, 200));

    // 90 degrees counter-clockwise on paper: the right end of the card turns up.
    calibration = {};
    calibration.printerRotationDegrees = 90;
    EXPECT_EQ(mapped(calibration, false, QPointF(300, 150)), QPointF(200, 50));
    EXPECT_EQ(mapped(calibration, true, QPointF(300, 150)), QPointF(200, 50));

    calibration = {};
    calibration.horizontalOffsetMm = 2;
    calibration.verticalOffsetMm = 1;  // up the page
    const QPointF shifted = mapped(calibration, false, topLeft);
    EXPECT_NEAR(shifted.x(), 100 + 2 * kMm, 1e-3);
    EXPECT_NEAR(shifted.y(), 100 - 1 * kMm, 1e-3);
}

TEST(CardSheetLayout, CuttingGuidesContinueTheEdgesFromTwoAndAHalfToFiveAndAHalfMillimetres) {
    const QRectF slot(10, 20, kW, kH);
    const std::vector<QRectF> expected{
        {10 - 5.5 * kMm, 20, 3 * kMm, 0.5},       {10, 20 - 5.5 * kMm, 0.5, 3 * kMm},
        {10 + kW + 2.5 * kMm, 20, 3 * kMm, 0.5},  {10 + kW, 20 - 5.5 * kMm, 0.5, 3 * kMm},
        {10 - 5.5 * kMm, 20 + kH, 3 * kMm, 0.5},  {10, 20 + kH + 2.5 * kMm, 0.5, 3 * kMm},
        {10 + kW + 2.5 * kMm, 20 + kH, 3 * kMm, 0.5}, {10 + kW, 20 + kH + 2.5 * kMm, 0.5, 3 * kMm},
    };
    const auto guides = cardCuttingGuides(slot);
    ASSERT_EQ(guides.size(), expected.size());
    for (std::size_t i = 0; i < guides.size(); ++i) {
        EXPECT_NEAR(guides[i].x(), expected[i].x(), 1e-9) << i;
        EXPECT_NEAR(guides[i].y(), expected[i].y(), 1e-9) << i;
        EXPECT_NEAR(guides[i].width(), expected[i].width(), 1e-9) << i;
        EXPECT_NEAR(guides[i].height(), expected[i].height(), 1e-9) << i;
    }
}

TEST(CardSheetLayout, TheCardSizeComesFromTheStoredForm) {
    const auto cr80 = library_cards::CardTemplate::userDefined("t", "T");
    const QSizeF size = cardSizePt(cr80);
    EXPECT_NEAR(size.width(), kW, 1e-6);
    EXPECT_NEAR(size.height(), kH, 1e-6);
}

TEST(CardExportNames, FileNamePartsAreSafeAndTheBaseNameFallsBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"  Class 5  ", "Class-5"},   {"a<b>c:d\"e/f\\g|h?i*j", "a-b-c-d-e-f-g-h-i-j"},
        {"x\t\ty", "x-y"},            {"--a -- b--", "a-b"},
        {" * * ", ""},                {"M-1", "M-1"},
        {"line\nbreak", "line-break"}, {"সদস্য ১", "সদস্য-১"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(safeCardFilePart(in), out) << in;
    EXPECT_EQ(cardExportBaseName(" ** * ", "20260101-090507"), "library-cards-20260101-090507");
    EXPECT_EQ(cardExportBaseName("Student Card", "20260101-090507"), "Student-Card-20260101-090507");
    const std::string stamp = cardExportTimestamp(std::chrono::system_clock::now());
    ASSERT_EQ(stamp.size(), 15U);
    EXPECT_EQ(stamp[8], '-');
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
