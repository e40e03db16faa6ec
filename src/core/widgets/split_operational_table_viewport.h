#pragma once

#include <QFrame>

#include <vector>

class QAbstractItemModel;
class QScrollBar;

namespace shelvora {

class OperationalTableView;

struct SplitOperationalTableOptions {
    std::vector<int> pinnedColumns;  // model columns shown in the pinned block, in order
    double pinnedWidth = 0;          // natural width of the pinned block
    double scrollWidth = 0;          // natural width of the scrolling block's content
    std::vector<int> columnWidths;   // natural width of every model column
    int headerHeight = 48;
    int rowHeight = 56;
    double maxBodyHeight = 560;
    bool pinnedAtEnd = false;  // false: pinned block on the leading side
    bool showDivider = true;
};

// Two blocks of one table side by side: pinned columns that never scroll sideways (the
// identity or actions column) and the rest, which do. Both show the same rows of one model and
// scroll vertically in step; the scrolling block holds the keyboard focus and the horizontal bar.
class SplitOperationalTableViewport : public QFrame {
    Q_OBJECT
public:
    SplitOperationalTableViewport(QAbstractItemModel* model, SplitOperationalTableOptions options, QWidget* parent = nullptr);

    OperationalTableView* pinnedView() const { return _pinned; }
    OperationalTableView* scrollView() const { return _scroll; }
    QScrollBar* horizontalScrollBar() const;

    double pinnedBlockWidth() const { return _pinnedBlockWidth; }
    double bodyHeight() const { return _bodyHeight; }
    bool horizontalBarShown() const { return _horizontalBar; }

    void setOptions(SplitOperationalTableOptions options);

    static constexpr double kEmptyBodyHeight = 112;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void applyColumnSplit();
    void syncVertical(OperationalTableView* source, OperationalTableView* target);

    OperationalTableView* _pinned;
    OperationalTableView* _scroll;
    QFrame* _divider;
    SplitOperationalTableOptions _options;
    double _pinnedBlockWidth = 0;
    double _bodyHeight = 0;
    bool _horizontalBar = false;
    bool _syncing = false;
};

}  // namespace shelvora
