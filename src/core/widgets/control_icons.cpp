#include "core/widgets/control_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "core/widgets/status_icons.h"

namespace shelvora::ControlIcons {

namespace {

using StatusIcons::drawOnGrid;

QPen line(const QColor& colour, qreal width = 2.0) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Outline icons: a 2-unit stroke, no fill.
QPixmap stroked(int size, const QColor& colour, const std::function<void(QPainter&)>& paint) {
    return drawOnGrid(size, [&](QPainter& p) {
        p.setPen(line(colour));
        p.setBrush(Qt::NoBrush);
        paint(p);
    });
}

}  // namespace

QPixmap checkCircleOutline(int size, const QColor& colour) {
    return stroked(size, colour, [](QPainter& p) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF({QPointF(8, 12.3), QPointF(11, 15.2), QPointF(16.2, 9.4)}));
    });
}

QPixmap errorCircleOutline(int size, const QColor& colour) {
    return stroked(size, colour, [&](QPainter& p) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 7.5), QPointF(12, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(12, 16.3), 1.25, 1.25);
    });
}

QPixmap warningTriangle(int size, const QColor& colour) {
    return stroked(size, colour, [&](QPainter& p) {
        QPainterPath triangle;
        triangle.moveTo(10.3, 4.2);
        triangle.quadTo(12, 1.8, 13.7, 4.2);
        triangle.lineTo(21.2, 17.6);
        triangle.quadTo(22.4, 20.2, 19.6, 20.2);
        triangle.lineTo(4.4, 20.2);
        triangle.quadTo(1.6, 20.2, 2.8, 17.6);
        triangle.closeSubpath();
        p.drawPath(triangle);
        p.drawLine(QPointF(12, 9), QPointF(12, 13.5));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(12, 16.8), 1.2, 1.2);
    });
}

QPixmap infoCircle(int size, const QColor& colour) { return StatusIcons::info(size, colour); }

QPixmap close(int size, const QColor& colour) {
    return stroked(size, colour, [](QPainter& p) {
        p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
    });
}

QPixmap plus(int size, const QColor& colour) {
    return stroked(size, colour, [](QPainter& p) {
        p.drawLine(QPointF(12, 5.5), QPointF(12, 18.5));
        p.drawLine(QPointF(5.5, 12), QPointF(18.5, 12));
    });
}

QPixmap check(int size, const QColor& colour) {
    return drawOnGrid(size, [&](QPainter& p) {
        p.setPen(line(colour, 2.6));
        p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(9.5, 17), QPointF(19, 7)}));
    });
}

QPixmap chevronDown(int size, const QColor& colour) {
    return stroked(size, colour, [](QPainter& p) {
        p.drawPolyline(QPolygonF({QPointF(6.5, 9.5), QPointF(12, 15), QPointF(17.5, 9.5)}));
    });
}

QPixmap search(int size, const QColor& colour) {
    return stroked(size, colour, [](QPainter& p) {
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(20, 20));
    });
}

QPixmap sun(int size, const QColor& colour) {
    return stroked(size, colour, [](QPainter& p) {
        p.drawEllipse(QPointF(12, 12), 4, 4);
        for (int ray = 0; ray < 8; ++ray) {
            const double angle = ray * M_PI / 4;
            p.drawLine(QPointF(12 + 7 * std::cos(angle), 12 + 7 * std::sin(angle)),
                       QPointF(12 + 9.5 * std::cos(angle), 12 + 9.5 * std::sin(angle)));
        }
    });
}

QPixmap moon(int size, const QColor& colour) {
    return stroked(size, colour, [](QPainter& p) {
        QPainterPath disc;
        disc.addEllipse(QPointF(11.5, 12.5), 8, 8);
        QPainterPath bite;
        bite.addEllipse(QPointF(16, 8), 6.5, 6.5);
        p.drawPath(disc.subtracted(bite));
    });
}

QPixmap monitor(int size, const QColor& colour) {
    return stroked(size, colour, [](QPainter& p) {
        p.drawRoundedRect(QRectF(3, 4, 18, 12), 2, 2);
        p.drawLine(QPointF(12, 16), QPointF(12, 20));
        p.drawLine(QPointF(8, 20), QPointF(16, 20));
    });
}

