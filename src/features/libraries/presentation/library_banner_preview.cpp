#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <filesystem>
#include <fstream>

#include "core/api/remote_image_bytes.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/async_task.h"
#include "features/dashboard/domain/organization_context.h"
#include "features/libraries/domain/library_form_state.h"
#include "features/libraries/presentation/library_form_dialog.h"
#include "features/libraries/presentation/library_manager_parts.h"

namespace shelvora {

namespace {

// A stored or chosen picture's bytes: a web address through the shared fetcher, a local file
// read whole when it is no larger than a banner the service takes; none otherwise.
QImage readLibraryBanner(const std::string& image) {
    std::string bytes;
    if (isWebAddress(image)) {
        if (auto fetched = RemoteImageBytes::shared().fetch(image)) bytes = std::move(*fetched);
    } else {
        std::error_code error;
        const auto size = std::filesystem::file_size(image, error);
        if (error || size > 2 * libraries::kMaxBannerBytes) return {};
        std::ifstream in(image, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    QImage picture;
    if (!bytes.empty()) picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    return picture;
}

}  // namespace

LibraryBannerPreview::LibraryBannerPreview(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumHeight(90);
    setMaximumHeight(200);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    _text = libraryText(&LibraryManagerTexts::chooseBanner);
}

void LibraryBannerPreview::showImage(const std::optional<std::string>& image) {
    const int request = ++*_request;
    _picture = QImage();
    if (!image) {
        _text = libraryText(&LibraryManagerTexts::chooseBanner);
        update();
        return;
    }
    _text.clear();
    update();
    std::weak_ptr<int> current = _request;
    const std::string source = *image;
    runInBackground(
        this, [source] { return readLibraryBanner(source); },
        [this, current, request](QImage picture) {
            // A later choice wins over a slower read of an earlier one.
            const auto shown = current.lock();
            if (!shown || *shown != request) return;
            _picture = std::move(picture);
            if (_picture.isNull()) _text = libraryText(&LibraryManagerTexts::noBanner);
            update();
        });
}

void LibraryBannerPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool dark = AppTheme::isDarkActive();
    const auto& colours = AppColors::forTheme(dark);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(area, 14, 14);
    painter.fillPath(clip, QColor::fromRgba(AppColors::withOpacity(0xFF14B8A6, dark ? 0.10 : 0.06).rgba()));
    if (!_picture.isNull()) {
        // Scaled to cover the area, centred, cut to its rounded corners.
        const QSizeF scaled = QSizeF(_picture.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(area.center().x() - scaled.width() / 2, area.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        painter.setClipPath(clip);
        painter.drawImage(target, _picture);
        painter.setClipping(false);
    } else if (!_text.isEmpty()) {
        painter.setPen(QColor::fromRgba(colours.mutedText));
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, _text);
    }
    QPen border(QColor::fromRgba(colours.border));
    border.setStyle(_picture.isNull() ? Qt::DashLine : Qt::SolidLine);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(clip);
}

void LibraryBannerPreview::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint())) {
        emit clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void LibraryBannerPreview::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace shelvora
