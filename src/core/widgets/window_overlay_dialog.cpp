#include "core/widgets/window_overlay_dialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace shelvora {

WindowOverlayDialog::WindowOverlayDialog(QWidget* context, int inset, QColor barrier)
    : QDialog(context ? context->window() : nullptr, Qt::FramelessWindowHint | Qt::Dialog),
      _inset(inset),
      _barrier(barrier) {
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    QWidget* window = parentWidget();
    const QRect area = window ? QRect(window->mapToGlobal(QPoint(0, 0)), window->size())
                              : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768));
    setGeometry(area);
}

void WindowOverlayDialog::setCard(QWidget* card) {
    delete _card;
    _card = card;
    card->setParent(this);
    centreCard();
}

QSize WindowOverlayDialog::room() const { return {qMax(1, width() - 2 * _inset), qMax(1, height() - 2 * _inset)}; }

void WindowOverlayDialog::mousePressEvent(QMouseEvent* event) {
    if (!_card || !_card->geometry().contains(event->position().toPoint())) reject();
}

void WindowOverlayDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), _barrier);
}

void WindowOverlayDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    centreCard();
}

void WindowOverlayDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    centreCard();
}

void WindowOverlayDialog::centreCard() {
    if (!_card) return;
    const QSize size = _card->size().boundedTo(room());
    _card->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

}  // namespace shelvora

#include "moc_window_overlay_dialog.cpp"
