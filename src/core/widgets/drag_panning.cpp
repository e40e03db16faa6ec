#include "core/widgets/drag_panning.h"

#include <QAbstractScrollArea>
#include <QScroller>

namespace shelvora {

void setDragPanning(QAbstractScrollArea* area, bool withMouse) {
    QWidget* surface = area->viewport();
    QScroller::ungrabGesture(surface);
    QScroller::grabGesture(surface, withMouse ? QScroller::LeftMouseButtonGesture : QScroller::TouchGesture);
    // Let a click through at once; only a real drag pans.
    QScrollerProperties properties = QScroller::scroller(surface)->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0);
    properties.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0);
    properties.setScrollMetric(QScrollerProperties::OvershootScrollDistanceFactor, 0);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    QScroller::scroller(surface)->setScrollerProperties(properties);
}

}  // namespace shelvora
