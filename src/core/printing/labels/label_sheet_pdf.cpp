#include "core/printing/labels/label_sheet_pdf.h"

#include <cmath>

#include "core/printing/background_print.h"
#include "core/printing/labels/label_element_drawing.h"
#include "core/printing/pdf/pdf_fonts.h"
#include "core/domain/print_labels/label_sheet_grid.h"
#include "core/domain/print_labels/label_template.h"
#include "core/domain/print_labels/printer_profile.h"

namespace shelvora::labels {

namespace {

// Used when a template has no elements: title, barcode and accession number on a 50 x 25 mm label.
const Json& builtInLabelDesign() {
    static const Json kDesign = Json::parse(R"([
        {"type":"data_text","binding":"title","x":2,"y":1.5,"w":46,"h":7,"font_size":6,"font_style":"bold"},
        {"type":"barcode","binding":"barcode_value","x":5,"y":10,"w":40,"h":8},
        {"type":"data_text","binding":"accession_number","x":2,"y":20.5,"w":46,"h":4,"font_size":6}])");
    return kDesign;
}

void drawCuttingGuides(pdf::Surface& surface, const QRectF& label) {
    const QColor grey(0x75, 0x75, 0x75);
    const double w = label.width();
    const double h = label.height();
    const double bar = print_labels::kPointsPerMm * 3;
    const double near = print_labels::kPointsPerMm * 2.5;
    const double far = print_labels::kPointsPerMm * 5.5;
    const QPointF o = label.topLeft();
    for (double y : {0.0, h}) {
        surface.fill(QRectF(o.x() - far, o.y() + y, bar, 0.5), grey);
        surface.fill(QRectF(o.x() + w + near, o.y() + y, bar, 0.5), grey);
    }
    for (double x : {0.0, w}) {
        surface.fill(QRectF(o.x() + x, o.y() - far, 0.5, bar), grey);
        surface.fill(QRectF(o.x() + x, o.y() + h + near, 0.5, bar), grey);
    }
}

pdf::PageFormat pdfPageOf(const print_labels::LabelPageFormat& format) {
    pdf::PageFormat page;
    page.widthMm = format.widthPt / print_labels::kPointsPerMm;
    page.heightMm = format.heightPt / print_labels::kPointsPerMm;
    return page;
}

}  // namespace

void drawPrintLabel(pdf::Surface& surface, const Json& normalizedTemplate, const Json& row, QRectF slotPt,
                    const Json* contentProfile, const BarcodeEncoder& encoder, LabelImageCache& images) {
    using namespace print_labels;
    const Json& canvas = normalizedTemplate["canvas"];
    const LabelCanvasSizeMm size = labelCanvasSizeMm(normalizedTemplate);
    const double sx = slotPt.width() / kPointsPerMm / size.width;
    const double sy = slotPt.height() / kPointsPerMm / size.height;
    const Json settings = contentProfile ? printerProfileSettings(*contentProfile) : Json::object();
    const double scaleX = lenientDoubleAt(settings, "scale_x_percent", 100) / 100;
    const double scaleY = lenientDoubleAt(settings, "scale_y_percent", 100) / 100;
    const bool mirror = lenientFlagAt(settings, "mirror_print");
    const double rotation = lenientDoubleAt(settings, "printer_rotation_deg", 0);
    const bool guides = lenientFlagAt(canvas, "show_cutting_guides") || lenientFlagAt(settings, "show_cutting_guides");
    const QPointF centre = slotPt.center();

    const bool scaled = mirror || std::abs(scaleX - 1) > 0.0001 || std::abs(scaleY - 1) > 0.0001;
    pdf::Surface::TransformScope turn(surface, centre.x(), centre.y(), 1, 1, std::isfinite(rotation) ? rotation : 0);
    pdf::Surface::TransformScope flip(surface, centre.x(), centre.y(), scaled ? (mirror ? -scaleX : scaleX) : 1,
                                      scaled ? scaleY : 1, 0);
    if (lenientFlagAt(canvas, "show_output_border")) surface.stroke(slotPt, QColor(0x9E, 0x9E, 0x9E), 0.35);
    const Json& stored = normalizedTemplate["design"]["elements"];
    const Json& elements = stored.empty() ? builtInLabelDesign() : stored;
    LabelElementPainter painter(surface, encoder, images);
    for (const Json& element : elements) {
        if (element.is_object()) painter.draw(element, sx, sy, row, slotPt.topLeft());
    }
    if (guides) drawCuttingGuides(surface, slotPt);
}

pdf::PageFormat labelSheetPageFormat(const Json& layout) { return pdfPageOf(print_labels::pageFormatForLayout(layout)); }

std::vector<PlacedLabel> paintLabelSheet(QPagedPaintDevice& device, const Json& labelTemplate, const Json& layout,
                                         const Json* profile, const std::vector<Json>& rows,
                                         const BarcodeEncoder& encoder, std::vector<pdf::PageFormat>* pageFormats,
                                         PrintSteps* steps) {
    using namespace print_labels;
    std::vector<PlacedLabel> placed;
    const Json normalized = normalizeLabelTemplate(labelTemplate);
    const LabelPageFormat format = pageFormatForLayout(layout);
    const Json grid = effectivePrintLabelGrid(layout, format, normalized);
    const LabelPlacement placement = printLabelPlacementProfile(profile);
    const std::optional<Json> content = printLabelContentOnlyPrinterProfile(profile);
    const auto pages = paginatePrintLabelRows(rows.size(), grid);
    if (pages.empty()) return placed;

    LabelImageCache images;
    pdf::Surface surface(device, pdfPageOf(format), pdf::labelFonts(), false, true);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p > 0) surface.newPage();
        for (std::size_t i = 0; i < pages[p].rowCount; ++i) {
            if (steps && steps->stopped()) return placed;
            const LabelSlotMm slot =
                printLabelPlacedSlot(printLabelGridSlot(grid, pages[p].firstSlot + static_cast<int>(i)), placement);
            const QRectF slotPt(slot.left * kPointsPerMm, slot.top * kPointsPerMm, slot.width * kPointsPerMm,
                                slot.height * kPointsPerMm);
            drawPrintLabel(surface, normalized, rows[pages[p].firstRow + i], slotPt, content ? &*content : nullptr,
                           encoder, images);
            placed.push_back({static_cast<int>(p), slotPt});
            if (steps) steps->advance();
        }
    }
    if (pageFormats) *pageFormats = surface.pageFormats();
    return placed;
}

LabelSheetPdf buildLabelSheetPdf(const Json& labelTemplate, const Json& layout, const Json* profile,
                                 const std::vector<Json>& rows, const BarcodeEncoder& encoder) {
    LabelSheetPdf result;
    if (rows.empty()) return result;
    pdf::PdfBuffer buffer(labelSheetPageFormat(layout), QStringLiteral("Labels"));
    result.labels = paintLabelSheet(buffer.device(), labelTemplate, layout, profile, rows, encoder, &result.pages);
    result.bytes = buffer.finish(result.pages);
    return result;
}

}  // namespace shelvora::labels
