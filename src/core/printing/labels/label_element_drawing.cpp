#include "core/printing/labels/label_element_drawing.h"

#include <algorithm>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "core/services/barcode_encoder.h"
#include "core/domain/print_labels/label_element_values.h"
#include "core/domain/print_labels/label_image_source.h"

namespace shelvora::labels {

namespace {

constexpr qint64 kLabelPictureMaxPixels = 40'000'000;

QColor labelQColor(const print_labels::LabelColor& colour) {
    return QColor::fromRgbF(static_cast<float>(colour.red), static_cast<float>(colour.green),
                            static_cast<float>(colour.blue));
}

QImage fittedLabelImage(const QImage& image, const QSizeF& box, print_labels::LabelImageFit fit) {
    if (image.isNull() || box.isEmpty() || fit == print_labels::LabelImageFit::Contain) return image;
    if (fit == print_labels::LabelImageFit::Fill) {
        // Stretched to the box's proportions; Surface::image then fills the box exactly.
        const double ratio = box.width() / box.height();
        const int width = std::max(1, static_cast<int>(image.height() * ratio));
        return image.scaled(width, image.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Cover: the centre part of the picture that has the box's proportions.
    const double ratio = box.width() / box.height();
    QRect crop = image.rect();
    if (image.width() > image.height() * ratio) {
        crop.setWidth(std::max(1, static_cast<int>(image.height() * ratio)));
        crop.moveLeft((image.width() - crop.width()) / 2);
    } else {
        crop.setHeight(std::max(1, static_cast<int>(image.width() / ratio)));
        crop.moveTop((image.height() - crop.height()) / 2);
    }
    return image.copy(crop);
}

}  // namespace

const QImage& LabelImageCache::image(const std::string& source) {
    const auto found = _images.find(source);
    if (found != _images.end()) return found->second;
    QImage decoded;
    if (const auto bytes = print_labels::labelImageBytes(source)) {
        QByteArray data(bytes->data(), static_cast<qsizetype>(bytes->size()));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        if (size.isValid() && static_cast<qint64>(size.width()) * size.height() <= kLabelPictureMaxPixels) {
            decoded = reader.read();
        }
    }
    return _images.emplace(source, std::move(decoded)).first->second;
}

LabelElementPainter::LabelElementPainter(pdf::Surface& surface, const BarcodeEncoder& encoder, LabelImageCache& images)
    : _surface(surface), _encoder(encoder), _images(images) {}

void LabelElementPainter::draw(const Json& element, double sx, double sy, const Json& row, QPointF origin) {
    using namespace print_labels;
    const std::string type = labelHasValue(element, "type") ? labelTextAt(element, "type") : "data_text";
    const std::string binding = labelHasValue(element, "binding") ? labelTextAt(element, "binding") : "title";
    const std::string value = type == "static_text" ? labelTextAt(element, "value") : boundLabelValue(row, binding);
    const double s = std::min(sx, sy);
    const QRectF box(origin.x() + labelElementNum(element, "x", 0) * sx * kPointsPerMm,
                     origin.y() + labelElementNum(element, "y", 0) * sy * kPointsPerMm,
                     labelElementNum(element, "w", 20) * sx * kPointsPerMm,
                     labelElementNum(element, "h", 7) * sy * kPointsPerMm);
    const QColor foreground = labelQColor(labelColorFromHex(element.value("color", Json()), kLabelBlack));
    const auto fill = nullableLabelColor(element.value("background_color", Json()));
    const QColor frameColour = labelQColor(labelColorFromHex(element.value("border_color", Json()), kLabelBlack));
    const double frameWidth = labelElementNum(element, "border_width", 0) * s;

    pdf::Surface::OpacityScope opacity(_surface, labelElementOpacity(element));
    if (fill || frameWidth > 0 || type == "shape") {
        if (fill) _surface.fill(box, labelQColor(*fill));
        _surface.stroke(box, frameColour, std::max(0.2, frameWidth > 0 ? frameWidth : 0.35));
    }
    if (type == "shape") return;
    if (type == "barcode" || type == "qr") {
        const std::string symbolValue = value == "-" ? labelBarcodeValue(row) : value;
        // A value the symbol cannot carry shows as text, so one bad row never stops a sheet.
        if (!drawBarcode(box, symbolValue, type == "qr", foreground)) {
            drawText(box.adjusted(1, 1, -1, -1), symbolValue, element, s, foreground);
        }
        return;
    }
    const QRectF inner = box.adjusted(1, 1, -1, -1);
    if (type == "static_image") {
        drawImage(inner, element, s, sy, foreground);
        return;
    }
    drawText(inner, value, element, s, foreground);
}

void LabelElementPainter::drawText(const QRectF& box, const std::string& value, const Json& element, double s,
                                   const QColor& colour) {
    using namespace print_labels;
    if (box.width() <= 0) return;
    pdf::TextStyle style = pdf::textStyle(labelElementNum(element, "font_size", 7) * s,
                                          labelTextAt(element, "font_style") == "bold", colour);
    style.italic = labelTextAt(element, "font_style") == "italic";
    if (style.size <= 0) return;
    const QString text = QString::fromStdString(value);
    const std::vector<QString> lines = _surface.splitLines(text, style, box.width());
    if (lines.empty()) return;
    // At most three lines, and no more than the box holds (one at least): an Arabic line is far
    // taller than a Latin one, and a line below the box would print over the barcode beneath it.
    QStringList kept;
    for (std::size_t i = 0; i < std::min<std::size_t>(lines.size(), 3); ++i) {
        kept << lines[i];
        if (kept.size() > 1 && _surface.textHeight(kept.join(QChar('\n')), style, box.width()) > box.height()) {
            kept.removeLast();
            break;
        }
    }
    if (static_cast<std::size_t>(kept.size()) < lines.size()) {
        // What was left out is marked on the last line kept, cut to the box's width.
        QString last = kept.last().trimmed();
        const QString ellipsis = QStringLiteral("\u2026");
        while (!last.isEmpty() && _surface.textWidth(last + ellipsis, style) > box.width()) last.chop(1);
        kept.last() = last + ellipsis;
    }
    const auto align = labelTextAlign(element.value("text_align", Json()));
    const pdf::TextAlign placed = align == LabelTextAlign::Center  ? pdf::TextAlign::Centre
                                  : align == LabelTextAlign::Right ? pdf::TextAlign::Right
                                                                   : pdf::TextAlign::Left;
    _surface.text(box, kept.join(QChar('\n')), style, placed);
}

bool LabelElementPainter::drawBarcode(const QRectF& box, const std::string& value, bool qr, const QColor& colour) {
    if (box.width() <= 0 || box.height() <= 0) return false;
    const auto symbol = qr ? _encoder.qrCode(value) : _encoder.code128(value);
    if (!symbol) return false;
    const BarcodeBoxRect target{box.x(), box.y(), box.width(), box.height()};
    for (const auto& rect : qr ? fitQrCodeToBox(*symbol, target) : fitCode128ToBox(*symbol, target)) {
        _surface.fill(QRectF(rect.x, rect.y, rect.width, rect.height), colour);
    }
    return true;
}

void LabelElementPainter::drawImage(const QRectF& box, const Json& element, double s, double sy, const QColor& colour) {
    using namespace print_labels;
    const QImage& picture = _images.image(labelTextAt(element, "value"));
    if (!picture.isNull()) {
        _surface.image(box, fittedLabelImage(picture, box.size(), labelImageFit(element.value("object_fit", Json()))));
        return;
    }
    const double size = std::min(6 * s, labelElementNum(element, "h", 7) * sy);
    if (size <= 0) return;
    const pdf::TextStyle style = pdf::textStyle(size, true, colour);
    const double height = _surface.textHeight(QStringLiteral("IMAGE"), style, box.width());
    const QRectF centred(box.x(), box.y() + std::max(0.0, (box.height() - height) / 2), box.width(), height);
    _surface.text(centred, QStringLiteral("IMAGE"), style, pdf::TextAlign::Centre);
}

}  // namespace shelvora::labels
