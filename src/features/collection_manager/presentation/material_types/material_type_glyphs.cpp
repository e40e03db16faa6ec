#include "features/collection_manager/presentation/material_types/material_type_glyphs.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include "core/widgets/control_icons.h"

namespace shelvora {
namespace {

using material_config::MaterialTypeGlyph;

// Draws on a 24 x 24 grid.
void drawGlyph(QPainter& p, MaterialTypeGlyph glyph) {
    switch (glyph) {
        case MaterialTypeGlyph::Book:
            p.drawRoundedRect(QRectF(5, 3, 14, 18), 1.5, 1.5);
            p.drawLine(QPointF(8, 3), QPointF(8, 21));
            p.drawLine(QPointF(11, 8), QPointF(16, 8));
            break;
        case MaterialTypeGlyph::Document: {
            QPainterPath page;
            page.moveTo(6, 3);
            page.lineTo(14, 3);
            page.lineTo(18, 7);
            page.lineTo(18, 21);
            page.lineTo(6, 21);
            page.closeSubpath();
            p.drawPath(page);
            p.drawLine(QPointF(9, 11), QPointF(15, 11));
            p.drawLine(QPointF(9, 15), QPointF(15, 15));
            break;
        }
        case MaterialTypeGlyph::Periodical:
            p.drawRoundedRect(QRectF(3, 4, 18, 16), 1.5, 1.5);
            p.drawLine(QPointF(6, 8), QPointF(18, 8));
            p.drawRect(QRectF(6, 11, 5, 6));
            p.drawLine(QPointF(13, 12), QPointF(18, 12));
            p.drawLine(QPointF(13, 16), QPointF(18, 16));
            break;
        case MaterialTypeGlyph::Academic: {
            QPainterPath cap;
            cap.moveTo(2, 9);
            cap.lineTo(12, 4);
            cap.lineTo(22, 9);
            cap.lineTo(12, 14);
            cap.closeSubpath();
            p.drawPath(cap);
            p.drawLine(QPointF(6, 11), QPointF(6, 17));
            p.drawArc(QRectF(6, 12, 12, 8), 180 * 16, 180 * 16);
            break;
        }
        case MaterialTypeGlyph::Media: {
            p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
            QPainterPath play;
            play.moveTo(10, 9);
            play.lineTo(15, 12);
            play.lineTo(10, 15);
            play.closeSubpath();
            p.drawPath(play);
            break;
        }
        case MaterialTypeGlyph::Asset:
            p.drawRect(QRectF(4, 8, 16, 12));
            p.drawLine(QPointF(4, 12), QPointF(20, 12));
            p.drawRect(QRectF(9, 4, 6, 4));
            break;
        case MaterialTypeGlyph::Archive:
            p.drawRect(QRectF(3, 4, 18, 5));
            p.drawRect(QRectF(5, 9, 14, 11));
            p.drawLine(QPointF(10, 13), QPointF(14, 13));
            break;
        case MaterialTypeGlyph::Image:
            p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
            p.drawEllipse(QPointF(9, 9), 1.8, 1.8);
            p.drawPolyline(QPolygonF({QPointF(4, 18), QPointF(10, 13), QPointF(14, 16), QPointF(17, 13), QPointF(20, 16)}));
            break;
        case MaterialTypeGlyph::Equipment:
            p.drawEllipse(QPointF(12, 12), 3, 3);
            for (int i = 0; i < 8; ++i) {
                p.save();
                p.translate(12, 12);
                p.rotate(45.0 * i);
                p.drawLine(QPointF(0, -5.5), QPointF(0, -8.5));
                p.restore();
            }
            p.drawEllipse(QPointF(12, 12), 6, 6);
            break;
        case MaterialTypeGlyph::Map:
            p.drawPolygon(QPolygonF({QPointF(3, 6), QPointF(9, 4), QPointF(15, 6), QPointF(21, 4), QPointF(21, 18),
                                     QPointF(15, 20), QPointF(9, 18), QPointF(3, 20)}));
            p.drawLine(QPointF(9, 4), QPointF(9, 18));
            p.drawLine(QPointF(15, 6), QPointF(15, 20));
            break;
        case MaterialTypeGlyph::Audio:
            p.drawArc(QRectF(4, 4, 16, 16), 0, 180 * 16);
            p.drawRoundedRect(QRectF(3, 12, 4, 7), 1.5, 1.5);
            p.drawRoundedRect(QRectF(17, 12, 4, 7), 1.5, 1.5);
            break;
        case MaterialTypeGlyph::Disc:
            p.drawEllipse(QPointF(12, 12), 9, 9);
            p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
            break;
        case MaterialTypeGlyph::GovernmentDocument:
            p.drawPolyline(QPolygonF({QPointF(3, 9), QPointF(12, 4), QPointF(21, 9)}));
            p.drawLine(QPointF(3, 9), QPointF(21, 9));
            for (const double x : {6.0, 10.0, 14.0, 18.0}) p.drawLine(QPointF(x, 11), QPointF(x, 17));
            p.drawLine(QPointF(3, 20), QPointF(21, 20));
            break;
        case MaterialTypeGlyph::ArchiveBox:
            p.drawRect(QRectF(4, 7, 16, 13));
            p.drawPolyline(QPolygonF({QPointF(4, 7), QPointF(7, 3), QPointF(17, 3), QPointF(20, 7)}));
            p.drawRect(QRectF(9, 11, 6, 3));
            break;
    }
}

// A transparent pixmap of size logical pixels at the screen's pixel ratio.
QPixmap blankGlyphPixmap(int size) {
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

}  // namespace

QPixmap materialTypeGlyphPixmap(MaterialTypeGlyph glyph, int size, const QColor& colour) {
    QPixmap pixmap = blankGlyphPixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    QPen pen(colour, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    drawGlyph(painter, glyph);
    return pixmap;
}

QIcon materialPlusIcon(int size, const QColor& colour) {
    QPixmap pixmap = blankGlyphPixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, 2.0);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const qreal m = size * 0.2;
    painter.drawLine(QPointF(size / 2.0, m), QPointF(size / 2.0, size - m));
    painter.drawLine(QPointF(m, size / 2.0), QPointF(size - m, size / 2.0));
    return ControlIcons::icon(pixmap);
}

QIcon materialTypeIcon(std::string_view iconKey, int size, const QColor& colour) {
    return ControlIcons::icon(materialTypeGlyphPixmap(material_config::materialTypeGlyph(iconKey), size, colour));
}

}  // namespace shelvora
