#pragma once

#include <map>
#include <string>

#include <QImage>
#include <QRectF>

#include "core/printing/pdf/pdf_surface.h"
#include "core/domain/print_labels/label_value_readers.h"

namespace shelvora {
class BarcodeEncoder;
}

namespace shelvora::labels {

using Json = print_labels::Json;

// The pictures of one sheet, each decoded once; pictures above 40 megapixels are refused before
// decoding.
class LabelImageCache {
public:
    // A null image when the source gives no picture.
    const QImage& image(const std::string& source);

private:
    std::map<std::string, QImage> _images;
};

// Draws the label elements of one label with their values from one label row: geometry from the
// template canvas scaled by (sx, sy), colours, frame, opacity and content by type.
class LabelElementPainter {
public:
    LabelElementPainter(pdf::Surface& surface, const BarcodeEncoder& encoder, LabelImageCache& images);
    // `origin` is the label's top-left corner in points.
    void draw(const Json& element, double sx, double sy, const Json& row, QPointF origin);

private:
    void drawText(const QRectF& box, const std::string& value, const Json& element, double s, const QColor& colour);
    bool drawBarcode(const QRectF& box, const std::string& value, bool qr, const QColor& colour);
    void drawImage(const QRectF& box, const Json& element, double s, double sy, const QColor& colour);

    pdf::Surface& _surface;
    const BarcodeEncoder& _encoder;
    LabelImageCache& _images;
};

}  // namespace shelvora::labels
