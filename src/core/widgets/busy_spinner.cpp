#include "core/widgets/busy_spinner.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace shelvora {

namespace {

constexpr int kFrameIntervalMs = 40;
constexpr int kStepDegrees = 24;

qreal screenRatio() { return qApp ? qApp->devicePixelRatio() : 1.0; }

}  // namespace

// --- BusySpinner -------------------------------------------------------------------------------

BusySpinner::BusySpinner(int size, const QColor& colour, QWidget* parent)
    : QWidget(parent), _size(size), _colour(colour), _timer(new QTimer(this)) {
    setObjectName(QStringLiteral("busySpinner"));
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    _timer->setInterval(kFrameIntervalMs);
    connect(_timer, &QTimer::timeout, this, [this] {
        _angle = (_angle + kStepDegrees) % 360;
        update();
    });
}

void BusySpinner::setColour(const QColor& colour) {
    _colour = colour;
    update();
}

QSize BusySpinner::sizeHint() const { return {_size, _size}; }

QPixmap BusySpinner::frame(int size, const QColor& colour, int angle, qreal ratio) {
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = std::max(1.5, size / 8.0);
    const QRectF box(stroke / 2 + 0.5, stroke / 2 + 0.5, size - stroke - 1, size - stroke - 1);
    QColor track = colour;
    track.setAlphaF(0.18f);
    painter.setPen(QPen(track, stroke));
    painter.drawEllipse(box);
    painter.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts sixteenths of a degree, anticlockwise; the arc turns clockwise.
    painter.drawArc(box, (90 - angle) * 16, -100 * 16);
    return pixmap;
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, frame(_size, _colour, _angle, devicePixelRatioF()));
}

void BusySpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _timer->start();
}

void BusySpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _timer->stop();
}

// --- ButtonIconSpinner -------------------------------------------------------------------------

ButtonIconSpinner::ButtonIconSpinner(QAbstractButton* button, const QColor& colour)
    : QObject(button), _button(button), _savedIcon(button->icon()), _colour(colour), _timer(new QTimer(this)) {
    setObjectName(QStringLiteral("buttonIconSpinner"));
    _timer->setInterval(kFrameIntervalMs);
    connect(_timer, &QTimer::timeout, this, &ButtonIconSpinner::advance);
    advance();
    _timer->start();
}

ButtonIconSpinner::~ButtonIconSpinner() {
    // A button being destroyed takes its children off its list before deleting them; it is then no
    // longer a button to give the icon back to (nor to look at as one: asked first).
    if (parent() && parent()->children().contains(this) && _button) _button->setIcon(_savedIcon);
}

void ButtonIconSpinner::advance() {
    if (!_button) return;
    _angle = (_angle + kStepDegrees) % 360;
    const int size = _button->iconSize().height();
    _button->setIcon(QIcon(BusySpinner::frame(size, _colour, _angle, screenRatio())));
}

void setButtonBusy(QAbstractButton* button, bool busy, const QString& idleText, const QString& busyText) {
    auto* spinner = button->findChild<ButtonIconSpinner*>(QString(), Qt::FindDirectChildrenOnly);
    if (busy && spinner == nullptr) {
        new ButtonIconSpinner(button, button->palette().buttonText().color());
    } else if (!busy && spinner != nullptr) {
        delete spinner;
    }
    button->setText(busy ? busyText : idleText);
}

}  // namespace shelvora

#include "moc_busy_spinner.cpp"
