#include "features/auth/presentation/sign_in_icons.h"

#include <QPainter>
#include <QPainterPath>

#include "core/widgets/status_icons.h"

namespace shelvora::SignInIcons {

namespace {

QPen strokeOf(const QColor& colour, qreal width = 2.0) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

}  // namespace

QPixmap atSign(int size, const QColor& colour) {
    return StatusIcons::drawOnGrid(size, [&](QPainter& p) {
        p.setPen(strokeOf(colour));
        p.drawEllipse(QPointF(12, 12), 4, 4);
        QPainterPath path;
        path.moveTo(16, 8);
        path.lineTo(16, 14);
        path.cubicTo(16, 17, 21, 17, 21, 12);
        path.arcTo(QRectF(3, 3, 18, 18), 0, 300);
        p.drawPath(path);
    });
}

QPixmap lock(int size, const QColor& colour) {
    return StatusIcons::drawOnGrid(size, [&](QPainter& p) {
        p.setPen(strokeOf(colour));
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(8, 11);
        shackle.lineTo(8, 8);
        shackle.arcTo(QRectF(8, 4, 8, 8), 180, -180);
        shackle.lineTo(16, 11);
        p.drawPath(shackle);
    });
}

QPixmap eye(int size, const QColor& colour, bool crossed) {
    return StatusIcons::drawOnGrid(size, [&](QPainter& p) {
        p.setPen(strokeOf(colour));
        QPainterPath outline;
        outline.moveTo(2, 12);
        outline.quadTo(12, 2, 22, 12);
        outline.quadTo(12, 22, 2, 12);
        p.drawPath(outline);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (crossed) p.drawLine(QPointF(4, 20), QPointF(20, 4));
    });
}

QPixmap gear(int size, const QColor& colour) {
    return StatusIcons::drawOnGrid(size, [&](QPainter& p) {
        p.setPen(strokeOf(colour));
        p.drawEllipse(QPointF(12, 12), 3, 3);
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(12, 12);
            p.rotate(i * 45.0);
            p.drawLine(QPointF(0, -6.5), QPointF(0, -9.5));
            p.restore();
        }
        p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
    });
}

QPixmap camera(int size, const QColor& colour) {
    return StatusIcons::drawOnGrid(size, [&](QPainter& p) {
        p.setPen(strokeOf(colour));
        QPainterPath body;
        body.moveTo(3, 8);
        body.lineTo(7, 8);
        body.lineTo(9, 5);
        body.lineTo(15, 5);
        body.lineTo(17, 8);
        body.lineTo(21, 8);
        body.lineTo(21, 19);
        body.lineTo(3, 19);
        body.closeSubpath();
        p.drawPath(body);
        p.drawEllipse(QPointF(12, 13), 3.5, 3.5);
    });
}

QPixmap image(int size, const QColor& colour) {
    return StatusIcons::drawOnGrid(size, [&](QPainter& p) {
        p.setPen(strokeOf(colour));
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        p.drawEllipse(QPointF(8.5, 9.5), 1.5, 1.5);
        QPainterPath hills;
        hills.moveTo(4, 18);
        hills.lineTo(10, 12);
        hills.lineTo(14, 16);
        hills.lineTo(16, 14);
        hills.lineTo(20, 18);
        p.drawPath(hills);
    });
}

QPixmap googleMark(int size) {
    // A ring in the four brand colours with a bar into its middle, read as a "G".
    return StatusIcons::drawOnGrid(size, [](QPainter& p) {
        const QRectF ring(4, 4, 16, 16);
        const struct {
            int start;
            int span;
            QRgb colour;
        } arcs[] = {{40, 100, 0xFFEA4335}, {140, 90, 0xFFFBBC05}, {230, 90, 0xFF34A853}, {320, 40, 0xFF4285F4}};
        for (const auto& arc : arcs) {
            p.setPen(QPen(QColor::fromRgba(arc.colour), 3.6, Qt::SolidLine, Qt::FlatCap));
            p.drawArc(ring, arc.start * 16, arc.span * 16);
        }
        p.setPen(QPen(QColor::fromRgba(0xFF4285F4), 3.6, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(12.5, 12), QPointF(20, 12));
    });
}

QPixmap microsoftMark(int size) {
    return StatusIcons::drawOnGrid(size, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.fillRect(QRectF(3, 3, 8.5, 8.5), QColor::fromRgb(0xF25022));
        p.fillRect(QRectF(12.5, 3, 8.5, 8.5), QColor::fromRgb(0x7FBA00));
        p.fillRect(QRectF(3, 12.5, 8.5, 8.5), QColor::fromRgb(0x00A4EF));
        p.fillRect(QRectF(12.5, 12.5, 8.5, 8.5), QColor::fromRgb(0xFFB900));
    });
}

}  // namespace shelvora::SignInIcons
