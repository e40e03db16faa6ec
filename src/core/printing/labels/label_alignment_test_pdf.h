#pragma once

#include <vector>

#include <QByteArray>

#include "core/printing/pdf/pdf_surface.h"
#include "features/collection_manager/domain/print_labels/label_page_format.h"
#include "features/collection_manager/domain/print_labels/label_value_readers.h"

namespace shelvora::labels {

struct LabelAlignmentTestPdf {
    QByteArray bytes;
    std::vector<pdf::DrawnText> texts;
};

// One page to measure a label printer with: border, millimetre rulers, cross marks, centre lines
// and the profile's settings. `profile` may be null.
LabelAlignmentTestPdf buildLabelAlignmentTestPdf(const print_labels::LabelPageFormat& format,
                                                 const print_labels::Json* profile);

}  // namespace shelvora::labels
