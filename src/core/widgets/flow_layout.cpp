#include "core/widgets/flow_layout.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace shelvora {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), _horizontalSpacing(horizontalSpacing), _verticalSpacing(verticalSpacing) {
    if (!parent) setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { _items.append(item); }

int FlowLayout::count() const { return static_cast<int>(_items.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const { return index >= 0 && index < _items.size() ? _items.at(index) : nullptr; }

QLayoutItem* FlowLayout::takeAt(int index) { return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr; }

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
    // No minimum width: items wider than the space are narrowed to it, so the owner can always
    // shrink (and then give its items narrower widths).
    int height = 0;
    for (const QLayoutItem* item : _items) height = std::max(height, item->minimumSize().height());
    const QMargins margins = contentsMargins();
    return {margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

QSize FlowLayout::sizeHint() const {
    // One line of everything: the width the layout would like; heightForWidth gives the rest.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : _items) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        width += hint.width() + (shown++ > 0 ? _horizontalSpacing : 0);
        height = std::max(height, hint.height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setLineFiller(QWidget* widget) {
    _filler = widget;
    invalidate();
}

void FlowLayout::setEndAligned(bool endAligned) {
    _endAligned = endAligned;
    invalidate();
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool mirrored = parentWidget() ? parentWidget()->isRightToLeft() : false;
    struct Placed {
        QLayoutItem* item;
        QSize size;
        int x;
    };
    std::vector<Placed> line;
    int y = area.top();
    int x = 0;
    int lineHeight = 0;
    const auto finishLine = [&] {
        // The filler takes the width the line leaves over; the items after it move along.
        int grown = _endAligned && !_filler ? std::max(0, area.width() - x) : 0;
        for (Placed& placed : line) {
            placed.x += grown;
            if (_filler && placed.item->widget() == _filler) {
                grown = std::max(0, std::min(area.width() - x, placed.item->maximumSize().width() - placed.size.width()));
                placed.size.rwidth() += grown;
            }
        }
        for (const Placed& placed : line) {
            const int left = mirrored ? area.right() + 1 - placed.x - placed.size.width() : area.left() + placed.x;
            // Centred on the line unless the item asks for its top or bottom (cards of unequal height).
            const Qt::Alignment vertical = placed.item->alignment() & Qt::AlignVertical_Mask;
            const int spare = lineHeight - placed.size.height();
            const int top = y + (vertical & Qt::AlignTop ? 0 : vertical & Qt::AlignBottom ? spare : spare / 2);
            if (apply) placed.item->setGeometry(QRect(QPoint(left, top), placed.size));
        }
        if (!line.empty()) y += lineHeight + _verticalSpacing;
        line.clear();
        x = 0;
        lineHeight = 0;
    };
    for (QLayoutItem* item : _items) {
        if (item->isEmpty()) continue;
        QSize size = item->sizeHint().boundedTo(item->maximumSize()).expandedTo(item->minimumSize());
        if (_filler && item->widget() == _filler) size.setWidth(item->minimumSize().width());
        size.setWidth(std::min(size.width(), area.width()));
        if (!line.empty() && x + _horizontalSpacing + size.width() > area.width()) finishLine();
        if (!line.empty()) x += _horizontalSpacing;
        line.push_back({item, size, x});
        x += size.width();
        lineHeight = std::max(lineHeight, size.height());
    }
    finishLine();
    const int used = y - area.top() - (y > area.top() ? _verticalSpacing : 0);
    const QMargins margins = contentsMargins();
    return used + margins.top() + margins.bottom();
}

}  // namespace shelvora
