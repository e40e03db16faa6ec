#include "features/visitor_manager/presentation/visitor_avatar.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "core/api/remote_image_bytes.h"
#include "core/config/paths.h"
#include "core/theme/app_theme.h"
#include "core/widgets/async_task.h"
#include "core/widgets/control_icons.h"
#include "features/visitor_manager/domain/visitor_desk_rules.h"

namespace shelvora {
namespace {

constexpr QRgb kVisitorAvatarTeal = 0xFF14B8A6;

std::vector<std::filesystem::path> visitorPictureFolders() {
    try {
        return {PathHelper::getDataDirectorySync()};
    } catch (const std::exception&) {
        return {};
    }
}

// Reads and decodes the picture on a worker; an empty image when there is none to show.
QImage visitorDecodedPicture(const std::string& text) {
    const visitor_desk::ImageSource source = visitor_desk::imageSource(text, visitorPictureFolders());
    QImage image;
    switch (source.kind) {
        case visitor_desk::ImageSource::Kind::Data:
            image.loadFromData(reinterpret_cast<const uchar*>(source.bytes.data()), static_cast<int>(source.bytes.size()));
            break;
        case visitor_desk::ImageSource::Kind::File: image.load(QString::fromStdString(source.location)); break;
        case visitor_desk::ImageSource::Kind::Web:
            if (const auto bytes = RemoteImageBytes::shared().fetch(source.location)) {
                image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()));
            }
            break;
        case visitor_desk::ImageSource::Kind::None: break;
    }
    return image;
}

}  // namespace

QPixmap visitorPersonMark(int size, const QColor& colour, qreal ratio) {
    QPixmap mark(static_cast<int>(size * ratio), static_cast<int>(size * ratio));
    mark.setDevicePixelRatio(ratio);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const qreal s = size;
    painter.drawEllipse(QRectF(s * 0.32, s * 0.12, s * 0.36, s * 0.36));
    QPainterPath shoulders;
    shoulders.moveTo(s * 0.14, s * 0.9);
    shoulders.cubicTo(s * 0.14, s * 0.58, s * 0.86, s * 0.58, s * 0.86, s * 0.9);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
    return mark;
}

VisitorAvatar::VisitorAvatar(const nlohmann::ordered_json& member, int side, QWidget* parent)
    : QLabel(parent), _side(side) {
    setObjectName(QStringLiteral("visitor-avatar"));
    setFixedSize(side, side);
    setAlignment(Qt::AlignCenter);
    const QColor teal = QColor::fromRgba(kVisitorAvatarTeal);
    QColor fill = teal;
    fill.setAlpha(34);
    setStyleSheet(QStringLiteral("QLabel#visitor-avatar { background: %1; color: %2; border-radius: %3px; }")
                      .arg(fill.name(QColor::HexArgb), teal.name())
                      .arg(side / 2));
    setPixmap(visitorPersonMark(side * 3 / 5, teal, devicePixelRatioF()));
    const std::string picture = visitor_desk::memberImageText(member);
    if (picture.empty()) return;
    runInBackground(
        this, [picture] { return visitorDecodedPicture(picture); },
        [this](const QImage& image) { showPicture(image); });
}

void VisitorAvatar::showPicture(const QImage& image) {
    if (image.isNull()) return;
    const qreal ratio = devicePixelRatioF();
    const int side = static_cast<int>(_side * ratio);
    const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap round(side, side);
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, side, side));
    painter.setClipPath(clip);
    painter.drawImage((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled);
    painter.end();
    round.setDevicePixelRatio(ratio);
    setPixmap(round);
    _hasPicture = true;
}

VisitorItemCover::VisitorItemCover(const std::string& source, QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("visitor-item-cover"));
    setFixedSize(34, 48);
    setAlignment(Qt::AlignCenter);
    const QColor teal = QColor::fromRgba(kVisitorAvatarTeal);
    QColor fill = teal;
    fill.setAlpha(30);
    setStyleSheet(QStringLiteral("QLabel#visitor-item-cover { background: %1; border-radius: 7px; }").arg(fill.name(QColor::HexArgb)));
    setPixmap(ControlIcons::openBook(18, teal));
    if (source.empty()) return;
    runInBackground(
        this, [source] { return visitorDecodedPicture(source); }, [this](const QImage& image) { showPicture(image); });
}

void VisitorItemCover::showPicture(const QImage& image) {
    if (image.isNull()) return;
    const qreal ratio = devicePixelRatioF();
    const QSize size(static_cast<int>(34 * ratio), static_cast<int>(48 * ratio));
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap rounded(size);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size.width(), size.height()), 7 * ratio, 7 * ratio);
    painter.setClipPath(clip);
    painter.drawImage((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    painter.end();
    rounded.setDevicePixelRatio(ratio);
    setPixmap(rounded);
    _hasPicture = true;
}

}  // namespace shelvora

#include "moc_visitor_avatar.cpp"
