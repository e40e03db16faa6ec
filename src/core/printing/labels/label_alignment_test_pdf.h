#pragma once

#include <vector>

#include <QByteArray>

#include "core/printing/pdf/pdf_surface.h"
#include "core/domain/print_labels/label_page_format.h"
#include "core/domain/print_labels/label_value_readers.h"

namespace shelvora::labels {

struct LabelAlignmentTestPdf {
    QByteArray bytes;
    std::vector<pdf::DrawnText> texts;
};

// One page to measure a label printer with: border, millimetre rulers, cross marks, centre lines
// and the profile's settings. `profile` may be null.
LabelAlignmentTestPdf buildLabelAlignmentTestPdf(const print_labels::LabelPageFormat& format,
                                                 const print_labels::Json* profile);
// The same page painted onto a device set to the format (a printer); answers the texts drawn.
std::vector<pdf::DrawnText> paintLabelAlignmentTest(QPagedPaintDevice& device, const print_labels::LabelPageFormat& format,
                                                    const print_labels::Json* profile,
                                                    std::vector<pdf::PageFormat>* pageFormats = nullptr);

}  // namespace shelvora::labels
