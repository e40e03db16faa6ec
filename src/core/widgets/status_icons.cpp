#include "core/widgets/status_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>

#include <functional>

namespace shelvora::StatusIcons {

QPixmap drawOnGrid(int size, const std::function<void(QPainter&)>& paint) {
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    paint(painter);
    return pixmap;
}

namespace {
const auto draw = drawOnGrid;
}  // namespace

QPixmap checkCircle(int size, const QColor& colour) {
    return draw(size, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(12, 12), 10, 10);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        QPainterPath tick;
        tick.moveTo(7, 12.5);
        tick.lineTo(10.5, 16);
        tick.lineTo(17, 9);
        p.strokePath(tick, QPen(Qt::black, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    });
}

QPixmap errorCircle(int size, const QColor& colour) {
    return draw(size, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(12, 12), 10, 10);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(10.9, 6.5, 2.2, 7.5), 1.1, 1.1);
        p.drawEllipse(QPointF(12, 16.8), 1.3, 1.3);
    });
}

QPixmap info(int size, const QColor& colour) {
    return draw(size, [&](QPainter& p) {
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(11, 10.5, 2, 6.5), 1, 1);
        p.drawEllipse(QPointF(12, 7.8), 1.25, 1.25);
    });
}

QPixmap wrench(int size, const QColor& colour) {
    return draw(size, [&](QPainter& p) {
        // An open-end wrench lying from the lower left to the upper right.
        QPainterPath handle;
        handle.moveTo(5, 19);
        handle.lineTo(13.5, 10.5);
        QPainterPathStroker stroker;
        stroker.setWidth(4);
        stroker.setCapStyle(Qt::RoundCap);
        QPainterPath shape = stroker.createStroke(handle);
        QPainterPath head;
        head.addEllipse(QPointF(15.5, 8.5), 5.5, 5.5);
        shape = shape.united(head);
        // The jaw: a slot from the head's centre out through its upper right edge.
        QPainterPath jaw;
        jaw.addRoundedRect(QRectF(-1.8, -9, 3.6, 9), 1.2, 1.2);
        QTransform toHead;
        toHead.translate(15.8, 8.2);
        toHead.rotate(45);
        shape = shape.subtracted(toHead.map(jaw));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(shape.simplified());
    });
}

QPixmap restart(int size, const QColor& colour) {
    return draw(size, [&](QPainter& p) {
        p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // Most of a circle, open at the top right, with the arrow head at its start.
        p.drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, 300 * 16);
        QPainterPath head;
        head.moveTo(15.2, 3.0);
        head.lineTo(16.2, 6.6);
        head.lineTo(12.6, 7.6);
        p.drawPath(head);
    });
}

}  // namespace shelvora::StatusIcons
