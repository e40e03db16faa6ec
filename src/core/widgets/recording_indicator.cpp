#include "core/widgets/recording_indicator.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QRadialGradient>
#include <QSequentialAnimationGroup>

#include "core/theme/app_colors.h"
#include "core/utils/support_logger.h"

namespace shelvora {

namespace {
constexpr int kGlow = 5;  // room around the dot for its glow
constexpr int kRecordingHalfCycleMs = 1000;
}  // namespace

RecordingIndicator::RecordingIndicator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("recordingIndicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);

    _pulse = new QSequentialAnimationGroup(this);
    for (const auto& [from, to] : {std::pair{0.4, 1.0}, std::pair{1.0, 0.4}}) {
        auto* step = new QPropertyAnimation(this, "dotOpacity", _pulse);
        step->setStartValue(from);
        step->setEndValue(to);
        step->setDuration(kRecordingHalfCycleMs);
        step->setEasingCurve(QEasingCurve::InOutCubic);
        _pulse->addAnimation(step);
    }
    _pulse->setLoopCount(-1);
    refresh();
}

void RecordingIndicator::refresh() {
    _recording = SupportLogger::isEnabled();
    // Off, it takes no room, so the layout around it closes up.
    setFixedSize(sizeHint());
    if (_recording) {
        if (_pulse->state() != QAbstractAnimation::Running) _pulse->start();
    } else {
        _pulse->stop();
    }
    update();
}

void RecordingIndicator::setDotOpacity(qreal opacity) {
    _opacity = opacity;
    update();
}

QSize RecordingIndicator::sizeHint() const {
    if (!_recording) return {0, 0};
    return {kDotSize + 2 * kGlow, kDotSize + 2 * kGlow};
}

void RecordingIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

void RecordingIndicator::paintEvent(QPaintEvent*) {
    if (!_recording) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(_opacity);
    const QPointF centre = QRectF(rect()).center();
    QRadialGradient glow(centre, kDotSize / 2.0 + kGlow);
    glow.setColorAt(0.0, AppColors::withOpacity(AppColors::error, 0.6));
    glow.setColorAt(1.0, AppColors::withOpacity(AppColors::error, 0.0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, kDotSize / 2.0 + kGlow, kDotSize / 2.0 + kGlow);
    painter.setBrush(QColor::fromRgba(AppColors::error));
    painter.drawEllipse(centre, kDotSize / 2.0, kDotSize / 2.0);
}

}  // namespace shelvora

#include "moc_recording_indicator.cpp"
