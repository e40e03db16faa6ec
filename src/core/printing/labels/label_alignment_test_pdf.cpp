#include "core/printing/labels/label_alignment_test_pdf.h"

#include <cmath>

#include "core/printing/pdf/pdf_fonts.h"
#include "core/domain/print_labels/printer_profile.h"

namespace shelvora::labels {

namespace {

using print_labels::Json;
using pdf::mm;

const QColor kAlignmentTeal(0x00, 0x79, 0x6B);
const QColor kAlignmentGrey(0x9E, 0x9E, 0x9E);

QString storedOr(const Json& settings, const char* key, const char* fallback) {
    return QString::fromStdString(print_labels::labelHasValue(settings, key) ? print_labels::labelTextAt(settings, key)
                                                                             : std::string(fallback));
}

class AlignmentSheetPainter {
public:
    AlignmentSheetPainter(pdf::Surface& surface, double width, double height) : _s(surface), _w(width), _h(height) {}

    void rulers() {
        const double horizontal = _w - mm(25);
        const double vertical = _h - mm(25);
        _s.fill(QRectF(mm(15), mm(15) - 0.25, horizontal, 0.5), Qt::black);
        _s.fill(QRectF(mm(15) - 0.25, mm(15), 0.5, vertical), Qt::black);
        const pdf::TextStyle label = pdf::textStyle(5, false);
        for (int d = 0; d <= lastTick(horizontal); d += 5) {
            const double length = mm(d % 10 == 0 ? 6 : 3.6);
            const double x = mm(15 + d);
            _s.fill(QRectF(x - 0.25, mm(15) - length / 2, 0.5, length), Qt::black);
            if (d % 10 == 0) _s.text(QRectF(x - mm(2), mm(8), mm(12), mm(4)), QString::number(d), label, pdf::TextAlign::Left);
        }
        for (int d = 0; d <= lastTick(vertical); d += 5) {
            const double length = mm(d % 10 == 0 ? 6 : 3.6);
            const double y = mm(15 + d);
            _s.fill(QRectF(mm(15) - length / 2, y - 0.25, length, 0.5), Qt::black);
            if (d % 10 == 0) {
                _s.text(QRectF(mm(5), y - mm(1.3), mm(8), mm(4)), QString::number(d), label, pdf::TextAlign::Left);
            }
        }
    }

    void crosshair(double x, double y, const QString& name) {
        _s.fill(QRectF(x - mm(5), y, mm(10), 0.7), Qt::black);
        _s.fill(QRectF(x, y - mm(5), 0.7, mm(10)), Qt::black);
        _s.text(QRectF(x + mm(2), y + mm(2), mm(20), mm(4)), name, pdf::textStyle(6, true), pdf::TextAlign::Left);
    }

    // A line of text whose bottom lies `fromBottomMm` above the page's bottom edge.
    void bottomLine(const QString& text, const pdf::TextStyle& style, double fromBottomMm) {
        const double width = _w - mm(20);
        const double height = _s.textHeight(text, style, width);
        _s.text(QRectF(mm(10), _h - mm(fromBottomMm) - height, width, height), text, style, pdf::TextAlign::Left);
    }

private:
    static int lastTick(double lengthPt) {
        const int whole = static_cast<int>(std::floor(lengthPt / pdf::kPointsPerMm));
        return whole - whole % 5;
    }

    pdf::Surface& _s;
    double _w;
    double _h;
};

}  // namespace

std::vector<pdf::DrawnText> paintLabelAlignmentTest(QPagedPaintDevice& device, const print_labels::LabelPageFormat& format,
                                                    const Json* profile, std::vector<pdf::PageFormat>* pageFormats) {
    const double w = format.widthPt;
    const double h = format.heightPt;
    pdf::PageFormat page;
    page.widthMm = w / pdf::kPointsPerMm;
    page.heightMm = h / pdf::kPointsPerMm;
    const Json settings = profile ? print_labels::printerProfileSettings(*profile) : Json::object();
    pdf::Surface surface(device, page, pdf::labelFonts(), false, true);
    AlignmentSheetPainter painter(surface, w, h);
    QString title = QStringLiteral("Label Alignment Test");
    if (profile) title += QStringLiteral(" - ") + storedOr(*profile, "name", "Profile");
    surface.text(QRectF(mm(10), mm(5), w - mm(20), mm(6)), title, pdf::textStyle(12, true, kAlignmentTeal),
                 pdf::TextAlign::Left);
    surface.text(QRectF(mm(10), mm(11), w - mm(20), mm(8)),
                 QStringLiteral("Print at 100% actual size. Measure the border, rulers, and center mark, then "
                                "adjust printer profile offsets if labels are shifted."),
                 pdf::textStyle(7, false), pdf::TextAlign::Left);
    surface.stroke(QRectF(mm(10), mm(22), w - mm(20), h - mm(32)), kAlignmentTeal, 0.6);
    painter.rulers();
    painter.crosshair(mm(10), mm(22), QStringLiteral("TL"));
    painter.crosshair(w - mm(10), mm(22), QStringLiteral("TR"));
    painter.crosshair(mm(10), h - mm(10), QStringLiteral("BL"));
    painter.crosshair(w - mm(10), h - mm(10), QStringLiteral("BR"));
    painter.crosshair(w / 2, h / 2, QStringLiteral("CENTER"));
    surface.fill(QRectF(mm(10), h / 2, w - mm(20), 0.35), kAlignmentGrey);
    surface.fill(QRectF(w / 2, mm(22), 0.35, h - mm(32)), kAlignmentGrey);
    const auto onOff = [&](const char* key) {
        return settings.value(key, Json()) == true ? QStringLiteral("on") : QStringLiteral("off");
    };
    painter.bottomLine(QStringLiteral("X %1 mm   Y %2 mm   Scale %3%/%4%   Rotation %5 deg")
                           .arg(storedOr(settings, "x_offset_mm", "0"), storedOr(settings, "y_offset_mm", "0"),
                                storedOr(settings, "scale_x_percent", "100"),
                                storedOr(settings, "scale_y_percent", "100"),
                                storedOr(settings, "printer_rotation_deg", "0")),
                       pdf::textStyle(6, true), 7);
    painter.bottomLine(QStringLiteral("DPI %1   Density %2   Media %3   Mirror %4   Guides %5")
                           .arg(storedOr(settings, "dpi", "300"), storedOr(settings, "print_density", "0"),
                                storedOr(settings, "media_detection", "continuous"), onOff("mirror_print"),
                                onOff("show_cutting_guides")),
                       pdf::textStyle(5.5, false), 3);
    if (pageFormats) *pageFormats = surface.pageFormats();
    return surface.drawnTexts();
}

LabelAlignmentTestPdf buildLabelAlignmentTestPdf(const print_labels::LabelPageFormat& format, const Json* profile) {
    pdf::PageFormat page;
    page.widthMm = format.widthPt / pdf::kPointsPerMm;
    page.heightMm = format.heightPt / pdf::kPointsPerMm;
    LabelAlignmentTestPdf result;
    pdf::PdfBuffer buffer(page, QStringLiteral("Label Alignment Test"));
    std::vector<pdf::PageFormat> pages;
    result.texts = paintLabelAlignmentTest(buffer.device(), format, profile, &pages);
    result.bytes = buffer.finish(pages);
    return result;
}

}  // namespace shelvora::labels
