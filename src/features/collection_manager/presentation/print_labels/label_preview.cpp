#include "features/collection_manager/presentation/print_labels/label_preview.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>
#include <QPaintEvent>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "core/services/barcode_encoder.h"
#include "core/theme/app_theme.h"
#include "core/domain/print_labels/label_image_source.h"
#include "features/collection_manager/domain/print_labels/label_preview_rules.h"
#include "core/domain/print_labels/label_sheet_grid.h"
#include "core/domain/print_labels/label_template.h"

namespace shelvora {
namespace {

using print_labels::Json;

QColor previewQtColor(const print_labels::LabelColor& colour) { return QColor::fromRgbF(colour.red, colour.green, colour.blue); }

std::string previewElementType(const Json& element) {
    const std::string type = print_labels::labelTextAt(element, "type");
    return type.empty() ? "data_text" : type;
}

// At most two lines, the second cut with an ellipsis when the text goes on.
void drawPreviewText(QPainter& painter, const QRectF& box, const QString& text, const Json& element, double scale,
              const QColor& colour) {
    const int pixels = std::max(1, static_cast<int>(std::lround(print_labels::labelPreviewFontPixels(element, scale))));
    QFont font = AppTheme::textFont(pixels, static_cast<QFont::Weight>(print_labels::labelPreviewFontWeight(element)));
    font.setItalic(print_labels::labelTextAt(element, "font_style") == "italic");
    const auto align = print_labels::labelTextAlign(element.value("text_align", Json()));
    const Qt::Alignment horizontal = align == print_labels::LabelTextAlign::Center  ? Qt::AlignHCenter
                                     : align == print_labels::LabelTextAlign::Right ? Qt::AlignRight
                                                                                     : Qt::AlignLeft;
    const QFontMetricsF metrics(font);
    const double width = std::max(1.0, box.width());
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (lines.size() == 1) {
            lines.push_back(metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    const double lineHeight = metrics.height();
    double y = box.top() + (box.height() - lineHeight * lines.size()) / 2;
    painter.setFont(font);
    painter.setPen(colour);
    for (const QString& line : lines) {
        painter.drawText(QRectF(box.left(), y, width, lineHeight), horizontal | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

void drawPreviewSymbol(QPainter& painter, const QRectF& box, const std::string& value, bool qr, const QColor& colour) {
    const auto& encoder = labelPreviewEncoder();
    const auto symbol = qr ? encoder.qrCode(value) : encoder.code128(value);
    if (!symbol) return;
    const BarcodeBoxRect area{box.x(), box.y(), box.width(), box.height()};
    std::vector<BarcodeBoxRect> rects = qr ? fitQrCodeToBox(*symbol, area) : fitCode128ToBox(*symbol, area);
    if (qr && !rects.empty()) {
        // Centred in the box rather than held to its corner.
        const double side = std::min(box.width(), box.height());
        const double dx = (box.width() - side) / 2;
        const double dy = (box.height() - side) / 2;
        for (auto& rect : rects) {
            rect.x += dx;
            rect.y += dy;
        }
    }
    for (const auto& rect : rects) painter.fillRect(QRectF(rect.x, rect.y, rect.width, rect.height), colour);
}

void drawPreviewImage(QPainter& painter, const QRectF& box, const Json& element, const QColor& colour) {
    const std::string source = print_labels::labelTextAt(element, "value");
    QImage image;
    if (const auto bytes = print_labels::labelImageBytes(source)) {
        image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()));
    }
    if (image.isNull()) {
        painter.fillRect(box, QColor(255, 255, 255, 89));
        const double side = std::min({22.0, box.width(), box.height()});
        const QRectF icon(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
        painter.setPen(QPen(colour, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(icon.adjusted(1, 3, -1, -3), 2, 2);
        painter.drawEllipse(QPointF(icon.left() + side * 0.35, icon.top() + side * 0.42), side * 0.08, side * 0.08);
        return;
    }
    const auto fit = print_labels::labelImageFit(element.value("object_fit", Json()));
    if (fit == print_labels::LabelImageFit::Fill) {
        painter.drawImage(box, image);
        return;
    }
    const QSizeF size = QSizeF(image.size()).scaled(box.size(), fit == print_labels::LabelImageFit::Cover
                                                                    ? Qt::KeepAspectRatioByExpanding
                                                                    : Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                        size.height());
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.drawImage(target, image);
    painter.restore();
}

}  // namespace

const BarcodeEncoder& labelPreviewEncoder() {
    static const std::shared_ptr<BarcodeEncoder> kEncoder = makeZintBarcodeEncoder();
    return *kEncoder;
}

LabelElementPreview::LabelElementPreview(Json row, Json element, double scale, bool positioned, QWidget* parent)
    : QWidget(parent), _row(std::move(row)), _element(std::move(element)), _scale(scale) {
    setAttribute(Qt::WA_TranslucentBackground);
    const QRectF box = boxOf(_element, _scale);
    if (positioned) {
        setGeometry(box.toAlignedRect());
    } else {
        resize(box.size().toSize());
    }
}

QSize LabelElementPreview::sizeHint() const { return boxOf(_element, _scale).size().toSize(); }

QRectF LabelElementPreview::boxOf(const Json& element, double scale) {
    using print_labels::labelElementNum;
    return {labelElementNum(element, "x", 0) * scale, labelElementNum(element, "y", 0) * scale,
            labelElementNum(element, "w", 20) * scale, labelElementNum(element, "h", 7) * scale};
}

void LabelElementPreview::paint(QPainter& painter, const QRectF& box, const Json& row, const Json& element,
                                double scale) {
    painter.save();
    painter.setOpacity(painter.opacity() * print_labels::labelElementOpacity(element));
    const QColor main = previewQtColor(print_labels::labelColorFromHex(element.value("color", Json()), print_labels::kLabelBlack));
    const auto frame = print_labels::labelPreviewFrame(element);
    QRectF inner = box;
    if (frame.shown) {
        if (frame.background) painter.fillRect(box, previewQtColor(*frame.background));
        const double half = frame.borderWidth / 2;
        painter.setPen(QPen(previewQtColor(frame.border), frame.borderWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(half, half, -half, -half));
        inner = box.adjusted(frame.borderWidth, frame.borderWidth, -frame.borderWidth, -frame.borderWidth);
    }
    const std::string type = previewElementType(element);
    if (type == "barcode" || type == "qr") {
        drawPreviewSymbol(painter, inner, print_labels::labelPreviewSymbolValue(row, element), type == "qr", main);
    } else if (type == "static_image") {
        drawPreviewImage(painter, inner.adjusted(1, 1, -1, -1), element, main);
    } else if (type != "shape") {
        drawPreviewText(painter, inner.adjusted(1, 1, -1, -1),
                 QString::fromStdString(print_labels::labelPreviewValue(row, element)), element, scale, main);
    }
    painter.restore();
}

void LabelElementPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(size())), _row, _element, _scale);
}

LabelPreview::LabelPreview(Json row, const Json& labelTemplate, double scale, QWidget* parent)
    : QWidget(parent), _row(std::move(row)), _scale(scale) {
    Json normalized;
    try {
        normalized = print_labels::normalizeLabelTemplate(labelTemplate);
    } catch (const std::exception&) {
        normalized = Json::object();
    }
    _elements = print_labels::labelPreviewElements(normalized);
    const auto canvas = print_labels::labelCanvasSizeMm(normalized);
    _size = QSize(std::max(1, static_cast<int>(std::lround(canvas.width * scale))),
                  std::max(1, static_cast<int>(std::lround(canvas.height * scale))));
    setFixedSize(_size);
    setAccessibleName(QStringLiteral("label-preview"));
}

void LabelPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, 10, 10);
    painter.fillPath(shape, Qt::white);
    painter.setClipPath(shape);
    for (const Json& element : _elements) {
        LabelElementPreview::paint(painter, LabelElementPreview::boxOf(element, _scale), _row, element, _scale);
    }
    painter.setClipping(false);
    painter.setPen(QPen(QColor(0, 0, 0, 66), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

}  // namespace shelvora

#include "moc_label_preview.cpp"
