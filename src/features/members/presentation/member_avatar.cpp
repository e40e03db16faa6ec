#include "features/members/presentation/member_avatar.h"

#include <QPainter>
#include <QPainterPath>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

namespace shelvora {

QPixmap memberAvatarPixmap(const QString& initials, const QImage& photo, int size) {
    const qreal ratio = 2.0;
    QPixmap pixmap(static_cast<int>(size * ratio), static_cast<int>(size * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, size, size);
    QPainterPath path;
    path.addEllipse(circle);
    painter.fillPath(path, AppColors::withOpacity(AppColors::brandTeal, 0.18));
    if (!photo.isNull()) {
        painter.setClipPath(path);
        const QImage scaled = photo.scaled(QSize(size, size) * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawImage(circle, scaled);
    } else {
        painter.setPen(QColor(0x0f, 0x76, 0x6e));
        // 18 pixels in the large avatar (60 across); smaller circles scale it down.
        painter.setFont(AppTheme::textFont(std::max(11, size * 18 / 60), QFont::Black));
        painter.drawText(circle, Qt::AlignCenter, initials);
    }
    return pixmap;
}

}  // namespace shelvora
