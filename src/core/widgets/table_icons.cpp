#include "core/widgets/table_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

#include "core/widgets/status_icons.h"

namespace shelvora::TableIcons {

namespace {

QPixmap tableStroked(int size, const QColor& colour, const std::function<void(QPainter&)>& paint) {
    return StatusIcons::drawOnGrid(size, [&](QPainter& p) {
        p.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        paint(p);
    });
}

}  // namespace

QPixmap moreVertical(int size, const QColor& colour) {
    return StatusIcons::drawOnGrid(size, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        for (const qreal y : {5.5, 12.0, 18.5}) p.drawEllipse(QPointF(12, y), 1.9, 1.9);
    });
}

QPixmap deleteBin(int size, const QColor& colour) {
    return tableStroked(size, colour, [](QPainter& p) {
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        p.drawPolyline(QPolygonF({QPointF(9, 6.5), QPointF(9.5, 3.5), QPointF(14.5, 3.5), QPointF(15, 6.5)}));
        QPainterPath bin;
        bin.moveTo(6, 6.5);
        bin.lineTo(7.2, 19.2);
        bin.quadTo(7.4, 20.5, 8.7, 20.5);
        bin.lineTo(15.3, 20.5);
        bin.quadTo(16.6, 20.5, 16.8, 19.2);
        bin.lineTo(18, 6.5);
        p.drawPath(bin);
        p.drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
        p.drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
    });
}

QPixmap chevronStart(int size, const QColor& colour) {
    return tableStroked(size, colour, [](QPainter& p) {
        p.drawPolyline(QPolygonF({QPointF(14.5, 6), QPointF(8.5, 12), QPointF(14.5, 18)}));
    });
}

QPixmap chevronEnd(int size, const QColor& colour) {
    return tableStroked(size, colour, [](QPainter& p) {
        p.drawPolyline(QPolygonF({QPointF(9.5, 6), QPointF(15.5, 12), QPointF(9.5, 18)}));
    });
}

QPixmap history(int size, const QColor& colour) {
    return tableStroked(size, colour, [](QPainter& p) {
        p.drawArc(QRectF(3.5, 3.5, 17, 17), 200 * 16, -290 * 16);
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(4.2, 11.8), QPointF(8, 10.6)}));
        p.drawPolyline(QPolygonF({QPointF(12, 7.5), QPointF(12, 12), QPointF(15, 14)}));
    });
}

QPixmap clock(int size, const QColor& colour) {
    return tableStroked(size, colour, [](QPainter& p) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF({QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14)}));
    });
}

QPixmap person(int size, const QColor& colour) {
    return tableStroked(size, colour, [](QPainter& p) {
        p.drawEllipse(QPointF(12, 8), 4, 4);
        QPainterPath body;
        body.moveTo(4.5, 20.5);
        body.cubicTo(5, 15, 9, 14, 12, 14);
        body.cubicTo(15, 14, 19, 15, 19.5, 20.5);
        p.drawPath(body);
    });
}

QPixmap mail(int size, const QColor& colour) {
    return tableStroked(size, colour, [](QPainter& p) {
        p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(3.5, 6.5), QPointF(12, 13), QPointF(20.5, 6.5)}));
    });
}

QPixmap badge(int size, const QColor& colour) {
    return tableStroked(size, colour, [](QPainter& p) {
        p.drawRoundedRect(QRectF(4, 3.5, 16, 17), 2.5, 2.5);
        p.drawEllipse(QPointF(12, 10), 2.6, 2.6);
        p.drawLine(QPointF(8, 16.5), QPointF(16, 16.5));
    });
}

}  // namespace shelvora::TableIcons
