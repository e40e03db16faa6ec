#include "features/reading_room/presentation/reading_room_in_house_cover.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "core/localization/reading_room_in_house_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"
#include "features/reading_room/domain/in_house_lending/in_house_lending_rules.h"

namespace shelvora {

namespace {
constexpr int kCoverRadius = 8;
constexpr QRgb kCoverTeal = 0xFF14B8A6;
}  // namespace

InHouseItemCover::InHouseItemCover(const nlohmann::ordered_json& row, bool show, int height, Fit fit, QWidget* parent)
    : QWidget(parent), _fit(fit) {
    setObjectName(QStringLiteral("reading-room-in-house-cover"));
    setFixedSize(qRound(height * 0.72), height);
    const auto& t = readingRoomInHouseTexts(LocalizationScope::current().language());
    setAccessibleName(LocalizationScope::text(t.noCover));
    const QString source = show ? QString::fromStdString(in_house_lending::inHouseCoverSource(row)) : QString();
    if (source.isEmpty()) return;
    QPointer<InHouseItemCover> self(this);
    const QString title = QString::fromStdString(in_house_lending::displayValue(row.value("item_title", nlohmann::ordered_json())));
    CoverPreviewFrame::loadPicture(this, source, [self, title](QPixmap picture) {
        if (!self || picture.isNull()) return;
        self->_picture = std::move(picture);
        self->setAccessibleName(title);
        self->update();
    });
}

void InHouseItemCover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kCoverRadius, kCoverRadius);
    painter.setClipPath(clip);
    const bool dark = AppTheme::isDarkActive();
    painter.fillRect(rect(), AppColors::withOpacity(kCoverTeal, dark ? 0.16 : 0.10));
    if (_picture.isNull()) {
        const int side = std::max(12, std::min(width(), height()) / 2);
        const QPixmap icon = ControlIcons::openBook(side, AppColors::withOpacity(kCoverTeal, 0.9));
        const QSize shown = icon.size() / icon.devicePixelRatio();
        painter.drawPixmap((width() - shown.width()) / 2, (height() - shown.height()) / 2, icon);
        return;
    }
    const QSize scaled = _picture.size().scaled(
        size(), _fit == Fit::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    painter.drawPixmap(target, _picture);
}

}  // namespace shelvora

#include "moc_reading_room_in_house_cover.cpp"
