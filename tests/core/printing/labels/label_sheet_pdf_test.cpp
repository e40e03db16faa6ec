#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTransform>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/printing/labels/label_sheet_pdf.h"
#include "core/printing/pdf_page_images.h"
#include "core/printing/pdf_test_support.h"
#include "core/services/barcode_decoder.h"
#include "core/services/barcode_encoder.h"
#include "core/domain/print_labels/label_sheet_grid.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using labels::Json;
constexpr double kPt = print_labels::kPointsPerMm;
using testing::crop;
using testing::rendered;

std::vector<Json> labelRows(int count) {
    std::vector<Json> rows;
    for (int i = 0; i < count; ++i) {
        char value[32];
        std::snprintf(value, sizeof value, "LIB-%06d", 1000 + i * 37);
        rows.push_back(Json{{"title", "Title " + std::to_string(i)}, {"barcode_value", value},
                            {"accession_number", "A-" + std::to_string(i)}});
    }
    return rows;
}

Json scanTemplate() {
    return Json::parse(R"({"name":"Scan","canvas":{"width_mm":50,"height_mm":25},"design":{"elements":[
        {"type":"barcode","binding":"barcode_value","x":2,"y":2,"w":46,"h":9},
        {"type":"qr","binding":"barcode_value","x":2,"y":13,"w":11,"h":11},
        {"type":"data_text","binding":"title","x":15,"y":14,"w":33,"h":5}]}})");
}

Json a4Layout(double rowGap, double marginTop = 8) {
    return Json{{"paper", "A4"}, {"columns", 3}, {"rows", 8}, {"margin_top", marginTop}, {"margin_left", 4},
                {"margin_right", 4}, {"margin_bottom", 8}, {"column_gap", 18}, {"row_gap", rowGap}};
}

// The element box as it lands on the page once the label is mirrored or turned about its centre.
QRectF placedElement(const QRectF& slot, double x, double y, double w, double h, bool mirror, double degrees) {
    const QPointF c = slot.center();
    QTransform transform;
    transform.translate(c.x(), c.y());
    transform.rotate(-degrees);
    transform.scale(mirror ? -1 : 1, 1);
    transform.translate(-c.x(), -c.y());
    return transform.mapRect(QRectF(slot.x() + x * kPt, slot.y() + y * kPt, w * kPt, h * kPt));
}

TEST(LabelSheetPdfTest, SlotsLandOnTheLayoutsMillimetres) {
    const auto encoder = makeZintBarcodeEncoder();
    const Json layout{{"paper", "A4"}, {"margin_top", 10}, {"margin_left", 10}, {"margin_right", 10},
                      {"margin_bottom", 10}, {"start_position", 5}};
    const Json profile{{"profile_json", {{"scale_x_percent", 101}, {"x_offset_mm", 2}, {"y_offset_mm", -1.5}}}};
    const auto sheet = labels::buildLabelSheetPdf(Json::object(), layout, &profile, labelRows(30), *encoder);
    ASSERT_EQ(sheet.labels.size(), 30U);
    ASSERT_EQ(sheet.pages.size(), 2U);
    const Json grid = print_labels::effectivePrintLabelGrid(layout, print_labels::pageFormatForLayout(layout), Json::object());
    for (std::size_t i = 0; i < sheet.labels.size(); ++i) {
        const int slotIndex = i < 20 ? static_cast<int>(i) + 4 : static_cast<int>(i) - 20;
        const int column = slotIndex % 3;
        const int row = slotIndex / 3;
        const double left = 2 + (10 + column * 53.0) * 1.01;
        const double top = -1.5 + 10 + row * 28.0;
        const QRectF& placed = sheet.labels[i].rectPt;
        EXPECT_EQ(sheet.labels[i].page, i < 20 ? 0 : 1);
        EXPECT_NEAR(placed.x() / kPt, left, 0.05) << i;
        EXPECT_NEAR(placed.y() / kPt, top, 0.05) << i;
        EXPECT_NEAR(placed.width() / kPt, 50 * 1.01, 0.05) << i;
        EXPECT_NEAR(placed.height() / kPt, 25, 0.05) << i;
    }
    EXPECT_EQ(grid["first_page_skip"], 4);
    const auto info = testing::popplerOutput(QStringLiteral("pdfinfo"), sheet.bytes);
    if (info) EXPECT_TRUE(info->contains(QStringLiteral("Pages:           2"))) << info->toStdString();
    const qsizetype box = sheet.bytes.indexOf("/MediaBox [0 0 ");
    ASSERT_GE(box, 0);
    const QList<QByteArray> sides = sheet.bytes.mid(box + 15, 40).split(']').front().split(' ');
    ASSERT_GE(sides.size(), 2);
    EXPECT_NEAR(sides[0].toDouble(), 595.2756, 0.00005);
    EXPECT_NEAR(sides[1].toDouble(), 841.8898, 0.00005);
}

