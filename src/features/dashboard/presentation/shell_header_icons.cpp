#include "features/dashboard/presentation/shell_header_icons.h"

#include <QPainter>
#include <QPainterPath>

#include "core/widgets/status_icons.h"

namespace shelvora::ShellHeaderIcons {

namespace {

QPen headerIconPen(const QColor& colour) {
    QPen pen(colour, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

}  // namespace

QPixmap bell(int size, const QColor& colour) {
    return StatusIcons::drawOnGrid(size, [&](QPainter& p) {
        p.setPen(headerIconPen(colour));
        QPainterPath path;
        path.moveTo(6, 17);
        path.lineTo(6, 11);
        path.cubicTo(6, 7, 8.5, 4.5, 12, 4.5);
        path.cubicTo(15.5, 4.5, 18, 7, 18, 11);
        path.lineTo(18, 17);
        path.lineTo(19.5, 18.5);
        path.lineTo(4.5, 18.5);
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(10, 21), QPointF(14, 21));
    });
}

QPixmap menu(int size, const QColor& colour) {
    return StatusIcons::drawOnGrid(size, [&](QPainter& p) {
        p.setPen(headerIconPen(colour));
        for (const qreal y : {6.5, 12.0, 17.5}) p.drawLine(QPointF(4, y), QPointF(20, y));
    });
}

QPixmap back(int size, const QColor& colour, bool rightToLeft) {
    return StatusIcons::drawOnGrid(size, [&](QPainter& p) {
        p.setPen(headerIconPen(colour));
        if (rightToLeft) p.translate(24, 0), p.scale(-1, 1);
        p.drawLine(QPointF(19, 12), QPointF(5, 12));
        p.drawLine(QPointF(11, 6), QPointF(5, 12));
        p.drawLine(QPointF(11, 18), QPointF(5, 12));
    });
}

QPixmap logout(int size, const QColor& colour) {
    return StatusIcons::drawOnGrid(size, [&](QPainter& p) {
        p.setPen(headerIconPen(colour));
        p.drawPolyline(QPolygonF({QPointF(10, 4), QPointF(5, 4), QPointF(5, 20), QPointF(10, 20)}));
        p.drawLine(QPointF(10, 12), QPointF(20, 12));
        p.drawLine(QPointF(16, 8), QPointF(20, 12));
        p.drawLine(QPointF(16, 16), QPointF(20, 12));
    });
}

QPixmap person(int size, const QColor& colour) {
    return StatusIcons::drawOnGrid(size, [&](QPainter& p) {
        p.setPen(headerIconPen(colour));
        p.drawEllipse(QPointF(12, 8.5), 3.8, 3.8);
        p.drawArc(QRectF(5, 14, 14, 12), 0, 180 * 16);
    });
}

QPixmap library(int size, const QColor& colour) {
    return StatusIcons::drawOnGrid(size, [&](QPainter& p) {
        p.setPen(headerIconPen(colour));
        p.drawPolyline(QPolygonF({QPointF(3.5, 9), QPointF(12, 4), QPointF(20.5, 9)}));
        for (const qreal x : {6.5, 10.5, 13.5, 17.5}) p.drawLine(QPointF(x, 10.5), QPointF(x, 17));
        p.drawLine(QPointF(4, 19.5), QPointF(20, 19.5));
    });
}

QPixmap sparkle(int size, const QColor& colour) {
    return StatusIcons::drawOnGrid(size, [&](QPainter& p) {
        QPainterPath star;
        star.moveTo(12, 2);
        star.quadTo(13, 11, 22, 12);
        star.quadTo(13, 13, 12, 22);
        star.quadTo(11, 13, 2, 12);
        star.quadTo(11, 11, 12, 2);
        p.fillPath(star, colour);
    });
}

QPixmap settings(int size, const QColor& colour) {
    return StatusIcons::drawOnGrid(size, [&](QPainter& p) {
        p.setPen(headerIconPen(colour));
        p.drawEllipse(QPointF(12, 12), 3, 3);
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(12, 12);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, 6), QPointF(0, 8.5));
            p.restore();
        }
        p.drawEllipse(QPointF(12, 12), 6, 6);
    });
}

QPixmap guide(int size, const QColor& colour) {
    return StatusIcons::drawOnGrid(size, [&](QPainter& p) {
        p.setPen(headerIconPen(colour));
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawArc(QRectF(9, 6.5, 6, 6), -90 * 16, 270 * 16);
        p.drawLine(QPointF(12, 12.5), QPointF(12, 14));
        p.drawPoint(QPointF(12, 17));
    });
}

}  // namespace shelvora::ShellHeaderIcons