QPixmap translate(int size, const QColor& colour) {
    return stroked(size, colour, [](QPainter& p) {
        // A character sign on the left, a Latin "A" on the right.
        p.drawLine(QPointF(3, 6), QPointF(12, 6));
        p.drawLine(QPointF(7.5, 3.5), QPointF(7.5, 6));
        QPainterPath stroke;
        stroke.moveTo(10, 6);
        stroke.cubicTo(9, 10, 6, 13, 3.5, 14.5);
        p.drawPath(stroke);
        p.drawLine(QPointF(6, 9), QPointF(11.5, 14));
        p.drawPolyline(QPolygonF({QPointF(12.5, 21), QPointF(16.5, 11), QPointF(20.5, 21)}));
        p.drawLine(QPointF(14, 17.5), QPointF(19, 17.5));
    });
}

QPixmap table(int size, const QColor& colour) {
    return stroked(size, colour, [](QPainter& p) {
        p.drawRoundedRect(QRectF(3.5, 4.5, 17, 15), 2, 2);
        p.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
        p.drawLine(QPointF(3.5, 14.5), QPointF(20.5, 14.5));
        p.drawLine(QPointF(9.5, 9.5), QPointF(9.5, 19.5));
    });
}

QPixmap grid(int size, const QColor& colour) {
    return stroked(size, colour, [](QPainter& p) {
        for (const QPointF& corner : {QPointF(4, 4), QPointF(13.5, 4), QPointF(4, 13.5), QPointF(13.5, 13.5)}) {
            p.drawRoundedRect(QRectF(corner, QSizeF(6.5, 6.5)), 1.5, 1.5);
        }
    });
}

QPixmap lightBulb(int size, const QColor& colour) {
    return stroked(size, colour, [](QPainter& p) {
        QPainterPath bulb;
        bulb.moveTo(9, 17);
        bulb.cubicTo(9, 14, 5.5, 12.5, 5.5, 9);
        bulb.cubicTo(5.5, 5.2, 8.5, 2.8, 12, 2.8);
        bulb.cubicTo(15.5, 2.8, 18.5, 5.2, 18.5, 9);
        bulb.cubicTo(18.5, 12.5, 15, 14, 15, 17);
        bulb.closeSubpath();
        p.drawPath(bulb);
        p.drawLine(QPointF(9.5, 20.5), QPointF(14.5, 20.5));
    });
}

QPixmap refresh(int size, const QColor& colour) {
    return stroked(size, colour, [](QPainter& p) {
        p.drawArc(QRectF(4.5, 4.5, 15, 15), 30 * 16, 290 * 16);
        p.drawPolyline(QPolygonF({QPointF(19.8, 3.8), QPointF(19.8, 8.4), QPointF(15.2, 8.4)}));
    });
}

QPixmap copy(int size, const QColor& colour) {
    return stroked(size, colour, [](QPainter& p) {
        p.drawRoundedRect(QRectF(8.5, 8.5, 12, 12), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(15.5, 5), QPointF(15.5, 3.5), QPointF(3.5, 3.5), QPointF(3.5, 15.5),
                                  QPointF(5, 15.5)}));
    });
}

QPixmap download(int size, const QColor& colour) {
    return stroked(size, colour, [](QPainter& p) {
        p.drawLine(QPointF(12, 4), QPointF(12, 15));
        p.drawPolyline(QPolygonF({QPointF(7.5, 10.5), QPointF(12, 15), QPointF(16.5, 10.5)}));
        p.drawPolyline(QPolygonF({QPointF(4, 15), QPointF(4, 20), QPointF(20, 20), QPointF(20, 15)}));
    });
}

QPixmap pencil(int size, const QColor& colour) {
    return stroked(size, colour, [](QPainter& p) {
        p.drawPolygon(QPolygonF({QPointF(4, 20), QPointF(5, 15.5), QPointF(16, 4.5), QPointF(19.5, 8),
                                 QPointF(8.5, 19)}));
        p.drawLine(QPointF(13.5, 7), QPointF(17, 10.5));
    });
}

QPixmap pause(int size, const QColor& colour) {
    return drawOnGrid(size, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(6, 4.5, 4, 15), 1, 1);
        p.drawRoundedRect(QRectF(14, 4.5, 4, 15), 1, 1);
    });
}

QPixmap play(int size, const QColor& colour) {
    return drawOnGrid(size, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(7, 4.5), QPointF(19, 12), QPointF(7, 19.5)}));
    });
}

