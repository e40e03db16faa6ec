#include "core/widgets/heart_indicator.h"

#include <QEasingCurve>
#include <QPainter>
#include <QRadialGradient>
#include <QVariantAnimation>

#include <cmath>

#include "core/widgets/control_icons.h"

namespace shelvora {

namespace {
constexpr int kHalfCycleMs = HeartIndicator::kCycleMs / 2;
}

HeartIndicator::HeartIndicator(int size, const QColor& colour, bool glow, QWidget* parent)
    : QWidget(parent), _size(size), _colour(colour), _glow(glow) {
    setObjectName(QStringLiteral("heartIndicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Room for the largest scale and the halo around it.
    const int room = static_cast<int>(std::ceil(size * kMaxScale)) + (glow ? 8 : 0);
    setFixedSize(room, room);
    _pulse = new QVariantAnimation(this);
    _pulse->setStartValue(0);
    _pulse->setEndValue(kCycleMs);
    _pulse->setDuration(kCycleMs);
    _pulse->setLoopCount(-1);
    connect(_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _scale = scaleAt(value.toInt());
        update();
    });
    _pulse->start();
}

qreal HeartIndicator::scaleAt(int elapsedMs) {
    const int t = ((elapsedMs % kCycleMs) + kCycleMs) % kCycleMs;
    static const QEasingCurve curve(QEasingCurve::InOutCubic);
    const qreal growth = kMaxScale - 1.0;
    if (t < kHalfCycleMs) return 1.0 + growth * curve.valueForProgress(static_cast<qreal>(t) / kHalfCycleMs);
    return kMaxScale - growth * curve.valueForProgress(static_cast<qreal>(t - kHalfCycleMs) / kHalfCycleMs);
}

bool HeartIndicator::isPulsing() const { return _pulse->state() == QAbstractAnimation::Running; }

void HeartIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    if (_glow) {
        QColor halo = _colour;
        halo.setAlphaF(0.30f);
        QRadialGradient glow(centre, _size / 2.0 + 4);
        glow.setColorAt(0.4, halo);
        halo.setAlphaF(0.0f);
        glow.setColorAt(1.0, halo);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, _size / 2.0 + 4, _size / 2.0 + 4);
    }
    painter.translate(centre);
    painter.scale(_scale, _scale);
    const QPixmap heart = ControlIcons::heart(_size, _colour);
    painter.drawPixmap(QPointF(-_size / 2.0, -_size / 2.0), heart);
}

}  // namespace shelvora

#include "moc_heart_indicator.cpp"