TEST(LabelSheetPdfTest, NoRowsGiveNoDocument) {
    const auto encoder = makeZintBarcodeEncoder();
    const auto sheet = labels::buildLabelSheetPdf(Json::object(), Json::object(), nullptr, {}, *encoder);
    EXPECT_TRUE(sheet.bytes.isEmpty());
    EXPECT_TRUE(sheet.labels.empty());
}

TEST(LabelSheetPdfTest, TextForValuesABarcodeCannotCarryAndShapedTitles) {
    const auto encoder = makeZintBarcodeEncoder();
    std::vector<Json> rows = labelRows(3);
    rows[1]["barcode_value"] = "গীতাঞ্জলি";
    rows[2]["title"] = "كتاب الرمل";
    const auto sheet = labels::buildLabelSheetPdf(scanTemplate(), a4Layout(3), nullptr, rows, *encoder);
    ASSERT_EQ(sheet.labels.size(), 3U);
    const auto fonts = testing::popplerOutput(QStringLiteral("pdffonts"), sheet.bytes);
    if (!fonts) GTEST_SKIP() << "poppler is not installed";
    EXPECT_TRUE(fonts->contains(QStringLiteral("LiberationSans"))) << fonts->toStdString();
    EXPECT_TRUE(fonts->contains(QStringLiteral("Bengali"))) << fonts->toStdString();
    EXPECT_TRUE(fonts->contains(QStringLiteral("Arabic"))) << fonts->toStdString();
    const auto text = testing::extractedPdfText(sheet.bytes);
    ASSERT_TRUE(text.has_value());
    // The shaped scripts read back as written, not as their glyphs.
    for (const char* written : {"Title 0", "গীতাঞ্জলি", "كتاب الرمل"}) {
        EXPECT_TRUE(text->contains(QString::fromUtf8(written))) << written << "\n" << text->toStdString();
    }
}

struct ScanCase {
    const char* name;
    bool mirror;
    double rotation;
    double rowGap;
    double marginTop;
};

// A mirrored label is read through its transparent medium, from the back.
GreyImage mirrored(GreyImage image) {
    for (int y = 0; y < image.height; ++y) {
        auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
        std::reverse(row, row + image.width);
    }
    return image;
}

TEST(LabelSheetPdfTest, EveryBarcodeAndQrOfASheetScans) {
    const auto encoder = makeZintBarcodeEncoder();
    const auto decoder = makeZxingBarcodeDecoder();
    const std::vector<Json> rows = labelRows(48);
    const ScanCase cases[] = {{"plain", false, 0, 3, 8}, {"mirror", true, 0, 3, 8}, {"rotation 90", false, 90, 28, 20}};
    for (const auto& c : cases) {
        const Json profile{{"profile_json", {{"mirror_print", c.mirror}, {"printer_rotation_deg", c.rotation}}}};
        const auto sheet = labels::buildLabelSheetPdf(scanTemplate(), a4Layout(c.rowGap, c.marginTop), &profile, rows, *encoder);
        ASSERT_EQ(sheet.labels.size(), 48U);
        for (int dpi : {300, 600}) {
            const auto pages = rendered(sheet.bytes, dpi);
            if (!pages) GTEST_SKIP() << "poppler's pdftoppm is not installed";
            ASSERT_EQ(pages->size(), sheet.pages.size()) << c.name;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const auto& label = sheet.labels[i];
                const GreyImage& page = (*pages)[label.page];
                const std::string expected = rows[i]["barcode_value"];
                const QRectF bars = placedElement(label.rectPt, 2, 2, 46, 9, c.mirror, c.rotation);
                const QRectF qr = placedElement(label.rectPt, 2, 13, 11, 11, c.mirror, c.rotation);
                const auto seen = [&](const QRectF& box) {
                    return c.mirror ? mirrored(crop(page, box, dpi)) : crop(page, box, dpi);
                };
                EXPECT_EQ(decoder->decode(seen(bars)), expected) << c.name << " " << dpi << " barcode " << i;
                EXPECT_EQ(decoder->decode(seen(qr)), expected) << c.name << " " << dpi << " qr " << i;
            }
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
