#include <gtest/gtest.h>

#include "core/printing/labels/label_alignment_test_pdf.h"
#include "core/printing/pdf_test_support.h"
#include "core/domain/print_labels/printer_profile.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::Json;
constexpr double kPt = print_labels::kPointsPerMm;

// The numbers drawn along the horizontal ruler (at 8 mm from the top) and the vertical one (at
// 5 mm from the left), each with its position in millimetres.
std::vector<std::pair<int, double>> rulerNumbers(const std::vector<pdf::DrawnText>& texts, bool horizontal) {
    std::vector<std::pair<int, double>> numbers;
    for (const auto& text : texts) {
        bool isNumber = false;
        const int value = text.text.toInt(&isNumber);
        if (!isNumber || text.size != 5) continue;
        if (horizontal && std::abs(text.rect.y() / kPt - 8) < 1e-6) numbers.emplace_back(value, text.rect.x() / kPt);
        if (!horizontal && std::abs(text.rect.x() / kPt - 5) < 1e-6) numbers.emplace_back(value, text.rect.y() / kPt);
    }
    return numbers;
}

TEST(LabelAlignmentTestPdfTest, RulerNumbersStandAtTheirMillimetres) {
    const Json profile{{"name", "Zebra"}, {"profile_json", {{"mirror_print", 1}, {"show_cutting_guides", true}, {"x_offset_mm", 1.5}}}};
    const auto sheet = labels::buildLabelAlignmentTestPdf(print_labels::printerProfilePageFormat(&profile), &profile);
    const auto across = rulerNumbers(sheet.texts, true);
    const auto down = rulerNumbers(sheet.texts, false);
    ASSERT_EQ(across.size(), 19U);  // 0 to 180 on a 185 mm ruler
    ASSERT_EQ(down.size(), 28U);    // 0 to 270 on a 272 mm ruler
    for (std::size_t i = 0; i < across.size(); ++i) {
        EXPECT_EQ(across[i].first, static_cast<int>(i) * 10);
        EXPECT_NEAR(across[i].second, 15 + across[i].first - 2, 0.001);
    }
    for (const auto& [value, top] : down) EXPECT_NEAR(top, 15 + value - 1.3, 0.001);
    EXPECT_TRUE(testing::drew(sheet.texts, QStringLiteral("Label Alignment Test - Zebra")));
    EXPECT_TRUE(testing::drew(sheet.texts, QStringLiteral("X 1.5 mm   Y 0 mm   Scale 100%/100%   Rotation 0 deg")));
    EXPECT_TRUE(testing::drew(sheet.texts,
                              QStringLiteral("DPI 300   Density 0   Media continuous   Mirror off   Guides on")));
    for (const char* mark : {"TL", "TR", "BL", "BR", "CENTER"}) EXPECT_TRUE(testing::drew(sheet.texts, QString::fromLatin1(mark)));
    const auto* centre = testing::findDrawn(sheet.texts, QStringLiteral("CENTER"));
    ASSERT_NE(centre, nullptr);
    EXPECT_NEAR(centre->rect.x() / kPt, 105 + 2, 0.001);
    EXPECT_NEAR(centre->rect.y() / kPt, 148.5 + 2, 0.001);
}

TEST(LabelAlignmentTestPdfTest, RollsGetShortRulersAndNoProfileGivesTheBareTitle) {
    const Json roll{{"profile_json", {{"page_size", "Roll 50mm"}}}};
    const auto sheet = labels::buildLabelAlignmentTestPdf(print_labels::printerProfilePageFormat(&roll), nullptr);
    const auto across = rulerNumbers(sheet.texts, true);
    ASSERT_EQ(across.size(), 3U);  // 0, 10 and 20 on a 25 mm ruler
    EXPECT_EQ(across.back().first, 20);
    EXPECT_TRUE(testing::drew(sheet.texts, QStringLiteral("Label Alignment Test")));
    const auto info = testing::popplerOutput(QStringLiteral("pdfinfo"), sheet.bytes);
    if (info) EXPECT_TRUE(info->contains(QStringLiteral("141.732 x 841.89 pts"))) << info->toStdString();
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
