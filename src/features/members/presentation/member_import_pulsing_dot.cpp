#include "features/members/presentation/member_import_pulsing_dot.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

namespace shelvora {

MemberImportPulsingDot::MemberImportPulsingDot(int pageIndex, QWidget* parent) : QWidget(parent), _pageIndex(pageIndex) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _controller = new QVariantAnimation(this);
    _controller->setStartValue(0.0);
    _controller->setEndValue(1.0);
    _controller->setDuration(runMilliseconds(pageIndex));
    _controller->setEasingCurve(QEasingCurve::InOutCubic);
    connect(_controller, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Forward and back without end: each finished run turns the direction round.
    connect(_controller, &QVariantAnimation::finished, this, [this] {
        _controller->setDirection(_controller->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                           : QAbstractAnimation::Forward);
        _controller->start();
    });
    _delay.start(startDelayMilliseconds(pageIndex), [this] { _controller->start(); });
}

MemberImportPulsingDot::~MemberImportPulsingDot() { _controller->stop(); }

bool MemberImportPulsingDot::isPulsing() const { return _controller->state() == QAbstractAnimation::Running; }

double MemberImportPulsingDot::scale() const {
    return isPulsing() ? 0.72 + (1.18 - 0.72) * _controller->currentValue().toDouble() : 0.72;
}

double MemberImportPulsingDot::opacity() const {
    return isPulsing() ? 0.58 + (1.0 - 0.58) * _controller->currentValue().toDouble() : 0.58;
}

void MemberImportPulsingDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double radius = 3.5 * scale();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 38, 38, 60));
    painter.drawEllipse(centre, radius + 2.5, radius + 2.5);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(QColor(220, 38, 38));
    painter.drawEllipse(centre, radius, radius);
}

}  // namespace shelvora

#include "moc_member_import_pulsing_dot.cpp"
