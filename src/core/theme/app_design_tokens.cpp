#include "core/theme/app_design_tokens.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include "core/widgets/reading_elision.h"

namespace shelvora {

namespace {

constexpr qreal kInactiveContentOpacity = 0.6;

QString rgba(const QColor& color, double opacity) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(opacity * color.alphaF(), 'f', 3));
}

}  // namespace
}  // namespace shelvora

// Qt's blur of a drop shadow (exported by Qt Widgets for its own filters): the alpha channel of
// `image` blurred by `radius` and drawn with `painter`.
Q_DECL_IMPORT void qt_blurImage(QPainter* painter, QImage& image, qreal radius, bool quality, bool alphaOnly,
                                int transposed = 0);

namespace shelvora {
namespace {

// The drop shadow of Qt's effect, blurred once per look of its card and kept: Qt blurs the
// whole card again at every paint that touches the shadow, also when only a table beside the
// card changed. The card is drawn as before; its shadow is drawn again only when the card's
// pixels, or the shadow's offset, radius or colour, have changed.
class KeptDropShadowEffect final : public QGraphicsDropShadowEffect {
public:
    using QGraphicsDropShadowEffect::QGraphicsDropShadowEffect;

protected:
    void draw(QPainter* painter) override {
        if (blurRadius() <= 0 && offset().isNull()) {
            drawSource(painter);
            return;
        }
        QPoint at;
        const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &at, PadToEffectiveBoundingRect);
        if (source.isNull()) return;
        // Qt paints the card into a new pixmap whenever anything in it asked for a repaint; the
        // shadow only depends on the pixels, so they are what is compared.
        const QImage pixels = source.toImage();
        const Look look{source.size(), qHashBits(pixels.constBits(), static_cast<size_t>(pixels.sizeInBytes())),
                        offset(), blurRadius(), color().rgba()};
        if (!(look == _look) || _shadow.isNull()) {
            _shadow = shadowOf(source);
            _look = look;
        }
        const QTransform restore = painter->worldTransform();
        painter->setWorldTransform(QTransform());
        painter->drawImage(at, _shadow);
        painter->drawPixmap(at, source);
        painter->setWorldTransform(restore);
    }

private:
    struct Look {
        QSize size;
        size_t pixels = 0;
        QPointF offset;
        qreal radius = 0;
        QRgb colour = 0;
        bool operator==(const Look& other) const {
            return size == other.size && pixels == other.pixels && offset == other.offset && radius == other.radius &&
                   colour == other.colour;
        }
    };

    // As Qt's drop-shadow filter draws it: the card's alpha moved by the offset, blurred, and
    // filled with the shadow colour.
    QImage shadowOf(const QPixmap& source) const {
        QImage moved(source.size(), QImage::Format_ARGB32_Premultiplied);
        moved.setDevicePixelRatio(source.devicePixelRatioF());
        moved.fill(0);
        QPainter mover(&moved);
        mover.setCompositionMode(QPainter::CompositionMode_Source);
        mover.drawPixmap(offset(), source);
        mover.end();
        QImage blurred(moved.size(), QImage::Format_ARGB32_Premultiplied);
        blurred.setDevicePixelRatio(source.devicePixelRatioF());
        blurred.fill(0);
        QPainter blurrer(&blurred);
        qt_blurImage(&blurrer, moved, blurRadius(), false, true);
        blurrer.end();
        QPainter tint(&blurred);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(blurred.rect(), color());
        tint.end();
        return blurred;
    }

    Look _look;
    QImage _shadow;
};

}  // namespace

// --- BrandButton -------------------------------------------------------------------------------

BrandButton::BrandButton(QWidget* parent)
    : QAbstractButton(parent), _disabledBackground(QColor::fromRgba(AppColors::disabledGrey)) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(50);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Content is white whatever the button's state; the inactive look comes from the opacity.
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::WindowText, Qt::white);
        pal.setColor(group, QPalette::ButtonText, Qt::white);
        pal.setColor(group, QPalette::Text, Qt::white);
    }
    setPalette(pal);
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    setFont(bold);

    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onTap) {
            auto onTap = _onTap;  // the action may replace itself
            onTap();
        }
    });
    refreshState();
}

void BrandButton::setOnTap(std::function<void()> onTap) {
    _onTap = std::move(onTap);
    refreshState();
}

void BrandButton::setDisabledBackgroundColor(const QColor& color) {
    _disabledBackground = color;
    update();
}

QColor BrandButton::fillColor() const {
    return hasTapAction() ? QColor::fromRgba(AppColors::brandTeal) : _disabledBackground;
}

qreal BrandButton::contentOpacity() const { return hasTapAction() ? 1.0 : kInactiveContentOpacity; }

void BrandButton::setContent(QWidget* content) {
    if (_content == content) return;
    delete _content;
    _content = content;
    delete layout();
    if (content) {
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(12, 0, 12, 0);
        box->addWidget(content, 0, Qt::AlignCenter);
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        _contentOpacity = new QGraphicsOpacityEffect(content);
        content->setGraphicsEffect(_contentOpacity);
    }
    refreshState();
}

