#include "core/widgets/width_watch.h"

#include <QEvent>
#include <QWidget>

namespace shelvora {

void WidthWatch::follow(QWidget* widget, std::function<void(int width)> onWidth) {
    new WidthWatch(widget, std::move(onWidth));
}

WidthWatch::WidthWatch(QWidget* widget, std::function<void(int)> onWidth)
    : QObject(widget), _widget(widget), _onWidth(std::move(onWidth)) {
    widget->installEventFilter(this);
}

bool WidthWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _widget && event->type() == QEvent::Resize && _onWidth) _onWidth(_widget->width());
    return QObject::eventFilter(watched, event);
}

}  // namespace shelvora
