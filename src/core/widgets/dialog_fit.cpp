#include "core/widgets/dialog_fit.h"

#include <algorithm>

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace shelvora {

QRect dialogRoom(const QWidget* host, int margin) {
    const QWidget* window = host != nullptr ? host->window() : nullptr;
    QScreen* screen = window != nullptr && window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    QRect room = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
    if (window != nullptr && window->isVisible()) {
        const QRect frame = window->frameGeometry();
        const QRect inside = room.intersected(frame);
        if (inside.isValid() && !inside.isEmpty()) room = inside;
    }
    const int m = std::max(0, std::min({margin, room.width() / 8, room.height() / 8}));
    return room.adjusted(m, m, -m, -m);
}

QSize fittedDialogSize(QSize wanted, QSize minimum, QRect room) {
    const int width = std::min(std::max(wanted.width(), minimum.width()), room.width());
    const int height = std::min(std::max(wanted.height(), minimum.height()), room.height());
    return {std::max(1, width), std::max(1, height)};
}

void fitAndPlaceDialog(QWidget* dialog, const QWidget* host, QSize preferred, int margin) {
    if (dialog == nullptr) return;
    const QWidget* anchor = host != nullptr ? host : dialog->parentWidget();
    const QRect room = dialogRoom(anchor, margin);
    if (dialog->layout() != nullptr) dialog->layout()->activate();
    const QSize wanted = preferred.isValid() ? preferred : dialog->sizeHint();
    const QSize size = fittedDialogSize(wanted, dialog->minimumSizeHint(), room);
    dialog->resize(size);
    const QRect over = anchor != nullptr && anchor->window() != nullptr && anchor->window()->isVisible()
                           ? anchor->window()->frameGeometry()
                           : room;
    QPoint topLeft = over.center() - QPoint(size.width() / 2, size.height() / 2);
    topLeft.setX(std::clamp(topLeft.x(), room.left(), std::max(room.left(), room.right() - size.width() + 1)));
    topLeft.setY(std::clamp(topLeft.y(), room.top(), std::max(room.top(), room.bottom() - size.height() + 1)));
    dialog->move(topLeft);
}

}  // namespace shelvora
