#include "core/widgets/header_section_overlay.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

namespace shelvora {

HeaderSectionOverlay* HeaderSectionOverlay::keep(QHeaderView* header, int section, QWidget* widget) {
    return new HeaderSectionOverlay(header, section, widget);
}

HeaderSectionOverlay::HeaderSectionOverlay(QHeaderView* header, int section, QWidget* widget)
    : QObject(header), _header(header), _section(section), _widget(widget) {
    header->installEventFilter(this);
    connect(header, &QHeaderView::geometriesChanged, this, &HeaderSectionOverlay::place);
    connect(header, &QHeaderView::sectionResized, this, &HeaderSectionOverlay::place);
    connect(header, &QHeaderView::sectionMoved, this, &HeaderSectionOverlay::place);
    if (auto* view = qobject_cast<QAbstractItemView*>(header->parentWidget())) {
        QScrollBar* scroll = header->orientation() == Qt::Horizontal ? view->horizontalScrollBar() : view->verticalScrollBar();
        connect(scroll, &QScrollBar::valueChanged, this, &HeaderSectionOverlay::place);
    }
    place();
}

void HeaderSectionOverlay::setSection(int section) {
    _section = section;
    place();
}

void HeaderSectionOverlay::place() {
    if (!_widget || _section < 0 || _section >= _header->count()) return;
    const QSize size = _widget->sizeHint();
    // The viewport position already counts the scroll offset and mirrors for right-to-left.
    const int left = _header->sectionViewportPosition(_section) + (_header->sectionSize(_section) - size.width()) / 2;
    _widget->setGeometry(left, (_header->height() - size.height()) / 2, size.width(), size.height());
}

bool HeaderSectionOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _header && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange)) {
        place();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace shelvora
