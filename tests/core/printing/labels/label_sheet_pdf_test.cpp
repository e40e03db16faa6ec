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
#include "core/printing/pdf_test_support.h"
#include "core/services/barcode_decoder.h"
#include "core/services/barcode_encoder.h"
#include "features/collection_manager/domain/print_labels/label_sheet_grid.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using labels::Json;
constexpr double kPt = print_labels::kPointsPerMm;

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

// A binary PGM ("P5", 8 bits) as pdftoppm writes it; read here since a 600 dpi page is above
// the allocation limit of Qt's image readers.
GreyImage readPgm(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    QList<QByteArray> fields;
    qsizetype at = 0;
    while (fields.size() < 4 && at < bytes.size()) {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        if (at < bytes.size() && bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n') ++at;
            continue;
        }
        const qsizetype start = at;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        fields.push_back(bytes.mid(start, at - start));
    }
    if (fields.size() < 4 || fields[0] != "P5") return {};
    GreyImage image{fields[1].toInt(), fields[2].toInt(), {}};
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData() + at + 1);
    const std::size_t size = static_cast<std::size_t>(image.width) * image.height;
    if (bytes.size() - at - 1 < static_cast<qsizetype>(size)) return {};
    image.pixels.assign(data, data + size);
    return image;
}

// The page images pdftoppm makes of the PDF at `dpi`, or nothing without poppler.
std::optional<std::vector<GreyImage>> rendered(const QByteArray& pdfBytes, int dpi) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (program.isEmpty()) return std::nullopt;
    QTemporaryDir dir;
    QFile out(dir.filePath(QStringLiteral("sheet.pdf")));
    out.open(QIODevice::WriteOnly);
    out.write(pdfBytes);
    out.close();
    QProcess process;
    process.start(program, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                            out.fileName(), dir.filePath(QStringLiteral("page"))});
    process.waitForFinished(120000);
    std::vector<GreyImage> pages;
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("page-*.pgm")}, QDir::Files, QDir::Name);
    for (const QString& file : files) pages.push_back(readPgm(dir.filePath(file)));
    return pages;
}

// The element's part of the page on blank paper: a quiet zone around it, with whatever else the
// label prints there left out.
GreyImage crop(const GreyImage& page, const QRectF& rectPt, int dpi) {
    const double scale = dpi / 72.0;
    const double margin = 3 * kPt;
    const QRect area = QRectF((rectPt.x() - margin) * scale, (rectPt.y() - margin) * scale,
                              (rectPt.width() + 2 * margin) * scale, (rectPt.height() + 2 * margin) * scale)
                           .toAlignedRect();
    const QRectF keep((rectPt.x() - 0.3 * kPt) * scale, (rectPt.y() - 0.3 * kPt) * scale,
                      (rectPt.width() + 0.6 * kPt) * scale, (rectPt.height() + 0.6 * kPt) * scale);
    GreyImage image{area.width(), area.height(), {}};
    image.pixels.assign(static_cast<std::size_t>(area.width()) * area.height(), 255);
    for (int y = 0; y < area.height(); ++y) {
        const int pageY = area.y() + y;
        if (pageY < 0 || pageY >= page.height || pageY < keep.top() || pageY > keep.bottom()) continue;
        const std::uint8_t* line = page.pixels.data() + static_cast<std::size_t>(pageY) * page.width;
        for (int x = 0; x < area.width(); ++x) {
            const int pageX = area.x() + x;
            if (pageX < 0 || pageX >= page.width || pageX < keep.left() || pageX > keep.right()) continue;
            image.pixels[static_cast<std::size_t>(y) * area.width() + x] = line[pageX];
        }
    }
    return image;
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
    const auto text = testing::popplerOutput(QStringLiteral("pdftotext"), sheet.bytes);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->contains(QStringLiteral("Title 0")));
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
