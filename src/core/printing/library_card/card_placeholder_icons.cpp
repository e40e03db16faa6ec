// Pictures and the glyphs that stand in for missing ones. Drawn as paths, so that a side can be
// painted off the UI thread (pixmaps belong to the UI thread).
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "core/printing/library_card/card_side_painter.h"

namespace shelvora::card_printing {

void CardSidePainter::paintPicture(QPainter& painter, const QRectF& box, const QImage& picture, const QColor& color,
                                   double iconSize) {
    if (picture.isNull() || box.isEmpty()) {
        paintPlaceholderIcon(painter, box, CardPlaceholderIcon::MemberPhoto, iconSize, color);
        return;
    }
    // Cover: the centre part of the picture with the box's proportions.
    const double ratio = box.width() / box.height();
    QRectF source(picture.rect());
    if (source.width() > source.height() * ratio) {
        const double width = source.height() * ratio;
        source = QRectF(source.left() + (source.width() - width) / 2, source.top(), width, source.height());
    } else {
        const double height = source.width() / ratio;
        source = QRectF(source.left(), source.top() + (source.height() - height) / 2, source.width(), height);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(box, picture, source);
    painter.restore();
}

void CardSidePainter::paintPlaceholderIcon(QPainter& painter, const QRectF& box, CardPlaceholderIcon icon, double size,
                                           const QColor& color) {
    if (size <= 0) return;
    const QRectF area(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
    const double u = size / 24;  // the glyphs are drawn on a 24-unit grid
    const auto at = [&](double x, double y) { return QPointF(area.left() + x * u, area.top() + y * u); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    switch (icon) {
        case CardPlaceholderIcon::MemberPhoto: {
            painter.drawEllipse(at(12, 8), 4 * u, 4 * u);
            QPainterPath body;
            body.moveTo(at(4, 20));
            body.cubicTo(at(4, 14.5), at(8, 13.5), at(12, 13.5));
            body.cubicTo(at(16, 13.5), at(20, 14.5), at(20, 20));
            body.closeSubpath();
            painter.drawPath(body);
            break;
        }
        case CardPlaceholderIcon::Logo: {
            QPainterPath building;
            building.moveTo(at(3, 10));
            building.lineTo(at(12, 4));
            building.lineTo(at(21, 10));
            building.closeSubpath();
            building.addRect(QRectF(at(3, 19), at(21, 21)));
            for (double x : {5.0, 10.5, 16.0}) building.addRect(QRectF(at(x, 11.5), at(x + 3, 18)));
            painter.drawPath(building);
            break;
        }
        case CardPlaceholderIcon::Image: {
            painter.setPen(QPen(color, 2 * u));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(at(3, 4), at(21, 20)), 2 * u, 2 * u);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(at(9, 9), 1.8 * u, 1.8 * u);
            QPolygonF hills{at(5, 18), at(10, 12.5), at(13, 15.5), at(15.5, 13), at(19, 18)};
            painter.drawPolygon(hills);
            break;
        }
        case CardPlaceholderIcon::Warning: {
            QPainterPath triangle;
            triangle.moveTo(at(12, 2.5));
            triangle.lineTo(at(23, 21.5));
            triangle.lineTo(at(1, 21.5));
            triangle.closeSubpath();
            triangle.addRoundedRect(QRectF(at(10.8, 8.5), at(13.2, 15.5)), u, u);
            triangle.addEllipse(at(12, 18.2), 1.3 * u, 1.3 * u);
            triangle.setFillRule(Qt::OddEvenFill);
            painter.drawPath(triangle);
            break;
        }
    }
    painter.restore();
}

}  // namespace shelvora::card_printing
