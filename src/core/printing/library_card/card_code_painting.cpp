// The barcode, the QR code and the scan-safety strip of a card side.
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "core/printing/library_card/card_side_painter.h"
#include "core/printing/library_card/card_text_drawing.h"
#include "core/services/barcode_encoder.h"

namespace shelvora::card_printing {
namespace {

// Paints the symbol's dark rectangles into `box` (in the painter's units). Where the painter only
// scales and moves, every module is a whole number of device pixels wide with edges on pixel
// boundaries, so bars of one width come out equally wide in the image; the symbol is centred in
// the room that is left. `square`: modules as wide as high (QR), else bars span the box's height.
void fillSymbolSnapped(QPainter& painter, const QRectF& box, const BarcodeSymbol& symbol, bool square,
                       const QColor& color) {
    if (symbol.columns <= 0 || box.width() <= 0 || box.height() <= 0) return;
    const QTransform device = painter.deviceTransform();
    const BarcodeBoxRect target{box.x(), box.y(), box.width(), box.height()};
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    if (device.type() > QTransform::TxScale || !device.isInvertible()) {
        // Turned: no pixel grid to meet.
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (const auto& r : square ? fitQrCodeToBox(symbol, target) : fitCode128ToBox(symbol, target)) {
            painter.drawRect(QRectF(r.x, r.y, r.width, r.height));
        }
        painter.restore();
        return;
    }
    const QRectF area = device.mapRect(box).normalized();
    const int rows = square ? std::max(1, symbol.rows) : 1;
    const double fitted = square ? std::min(area.width() / symbol.columns, area.height() / rows)
                                 : area.width() / symbol.columns;
    const double module = std::floor(fitted);
    const QTransform back = device.inverted();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto fillDevice = [&](double left, double top, double right, double bottom) {
        painter.drawRect(back.mapRect(QRectF(QPointF(left, top), QPointF(right, bottom))));
    };
    if (module >= 2 || (square && module >= 1)) {
        const double width = module * symbol.columns;
        const double left = std::round(area.left() + (area.width() - width) / 2);
        const double height = square ? module * rows : std::round(area.bottom()) - std::round(area.top());
        const double top = square ? std::round(area.top() + (area.height() - height) / 2) : std::round(area.top());
        for (const auto& r : symbol.rects) {
            const double x = left + std::round(r.x) * module;
            const double y = square ? top + std::round(r.y) * module : top;
            const double w = std::max(1.0, std::round(r.width)) * module;
            const double h = square ? std::max(1.0, std::round(r.height)) * module : height;
            fillDevice(x, y, x + w, y + h);
        }
    } else {
        // Less than two pixels a module (a small on-screen preview): each edge on its nearest pixel
        // so the symbol keeps its width.
        const double step = fitted;
        const double left = area.left() + (area.width() - step * symbol.columns) / 2;
        const double top = square ? area.top() + (area.height() - step * rows) / 2 : area.top();
        for (const auto& r : symbol.rects) {
            const double x0 = std::round(left + r.x * step);
            const double x1 = std::max(x0 + 1, std::round(left + (r.x + r.width) * step));
            const double y0 = square ? std::round(top + r.y * step) : std::round(area.top());
            const double y1 = square ? std::max(y0 + 1, std::round(top + (r.y + r.height) * step))
                                     : std::round(area.bottom());
            fillDevice(x0, y0, x1, y1);
        }
    }
    painter.restore();
}

// One line of text centred in `box`, cut with an ellipsis when it does not fit.
void drawCentredCardLine(QPainter& painter, const QRectF& box, const QString& text, const CardFont& font,
                         const QColor& color) {
    const CardTextBlock line = layOutCardText(elidedCardText(text, font, box.width()), font,
                                              cardTextOption(Qt::AlignHCenter, false), box.width());
    painter.save();
    painter.setPen(color);
    line.draw(painter, QPointF(box.left(), box.top() + (box.height() - line.height) / 2), std::nullopt, 1);
    painter.restore();
}

}  // namespace

void CardSidePainter::paintBarcode(QPainter& painter, const QRectF& box, std::string_view data, const QColor& color,
                                   bool showText, double scale) const {
    const std::string value = library_cards::normalizedBarcodeData(data);
    const double sidePad = std::clamp(box.width() * 0.06, 6.0, 14.0);
    const double endPad = std::clamp(box.height() * 0.04, 2.0, 5.0);
    const QRectF inner = box.adjusted(sidePad, endPad, -sidePad, -endPad);
    if (inner.width() <= 0 || inner.height() <= 0) return;
    const double textRoom = showText ? 12 * scale : 0;
    const QRectF bars(inner.left(), inner.top(), inner.width(), std::max(0.0, inner.height() - textRoom));
    if (const auto symbol = _encoder.code128(value); symbol && bars.height() > 0) {
        fillSymbolSnapped(painter, bars, *symbol, false, color);
    }
    if (showText) {
        const QRectF line(inner.left(), bars.bottom() + 2 * scale, inner.width(), 10 * scale);
        drawCentredCardLine(painter, line, QString::fromStdString(value), cardFont("Inter", 8 * scale, 800, false),
                            color);
    }
}

void CardSidePainter::paintQrCode(QPainter& painter, const QRectF& box, std::string_view data,
                                  const QColor& color) const {
    const double side = std::max(8.0, std::min(box.width(), box.height()) * 0.88);
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    if (const auto symbol = _encoder.qrCode(library_cards::normalizedCodeData(data))) {
        fillSymbolSnapped(painter, square, *symbol, true, color);
    }
}

void CardSidePainter::paintBarcodeSafety(QPainter& painter, const QRectF& box,
                                         const library_cards::BarcodeSafety& safety, double scale) const {
    const std::string message = library_cards::barcodeSafetyMessage(_options.language, safety);
    if (message.empty()) return;
    const QColor ink(0x92, 0x40, 0x0E);
    const double iconSize = std::max(9.0, 12 * scale);
    const CardFont font = cardFont("Inter", std::max(7.0, 9 * scale), 900, false);
    const double stripWidth = box.width() - 8 * scale;
    const double textWidth = stripWidth - 10 * scale - iconSize - 3 * scale;
    if (stripWidth <= 0 || textWidth <= 0) return;

    // At most three lines of 1.05 line height, the third cut with an ellipsis when more follow.
    const double lineHeight = cardLineHeight(font) * 1.05;
    const QString text = QString::fromStdString(message);
    const QTextOption wrapping = cardTextOption(Qt::AlignLeft, true);
    QStringList lines;
    {
        const CardTextBlock block = layOutCardText(text, font, wrapping, textWidth, 3);
        for (int i = 0; i < std::min(3, block.lineCount); ++i) {
            const QTextLine line = block.layout->lineAt(i);
            lines << (i == 2 && block.lineCount > 3 ? elidedCardText(text.mid(line.textStart()), font, textWidth)
                                                    : text.mid(line.textStart(), line.textLength()).trimmed());
        }
    }
    const double contentHeight = std::max(iconSize, lineHeight * lines.size());
    const double stripHeight = contentHeight + 6 * scale;
    const QRectF strip(box.left() + 4 * scale, box.bottom() - 4 * scale - stripHeight, stripWidth, stripHeight);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor fill(0xFF, 0xF7, 0xED);
    fill.setAlphaF(0.96f);
    painter.setPen(QPen(QColor(0xF5, 0x9E, 0x0B), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(strip.adjusted(0.5, 0.5, -0.5, -0.5), 7 * scale, 7 * scale);
    const QRectF iconBox(strip.left() + 5 * scale, strip.top() + 3 * scale, iconSize, iconSize);
    paintPlaceholderIcon(painter, iconBox, CardPlaceholderIcon::Warning, iconSize, ink);
    painter.setPen(ink);
    double y = strip.top() + 3 * scale;
    for (const QString& line : lines) {
        layOutCardText(line, font, cardTextOption(Qt::AlignLeft, false), textWidth)
            .draw(painter, QPointF(iconBox.right() + 3 * scale, y), std::nullopt, 1);
        y += lineHeight;
    }
    painter.restore();
}

}  // namespace shelvora::card_printing
