#include "core/widgets/operational_table_view.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "core/widgets/drag_panning.h"
#include "core/widgets/table_keyboard_scroll.h"

namespace shelvora {

OperationalTableView::OperationalTableView(QWidget* parent) : QTableView(parent) {
    setFocusPolicy(Qt::TabFocus);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setWordWrap(false);
    setShowGrid(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    setFixedRowHeight(56);
    setMouseDragEnabled(true);
}

void OperationalTableView::setFixedRowHeight(int height) {
    verticalHeader()->setMinimumSectionSize(1);
    // Setting the default again would undo rows a page sized on their own.
    if (verticalHeader()->defaultSectionSize() != height) verticalHeader()->setDefaultSectionSize(height);
}

int OperationalTableView::fixedRowHeight() const { return verticalHeader()->defaultSectionSize(); }

int OperationalTableView::shownRowCount() const {
    return model() ? model()->rowCount() - verticalHeader()->hiddenSectionCount() : 0;
}

void OperationalTableView::setHeaderHeight(int height) { horizontalHeader()->setFixedHeight(height); }

void OperationalTableView::setMouseDragEnabled(bool enabled) { setDragPanning(this, enabled); }

void OperationalTableView::setKeyboardTargets(QAbstractScrollArea* horizontal, QAbstractScrollArea* vertical) {
    _keyboardHorizontal = horizontal;
    _keyboardVertical = vertical;
}

void OperationalTableView::keyPressEvent(QKeyEvent* event) {
    if (TableKeyboardScroll::handleViewportKey(event, this, _keyboardHorizontal, _keyboardVertical)) {
        event->accept();
        return;
    }
    // Every other key (Up, Down, Home, End...) belongs to the enclosing widgets, not to the
    // view's own cursor.
    event->ignore();
}

}  // namespace shelvora

#include "moc_operational_table_view.cpp"
