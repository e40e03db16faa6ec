#include "core/widgets/hover_image_preview.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/window_overlay_dialog.h"

namespace shelvora {

namespace {

constexpr int kMargin = 14;
constexpr int kLongPressMs = 500;

// The picture on a card: a white (dark slate) rounded card with a light border, the image 8 in,
// clipped to `radius` and scaled to cover.
class ImageCard : public QWidget {
public:
    ImageCard(const QPixmap& image, int radius, int cardRadius, QWidget* parent)
        : QWidget(parent), _image(image), _radius(radius), _cardRadius(cardRadius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const bool dark = AppTheme::isDarkActive();
        painter.setPen(QPen(dark ? QColor(0x33, 0x41, 0x55) : QColor(0xE2, 0xE8, 0xF0), 2));
        painter.setBrush(dark ? QColor(0x1E, 0x29, 0x3B) : QColor(Qt::white));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), _cardRadius, _cardRadius);
        const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
        QPainterPath clip;
        clip.addRoundedRect(area, _radius, _radius);
        painter.setClipPath(clip);
        const QSize scaled = _image.size().scaled(area.size().toSize(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(area.center().x() - scaled.width() / 2.0, area.center().y() - scaled.height() / 2.0,
                            scaled.width(), scaled.height());
        painter.drawPixmap(target, _image, QRectF(_image.rect()));
    }

private:
    QPixmap _image;
    int _radius;
    int _cardRadius;
};

}  // namespace

HoverImagePreview::HoverImagePreview(const QPixmap& image, QWidget* child, HoverImagePreviewOptions options, QWidget* parent)
    : QWidget(parent), _image(image), _child(child), _options(std::move(options)) {
    setObjectName(QStringLiteral("hoverImagePreview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    if (!_image.isNull()) becomeActivatable();
}

void HoverImagePreview::setImage(const QPixmap& image) {
    if (image.isNull()) return;
    _image = image;
    if (!_longPress) becomeActivatable();
}

void HoverImagePreview::becomeActivatable() {
    // With a picture the thumbnail is a focusable button; the room around it holds the focus mark.
    layout()->setContentsMargins(2, 2, 2, 2);
    _child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(LocalizationScope::text(LocalizationScope::current().controls_openImagePreview()));
    _longPress = new QTimer(this);
    _longPress->setSingleShot(true);
    _longPress->setInterval(kLongPressMs);
    connect(_longPress, &QTimer::timeout, this, [this] {
        _pressed = false;
        activate();
    });
}

HoverImagePreview::~HoverImagePreview() { delete _hover.data(); }

QRect HoverImagePreview::hoverPlacement(const QRect& thumb, const QSize& overlay, const QSize& preview) {
    const int width = std::min(preview.width(), std::max(overlay.width() - 2 * kMargin, 1));
    const int height = std::min(preview.height(), std::max(overlay.height() - 2 * kMargin, 1));
    int left = thumb.left() + thumb.width() + kMargin;
    if (left + width + kMargin > overlay.width()) left = thumb.left() - width - kMargin;
    left = std::max(std::min(left, overlay.width() - width - kMargin), kMargin);
    int top = std::min(thumb.top(), overlay.height() - height - kMargin);
    top = std::max(top, kMargin);
    return {left, top, width, height};
}

QSize HoverImagePreview::pinnedBoxSize(const QSize& preview) {
    return {std::max(preview.width(), 280) + 18, std::max(preview.height(), 280) + 18};
}

QSize HoverImagePreview::previewSize() const {
    return {_options.previewWidth.value_or(_options.previewSize), _options.previewHeight.value_or(_options.previewSize)};
}

void HoverImagePreview::showPreview() {
    if (_image.isNull() || _pinned || _hover || !isVisible()) return;
    QWidget* overlay = window();
    if (!overlay || width() <= 0 || height() <= 0) return;
    const QRect thumb(mapTo(overlay, QPoint(0, 0)), size());
    const QRect place = hoverPlacement(thumb, overlay->size(), previewSize());
    auto* card = new ImageCard(_image, _options.cornerRadius, _options.cornerRadius + 8, overlay);
    card->setObjectName(QStringLiteral("hoverImagePreviewOverlay"));
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    card->setGraphicsEffect(AppDesignTokens::createShadowEffect(AppDesignTokens::shadowM(AppTheme::isDarkActive()), card));
    card->setGeometry(place);
    card->show();
    card->raise();
    _hover = card;
}

void HoverImagePreview::hidePreview() {
    if (_pinned) return;
    delete _hover.data();
}

void HoverImagePreview::activate() {
    delete _hover.data();
    if (_options.onTap) {
        _options.onTap();
    } else {
        openPinnedPreview();
    }
}

void HoverImagePreview::openPinnedPreview() {
    if (_image.isNull() || _pinned) return;
    delete _hover.data();
    const QSize box = pinnedBoxSize(previewSize());
    auto* dialog = new WindowOverlayDialog(this, 24);
    dialog->setObjectName(QStringLiteral("hoverImagePinnedPreview"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The card, and room above and at its end for the close button that overlaps its corner.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    auto* holder = new QWidget;
    holder->setFixedSize(box + QSize(10, 10));
    auto* card = new ImageCard(_image, _options.cornerRadius, _options.cornerRadius + 10, holder);
    card->setObjectName(QStringLiteral("hoverImagePinnedCard"));
    card->setGeometry(rtl ? 10 : 0, 10, box.width(), box.height());
    card->setGraphicsEffect(AppDesignTokens::createShadowEffect(AppDesignTokens::shadowL(AppTheme::isDarkActive()), card));
    auto* close = new QToolButton(holder);
    close->setObjectName(QStringLiteral("hoverImagePinnedClose"));
    const QString closeText = LocalizationScope::text(LocalizationScope::current().controls_close());
    close->setToolTip(closeText);
    close->setAccessibleName(closeText);
    close->setFixedSize(32, 32);
    close->setIcon(ControlIcons::icon(ControlIcons::close(16, Qt::white)));
    close->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border-radius: 16px; padding: 0; }"
                                        "QToolButton:focus { border: 2px solid white; }")
                             .arg(QColor::fromRgba(AppColors::brandTeal).name()));
    close->move(rtl ? 0 : holder->width() - 32, 0);
    connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    dialog->setCard(holder);
    connect(dialog, &QDialog::finished, this, [this] { _pinned = nullptr; });
    _pinned = dialog;
    dialog->open();
    close->setFocus();
}

bool HoverImagePreview::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Enter: showPreview(); break;
        case QEvent::Leave: hidePreview(); break;
        case QEvent::Hide: hidePreview(); break;
        case QEvent::FocusIn:
        case QEvent::FocusOut: update(); break;
        default: break;
    }
    return QWidget::event(event);
}

void HoverImagePreview::keyPressEvent(QKeyEvent* event) {
    if (!_image.isNull() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HoverImagePreview::mousePressEvent(QMouseEvent* event) {
    if (_image.isNull() || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    _pressed = true;
    _longPress->start();
}

void HoverImagePreview::mouseReleaseEvent(QMouseEvent* event) {
    if (_image.isNull() || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    _longPress->stop();
    if (_pressed && rect().contains(event->position().toPoint())) activate();
    _pressed = false;
}

void HoverImagePreview::paintEvent(QPaintEvent*) {
    if (_image.isNull() || !hasFocus()) return;
    // The keyboard's focus mark, drawn over the thumbnail's edge.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(AppColors::brandTeal), 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), _options.cornerRadius, _options.cornerRadius);
}

}  // namespace shelvora

#include "moc_hover_image_preview.cpp"
