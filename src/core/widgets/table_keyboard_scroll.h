#pragma once

class QAbstractScrollArea;
class QKeyEvent;
class QScrollBar;
class QWidget;

namespace shelvora::TableKeyboardScroll {

// Keyboard scrolling of a focused table: Control+Home and Control+End to the ends, Left and
// Right by 0.42 of the width, Page Up and Page Down by 0.8 of the height, each animated over
// 160 ms. Only key presses (not repeats) count, and only while `focusOwner` itself holds the
// focus, so keys typed into a field inside a row are never taken. Answers whether the key was
// used; other keys are left to the enclosing widgets.
bool handleViewportKey(QKeyEvent* event, const QWidget* focusOwner, QAbstractScrollArea* horizontal,
                       QAbstractScrollArea* vertical);

// The small table's variant: horizontal keys only; the arrows' step is 0.42 of the width (160
// when the width is not positive) and reversed in right-to-left layouts, so each arrow reveals
// the columns on its own side.
bool handleHorizontalKey(QKeyEvent* event, const QWidget* focusOwner, QAbstractScrollArea* horizontal);

// Moves `bar` to `target` with the 160 ms ease-out animation (replacing a running one).
void animateTo(QScrollBar* bar, int target);

}  // namespace shelvora::TableKeyboardScroll
