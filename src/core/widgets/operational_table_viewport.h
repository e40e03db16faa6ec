#pragma once

#include <QFrame>
#include <QPointer>

#include <vector>

class QAbstractItemModel;
class QScrollBar;

namespace shelvora {

class OperationalTableView;

struct OperationalTableOptions {
    // The table's natural width (the columns plus a margin); a narrower table is stretched.
    double minTableWidth = 0;
    // Natural width of each column; the last one takes what the table width leaves over.
    std::vector<int> columnWidths;
    int headerHeight = 64;
    int rowHeight = 56;
    double maxBodyHeight = 560;
    double emptyBodyHeight = 112;
};

// The frame of the large workspace tables: a header that stays while the body scrolls, a body
// as tall as its rows up to a limit, one horizontal scroll for header and body, drag panning and
// keyboard scrolling while it holds the focus. Rows come from a model and are painted lazily at
// one fixed height, so 100,000 rows open as fast as ten.
class OperationalTableViewport : public QFrame {
    Q_OBJECT
public:
    // `emptyState` (taken over, may be null) shows in the body while the model has no rows.
    OperationalTableViewport(QAbstractItemModel* model, OperationalTableOptions options, QWidget* emptyState = nullptr,
                             QWidget* parent = nullptr);

    OperationalTableView* view() const { return _view; }
    // The horizontal position; pages may read or move it.
    QScrollBar* horizontalScrollBar() const;

    double tableWidth() const { return _tableWidth; }
    double bodyHeight() const { return _bodyHeight; }
    bool bodyScrolls() const { return _bodyScrolls; }
    bool horizontalBarShown() const { return _horizontalBar; }

    void setOptions(OperationalTableOptions options);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    OperationalTableView* _view;
    QPointer<QWidget> _emptyState;
    OperationalTableOptions _options;
    double _tableWidth = 0;
    double _bodyHeight = 0;
    bool _bodyScrolls = false;
    bool _horizontalBar = false;
};

// Lays out a table view's columns for a table `tableWidth` wide: the natural widths, the last
// stretched to fill; header height, row height and scroll-bar policies per the measurements.
void applyOperationalColumns(OperationalTableView* view, const std::vector<int>& columnWidths, double tableWidth);

}  // namespace shelvora
