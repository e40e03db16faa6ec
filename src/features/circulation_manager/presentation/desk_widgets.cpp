#include "features/circulation_manager/presentation/desk_widgets.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <nlohmann/json.hpp>

#include "core/api/remote_image_bytes.h"
#include "core/config/paths.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/async_task.h"
#include "features/audit/domain/audit_actor_image.h"
#include "features/circulation_manager/domain/desk_lookup_status.h"

namespace shelvora::desk_widgets {
namespace {

// Where a desk picture comes from: an https address, or a file inside the data folder.
ActorImageSource deskPictureSource(const std::string& source) {
    std::vector<std::filesystem::path> folders;
    try {
        folders.push_back(PathHelper::getDataDirectorySync());
    } catch (const std::exception&) {
    }
    return resolveActorImage(source, folders);
}

// The picture cropped to cover the box, with rounded corners.
QPixmap deskRoundedPicture(QPixmap image, QSize box, int radius) {
    if (image.isNull()) return {};
    image = image.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap rounded(box);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(box)), radius, radius);
    painter.setClipPath(clip);
    painter.drawPixmap((box.width() - image.width()) / 2, (box.height() - image.height()) / 2, image);
    return rounded;
}

void showDeskPicture(QLabel* label, const QPixmap& picture) {
    label->setText(QString());
    label->setPixmap(picture);
    label->setProperty("hasImage", true);
}

QLabel* deskImageBox(const std::string& source, QSize box, int radius, int fillPercent, const QString& placeholder,
                     int glyphSize, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedSize(box);
    label->setAlignment(Qt::AlignCenter);
    const QColor fill = withAlpha(kDeskAccent, fillPercent);
    const QColor border = withAlpha(kDeskAccent, 22);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: %3px; color: %4; }")
                             .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb))
                             .arg(radius)
                             .arg(QColor(kDeskAccent).name()));
    label->setText(placeholder);
    label->setFont(AppTheme::textFont(glyphSize));
    label->setProperty("hasImage", false);
    const ActorImageSource resolved = deskPictureSource(source);
    if (resolved.kind == ActorImageSource::Kind::File) {
        const QPixmap picture = deskRoundedPicture(QPixmap(QString::fromStdString(resolved.location)), box, radius);
        if (!picture.isNull()) showDeskPicture(label, picture);
    } else if (resolved.kind == ActorImageSource::Kind::Web) {
        // The placeholder stays until the picture has arrived; a picture that fails keeps it.
        runInBackground(
            label,
            [url = resolved.location] {
                QImage image;
                if (const auto bytes = RemoteImageBytes::shared().fetch(url)) {
                    image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()));
                }
                return image;
            },
            [label, box, radius](const QImage& image) {
                const QPixmap picture = deskRoundedPicture(QPixmap::fromImage(image), box, radius);
                if (!picture.isNull()) showDeskPicture(label, picture);
            });
    }
    return label;
}

}  // namespace

QColor withAlpha(QRgb rgb, int percent) {
    QColor colour = QColor::fromRgb(rgb);
    colour.setAlpha(percent * 255 / 100);
    return colour;
}

QColor borderColour() { return QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).border); }

QFrame* surface(QWidget* parent) {
    auto* frame = new QFrame(parent);
    AppTheme::setCard(frame);
    return frame;
}

QLabel* statusChip(const QString& label, QColor colour, QWidget* parent) {
    auto* chip = new QLabel(label, parent);
    chip->setObjectName(QStringLiteral("desk-status-chip"));
    QColor fill = colour;
    fill.setAlpha(26);
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 3px 10px; "
                                       "font-weight: 800; font-size: 12px; }")
                            .arg(colour.name(), fill.name(QColor::HexArgb)));
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

QLabel* memberPhoto(const nlohmann::ordered_json& member, int side, QWidget* parent) {
    const int radius = side <= 44 ? 14 : 18;
    const int glyph = side >= 112 ? 48 : (side <= 44 ? 20 : 28);
    auto* photo = deskImageBox(desk_status::memberImageSource(member), QSize(side, side), radius, 10,
                               QStringLiteral("\U0001F464"), glyph, parent);
    photo->setObjectName(QStringLiteral("desk-member-photo"));
    return photo;
}

QLabel* itemCover(const nlohmann::ordered_json& item, bool compact, QWidget* parent) {
    const QSize box = compact ? QSize(34, 42) : QSize(52, 68);
    auto* cover = deskImageBox(desk_status::itemCoverSource(item), box, 12, 8, QStringLiteral("\U0001F4D6"),
                               compact ? 18 : 24, parent);
    cover->setObjectName(QStringLiteral("desk-item-cover"));
    return cover;
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

QString cellText(const nlohmann::ordered_json& row, std::initializer_list<const char*> keys) {
    const std::string text = desk_status::firstText(row, keys);
    return QString::fromStdString(text.empty() ? "-" : text);
}

}  // namespace shelvora::desk_widgets
