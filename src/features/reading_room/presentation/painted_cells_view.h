#pragma once

#include <QWidget>

#include <vector>

namespace shelvora {

// Many small pressable cells (seat dots, seat chips) painted by one widget instead of one widget
// each: a room or table of hundreds of seats then costs one widget to build and lay out. The view
// keeps what separate buttons gave: hit-testing, a tooltip per cell, keyboard focus (arrows,
// Home/End, Enter or Space presses), hover, right-to-left mirroring, and an accessible name that
// follows the focused cell. Subclasses lay their cells out left to right; the view mirrors them.
class PaintedCellsView : public QWidget {
    Q_OBJECT
public:
    int cellCount() const { return static_cast<int>(_cells.size()); }
    // The cell's rectangle on screen (mirrored in a right-to-left layout).
    QRect cellRect(int index) const;
    int cellAt(const QPoint& point) const;
    int focusedCell() const { return _focused; }
    // Moves the keyboard focus to `index` (clamped) and names it for assistive tools.
    void focusCell(int index);
    // Presses `index` as a click or Enter does; disabled cells do nothing.
    void pressCell(int index);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    explicit PaintedCellsView(QWidget* parent);

    // Lays the cells out left to right within `width` and answers the height they take.
    virtual int arrange(int width, std::vector<QRect>& cells) const = 0;
    // The width the view would like (its size hint).
    virtual int preferredWidth() const = 0;
    // The cell's tooltip, also its accessible name while focused.
    virtual QString cellText(int index) const = 0;
    virtual bool cellEnabled(int index) const = 0;
    virtual void cellActivated(int index) = 0;
    virtual void paintCell(QPainter& painter, int index, const QRect& rect, bool hovered) = 0;
    // Painted before the cells (labels and other fixed parts); nothing by default.
    virtual void paintBackground(QPainter& painter);
    // The tooltip at `point`: the cell's text by default.
    virtual QString tooltipAt(const QPoint& point, QRect& area) const;
    virtual qreal focusRadius() const { return 5; }
    // The logical rectangle `rect` as shown (mirrored in a right-to-left layout).
    QRect visual(const QRect& rect) const;
    // Call after the cells changed: lays them out again and repaints.
    void cellsChanged();

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int cellAbove(int index, int direction) const;
    void setHovered(int index);

    std::vector<QRect> _cells;  // logical (left-to-right) rectangles
    int _focused = 0;
    int _pressed = -1;
    int _hovered = -1;
};

}  // namespace shelvora