QPixmap crown(int size, const QColor& colour) {
    return drawOnGrid(size, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(3, 7), QPointF(8, 12), QPointF(12, 4), QPointF(16, 12), QPointF(21, 7),
                                 QPointF(19, 18), QPointF(5, 18)}));
        p.drawRoundedRect(QRectF(5, 19.3, 14, 2.2), 1, 1);
    });
}

QPixmap openBook(int size, const QColor& colour) {
    return drawOnGrid(size, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(2, 5), QPointF(11, 6.5), QPointF(11, 20), QPointF(2, 18.5)}));
        p.drawPolygon(QPolygonF({QPointF(22, 5), QPointF(13, 6.5), QPointF(13, 20), QPointF(22, 18.5)}));
    });
}

QPixmap bookmark(int size, const QColor& colour) {
    return drawOnGrid(size, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(6, 2.5), QPointF(18, 2.5), QPointF(18, 21.5), QPointF(12, 16.5),
                                 QPointF(6, 21.5)}));
    });
}

QPixmap idBadge(int size, const QColor& colour) {
    return drawOnGrid(size, [&](QPainter& p) {
        QPainterPath badge;
        badge.addRoundedRect(QRectF(4, 3, 16, 19), 3, 3);
        QPainterPath cutOut;
        cutOut.addEllipse(QPointF(12, 10), 3, 3);
        cutOut.addRoundedRect(QRectF(7.5, 15, 9, 3), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(badge.subtracted(cutOut));
    });
}

QPixmap heart(int size, const QColor& colour) {
    return drawOnGrid(size, [&](QPainter& p) {
        QPainterPath path;
        path.moveTo(12, 21);
        path.cubicTo(5, 15.5, 2, 12.5, 2, 8.5);
        path.cubicTo(2, 5.5, 4.4, 3.2, 7.3, 3.2);
        path.cubicTo(9.2, 3.2, 11, 4.2, 12, 5.8);
        path.cubicTo(13, 4.2, 14.8, 3.2, 16.7, 3.2);
        path.cubicTo(19.6, 3.2, 22, 5.5, 22, 8.5);
        path.cubicTo(22, 12.5, 19, 15.5, 12, 21);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(path);
    });
}

QPixmap phone(int size, const QColor& colour) {
    return stroked(size, colour, [&](QPainter& p) {
        p.drawRoundedRect(QRectF(7, 3, 10, 18), 2.5, 2.5);
        p.drawLine(QPointF(10.5, 17.5), QPointF(13.5, 17.5));
    });
}

QPixmap calendar(int size, const QColor& colour) {
    return stroked(size, colour, [&](QPainter& p) {
        p.drawRoundedRect(QRectF(4, 5.5, 16, 14.5), 2.5, 2.5);
        p.drawLine(QPointF(4, 10), QPointF(20, 10));
        p.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 7));
        p.drawLine(QPointF(15.5, 3.5), QPointF(15.5, 7));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        for (const QPointF& day : {QPointF(8.5, 13.5), QPointF(12, 13.5), QPointF(15.5, 13.5), QPointF(8.5, 16.8),
                                   QPointF(12, 16.8)}) {
            p.drawEllipse(day, 1.1, 1.1);
        }
    });
}

QPixmap arrowBack(int size, const QColor& colour, Qt::LayoutDirection direction) {
    const bool rtl = direction == Qt::RightToLeft;
    return stroked(size, colour, [rtl](QPainter& p) {
        if (rtl) p.setTransform(QTransform(-1, 0, 0, 1, 24, 0), true);
        p.drawLine(QPointF(19, 12), QPointF(5, 12));
        p.drawPolyline(QPolygonF({QPointF(11, 6), QPointF(5, 12), QPointF(11, 18)}));
    });
}

QPixmap chevronForward(int size, const QColor& colour, Qt::LayoutDirection direction) {
    const bool rtl = direction == Qt::RightToLeft;
    return stroked(size, colour, [rtl](QPainter& p) {
        if (rtl) p.setTransform(QTransform(-1, 0, 0, 1, 24, 0), true);
        p.drawPolyline(QPolygonF({QPointF(9.5, 6.5), QPointF(15, 12), QPointF(9.5, 17.5)}));
    });
}

QIcon icon(const QPixmap& pixmap) {
    QIcon result;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        result.addPixmap(pixmap, mode);
    }
    return result;
}

}  // namespace shelvora::ControlIcons
