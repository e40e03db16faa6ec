#pragma once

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
