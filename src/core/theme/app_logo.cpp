#include "core/theme/app_logo.h"

#include <QPainter>
#include <QSvgRenderer>

#include "core/theme/app_assets.h"

namespace shelvora::AppLogo {

QString resourcePath() { return QStringLiteral(":/shelvora/shelvora_logo.svg"); }

QPixmap pixmap(QSize size, qreal devicePixelRatio) {
    AppAssets::ensureResources();
    QPixmap result(size * devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    QSvgRenderer renderer(resourcePath());
    if (!renderer.isValid()) return result;
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return result;
}

QIcon icon() {
    // Drawn at the usual icon sizes here rather than relying on the SVG icon-engine plugin.
    QIcon result;
    for (int side : {16, 24, 32, 48, 64, 128, 256}) result.addPixmap(pixmap(QSize(side, side)));
    return result;
}

}  // namespace shelvora::AppLogo
