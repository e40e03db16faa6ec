#pragma once

#include <vector>

#include <QByteArray>
#include <QRectF>

class QPagedPaintDevice;

#include "core/printing/pdf/pdf_surface.h"
#include "core/domain/print_labels/label_value_readers.h"

namespace shelvora {
class BarcodeEncoder;
class PrintSteps;
}

namespace shelvora::labels {

using Json = print_labels::Json;

// Where one label landed: its page (from 0) and its slot in points from the page's top-left corner.
struct PlacedLabel {
    int page = 0;
    QRectF rectPt;
};

struct LabelSheetPdf {
    QByteArray bytes;  // empty when there were no rows
    std::vector<pdf::PageFormat> pages;
    std::vector<PlacedLabel> labels;
};

// The multi-page sheet of label rows: the template's elements in the slots of the layout, each
// slot moved and scaled by the printer profile and each label mirrored or turned as it says.
// `profile` may be null.
LabelSheetPdf buildLabelSheetPdf(const Json& labelTemplate, const Json& layout, const Json* profile,
                                 const std::vector<Json>& rows, const BarcodeEncoder& encoder);

// The page format of the layout's paper, as the sheet and the printer use it.
pdf::PageFormat labelSheetPageFormat(const Json& layout);

// Paints the sheet onto `device` (a PDF writer or a printer set to labelSheetPageFormat) and
// answers where the labels landed; `pageFormats` gets the format of every page painted. With
// `steps`, each label counts as one step and the sheet ends early when they say stop.
std::vector<PlacedLabel> paintLabelSheet(QPagedPaintDevice& device, const Json& labelTemplate, const Json& layout,
                                         const Json* profile, const std::vector<Json>& rows,
                                         const BarcodeEncoder& encoder,
                                         std::vector<pdf::PageFormat>* pageFormats = nullptr,
                                         PrintSteps* steps = nullptr);

// Draws one label of `widthPt` x `heightPt` at `origin`: the box, its border, its elements
// and the cutting guides, mirrored or turned by the content profile.
void drawPrintLabel(pdf::Surface& surface, const Json& normalizedTemplate, const Json& row, QRectF slotPt,
                    const Json* contentProfile, const BarcodeEncoder& encoder, class LabelImageCache& images);

}  // namespace shelvora::labels
