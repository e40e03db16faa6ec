#include "features/reading_room/presentation/painted_cells_view.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace shelvora {

PaintedCellsView::PaintedCellsView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PaintedCellsView::cellsChanged() {
    std::vector<QRect> cells;
    arrange(width(), cells);
    _cells = std::move(cells);
    _focused = std::clamp(_focused, 0, std::max(0, cellCount() - 1));
    _hovered = -1;
    _pressed = -1;
    setFocusPolicy(_cells.empty() ? Qt::NoFocus : Qt::StrongFocus);
    setAccessibleName(_cells.empty() ? QString() : cellText(_focused));
    updateGeometry();
    update();
}

QRect PaintedCellsView::visual(const QRect& rect) const { return QStyle::visualRect(layoutDirection(), this->rect(), rect); }

QRect PaintedCellsView::cellRect(int index) const {
    if (index < 0 || index >= cellCount()) return {};
    return visual(_cells[static_cast<std::size_t>(index)]);
}

int PaintedCellsView::cellAt(const QPoint& point) const {
    for (int i = 0; i < cellCount(); ++i)
        if (cellRect(i).contains(point)) return i;
    return -1;
}

int PaintedCellsView::heightForWidth(int width) const {
    std::vector<QRect> cells;
    return arrange(width, cells);
}

QSize PaintedCellsView::sizeHint() const {
    const int w = preferredWidth();
    return {w, heightForWidth(w)};
}

QSize PaintedCellsView::minimumSizeHint() const { return {0, 0}; }

void PaintedCellsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    std::vector<QRect> cells;
    arrange(width(), cells);
    _cells = std::move(cells);
}

void PaintedCellsView::focusCell(int index) {
    if (_cells.empty()) return;
    const int next = std::clamp(index, 0, cellCount() - 1);
    if (next != _focused) {
        _focused = next;
        update();
    }
    setAccessibleName(cellText(_focused));
}

void PaintedCellsView::pressCell(int index) {
    if (index < 0 || index >= cellCount() || !cellEnabled(index)) return;
    cellActivated(index);
}

QString PaintedCellsView::tooltipAt(const QPoint& point, QRect& area) const {
    const int index = cellAt(point);
    if (index < 0) return {};
    area = cellRect(index);
    return cellText(index);
}

bool PaintedCellsView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QRect area;
        const QString text = tooltipAt(help->pos(), area);
        if (!text.isEmpty()) {
            QToolTip::showText(help->globalPos(), text, this, area);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    if (event->type() == QEvent::LayoutDirectionChange) update();
    return QWidget::event(event);
}

void PaintedCellsView::paintBackground(QPainter&) {}

void PaintedCellsView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBackground(painter);
    const QRect dirty = event->rect();
    for (int i = 0; i < cellCount(); ++i) {
        const QRect cell = cellRect(i);
        if (!cell.intersects(dirty)) continue;
        painter.save();
        paintCell(painter, i, cell, i == _hovered);
        painter.restore();
        if (hasFocus() && i == _focused) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(cell).adjusted(1, 1, -1, -1), focusRadius(), focusRadius());
        }
    }
}

// A press on a cell is taken like a button's: it presses on release over the same cell. A press
// between cells is left to the parent (a tappable card opens as before).
void PaintedCellsView::mousePressEvent(QMouseEvent* event) {
    const int index = event->button() == Qt::LeftButton ? cellAt(event->position().toPoint()) : -1;
    if (index < 0) return QWidget::mousePressEvent(event);
    _pressed = index;
    focusCell(index);
    event->accept();
}

void PaintedCellsView::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = std::exchange(_pressed, -1);
    if (pressed < 0) return QWidget::mouseReleaseEvent(event);
    event->accept();
    if (event->button() == Qt::LeftButton && cellAt(event->position().toPoint()) == pressed) pressCell(pressed);
}

void PaintedCellsView::mouseMoveEvent(QMouseEvent* event) {
    const int index = cellAt(event->position().toPoint());
    setHovered(index >= 0 && cellEnabled(index) ? index : -1);
    setCursor(_hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void PaintedCellsView::leaveEvent(QEvent* event) {
    setHovered(-1);
    QWidget::leaveEvent(event);
}

void PaintedCellsView::setHovered(int index) {
    if (index == _hovered) return;
    const QRect old = cellRect(_hovered);
    _hovered = index;
    update(old);
    update(cellRect(_hovered));
}

// The nearest cell on the next line up (-1) or down (+1), by horizontal distance.
int PaintedCellsView::cellAbove(int index, int direction) const {
    const QRect from = _cells[static_cast<std::size_t>(index)];
    int best = index;
    int bestLine = direction < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < cellCount(); ++i) {
        const QRect cell = _cells[static_cast<std::size_t>(i)];
        const bool beyond = direction < 0 ? cell.bottom() < from.top() : cell.top() > from.bottom();
        if (!beyond) continue;
        const int line = cell.top();
        const int distance = std::abs(cell.center().x() - from.center().x());
        const bool closerLine = direction < 0 ? line > bestLine : line < bestLine;
        if (closerLine || (line == bestLine && distance < bestDistance)) {
            best = i;
            bestLine = line;
            bestDistance = distance;
        }
    }
    return best;
}

void PaintedCellsView::keyPressEvent(QKeyEvent* event) {
    if (_cells.empty()) return QWidget::keyPressEvent(event);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int next = _focused;
    switch (event->key()) {
        case Qt::Key_Right: next = _focused + (rtl ? -1 : 1); break;
        case Qt::Key_Left: next = _focused + (rtl ? 1 : -1); break;
        case Qt::Key_Up: next = cellAbove(_focused, -1); break;
        case Qt::Key_Down: next = cellAbove(_focused, 1); break;
        case Qt::Key_Home: next = 0; break;
        case Qt::Key_End: next = cellCount() - 1; break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            event->accept();
            pressCell(_focused);
            return;
        default: return QWidget::keyPressEvent(event);
    }
    event->accept();
    focusCell(next);
    QToolTip::showText(mapToGlobal(cellRect(_focused).center()), cellText(_focused), this, cellRect(_focused));
}

void PaintedCellsView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update(cellRect(_focused));
}

void PaintedCellsView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update(cellRect(_focused));
}

}  // namespace shelvora

#include "moc_painted_cells_view.cpp"
