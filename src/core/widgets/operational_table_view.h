#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// List controls (src/core/widgets): the large tables are Qt model/view. OperationalTableView is a
// table view with one fixed row height and pixel scrolling (rows are painted lazily, never one
// widget per row); OperationalTableViewport, SplitOperationalTableViewport (pinned and scrolling
// blocks in vertical step), StickyDataTableViewport and SmallDataTable lay it out by the
// measurement rules in table_viewport_rules and small_data_table_rules (plain functions with table
// tests). Row actions are TableActionItems: a page declares them per row (TableRowActions) or
// places a TableActionMenu in a cell; TableRowContextMenu opens them on right-click and long
// press. Pagers (DataPagination, DataCursorPagination) and the batch bar
// (ContextualBulkActionOverlay) only show the page's numbers and ask for changes.

#include <QTableView>

namespace shelvora {

// The body of the large tables: Qt's table view with rows of one fixed height (so a table of
// any length lays out and scrolls without measuring its rows, and paints only the visible ones),
// pixel scrolling, a header that stays on top, drag panning with every pointer, and the keyboard
// scrolling of the viewports. It takes the focus from Tab, not from a click.
class OperationalTableView : public QTableView {
    Q_OBJECT
public:
    explicit OperationalTableView(QWidget* parent = nullptr);

    // The height of every row (a page may still size single rows with setRowHeight).
    void setFixedRowHeight(int height);
    int fixedRowHeight() const;
    void setHeaderHeight(int height);
    // Whether a mouse drag pans the table (touch always does).
    void setMouseDragEnabled(bool enabled);

    // The model's rows less those hidden by a filter.
    int shownRowCount() const;

    // The areas the keyboard scrolls: itself unless a viewport routes its keys elsewhere.
    void setKeyboardTargets(QAbstractScrollArea* horizontal, QAbstractScrollArea* vertical);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAbstractScrollArea* _keyboardHorizontal = this;
    QAbstractScrollArea* _keyboardVertical = this;
};

}  // namespace shelvora