void BrandButton::refreshState() {
    // Without an action the button takes no clicks and no focus, like any inactive control.
    setEnabled(hasTapAction());
    setCursor(hasTapAction() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (_contentOpacity) _contentOpacity->setOpacity(contentOpacity());
    update();
}

QSize BrandButton::sizeHint() const {
    QSize inner = _content ? _content->sizeHint() : fontMetrics().size(Qt::TextSingleLine, text());
    if (!_content && !icon().isNull()) inner.rwidth() += iconSize().width() + 6;
    return {inner.width() + 48, height()};
}

QSize BrandButton::minimumSizeHint() const { return {48, height()}; }

void BrandButton::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void BrandButton::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void BrandButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, AppRadii::button, AppRadii::button);

    painter.fillPath(shape, fillColor());
    if (hasTapAction()) {
        if (isDown()) {
            painter.fillPath(shape, AppColors::withOpacity(AppColors::white, 0.05));
        } else if (_hovered || hasFocus()) {
            painter.fillPath(shape, AppColors::withOpacity(AppColors::white, 0.10));
        }
    }
    QPen hairline(AppColors::withOpacity(AppColors::white, 0.30));
    hairline.setWidth(0);
    painter.setPen(hairline);
    painter.drawPath(shape);

    if (!_content && !text().isEmpty()) {
        painter.setOpacity(contentOpacity());
        painter.setPen(Qt::white);
        painter.setFont(font());
        const QRect area = rect().adjusted(12, 0, -12, 0);
        if (icon().isNull()) {
            painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text());
            return;
        }
        // The icon follows the text at its reading end; text and icon are centred together.
        const QSize iconArea = iconSize();
        const int gap = 6;
        // Two pixels of slack: shaped scripts can measure a little wider when elided than whole.
        const int natural = fontMetrics().horizontalAdvance(text()) + 2;
        const int room = std::max(0, area.width() - iconArea.width() - gap);
        const int textWidth = std::min(natural, room);
        const int start = area.left() + std::max(0, (area.width() - textWidth - gap - iconArea.width()) / 2);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRect textBox(rtl ? start + iconArea.width() + gap : start, area.top(), textWidth, area.height());
        const QRect iconBox(rtl ? start : start + textWidth + gap, area.top() + (area.height() - iconArea.height()) / 2,
                            iconArea.width(), iconArea.height());
        painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine,
                         natural <= room ? text() : elidedInReadingOrder(fontMetrics(), text(), textWidth));
        icon().paint(&painter, iconBox);
    }
}

// --- Tokens ------------------------------------------------------------------------------------

namespace AppDesignTokens {

BoxShadow shadowM(bool isDark) {
    return {QPointF(0, 4), 16,
            isDark ? AppColors::withOpacity(AppColors::black, 0.30) : AppColors::withOpacity(AppColors::grey, 0.08)};
}

BoxShadow shadowL(bool isDark) {
    return {QPointF(0, 8), 32,
            isDark ? AppColors::withOpacity(AppColors::black, 0.50) : AppColors::withOpacity(AppColors::grey, 0.10)};
}

QGraphicsDropShadowEffect* createShadowEffect(const BoxShadow& shadow, QObject* parent) {
    auto* effect = new KeptDropShadowEffect(parent);
    effect->setOffset(shadow.offset);
    effect->setBlurRadius(shadow.blurRadius);
    effect->setColor(shadow.color);
    return effect;
}

QString buttonSoftStyleSheet(const QColor& color) {
    // Same shape as the theme's buttons; the hover and pressed layers add the colour at 8 % and 10 %.
    return QStringLiteral(
               "QPushButton { background-color: %1; color: %2; border: 2px solid transparent;"
               " background-clip: padding; border-radius: %6px; padding: 10px 22px; min-height: 24px;"
               " font-size: 15px; font-weight: 700; }"
               "QPushButton:hover { background-color: %3; }"
               "QPushButton:pressed { background-color: %4; }"
               "QPushButton:focus { border-color: %3; }"
               "QPushButton:disabled { background-color: %5; color: %7; }")
        .arg(rgba(color, 0.12), rgba(color, 1.0), rgba(color, 0.19), rgba(color, 0.21), rgba(color, 0.06))
        .arg(AppRadii::button)
        .arg(rgba(color, 0.38));
}

void applyButtonSoft(QPushButton* button, const QColor& color) {
    button->setStyleSheet(buttonSoftStyleSheet(color));
}

namespace {

BrandButton* makeBrandButton(std::function<void()> onTap, const BrandButtonOptions& options, QWidget* parent) {
    auto* button = new BrandButton(parent);
    if (options.disabledBackgroundColor) button->setDisabledBackgroundColor(*options.disabledBackgroundColor);
    button->setFixedHeight(options.height);
    if (options.width) button->setFixedWidth(*options.width);
    if (!options.key.isEmpty()) button->setObjectName(options.key);
    button->setOnTap(std::move(onTap));
    return button;
}

}  // namespace

BrandButton* tealGradientButton(const QString& text, std::function<void()> onTap, const BrandButtonOptions& options,
                                QWidget* parent) {
    BrandButton* button = makeBrandButton(std::move(onTap), options, parent);
    button->setText(text);
    return button;
}

BrandButton* tealGradientButton(QWidget* child, std::function<void()> onTap, const BrandButtonOptions& options,
                                QWidget* parent) {
    BrandButton* button = makeBrandButton(std::move(onTap), options, parent);
    button->setContent(child);
    return button;
}

}  // namespace AppDesignTokens

namespace Responsive {

bool isDesktop(const QWidget* widget) { return widget && isDesktop(widget->window()->width()); }

}  // namespace Responsive

}  // namespace shelvora

#include "moc_app_design_tokens.cpp"
