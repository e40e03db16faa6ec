#pragma once

#include <QFrame>

#include <functional>
#include <optional>
#include <vector>

#include "core/widgets/table_row_context_menu.h"
#include "core/widgets/table_viewport_rules.h"

class QAbstractItemModel;
class QScrollBar;

namespace shelvora {

class OperationalTableView;
class StickyTableHeader;

struct StickyDataTableOptions {
    double minTableWidth = 0;
    std::vector<int> columnWidths;  // every column has a fixed width
    std::optional<int> headingRowHeight;  // 56 when absent
    std::optional<int> minRowHeight;      // 48 when absent
    std::optional<int> maxRowHeight;      // 56 when absent: the rows' height
    double maxBodyHeight = 560;
    double horizontalScrollbarPadding = 0;  // gutter under the rows while the bar shows
    bool enableMouseDrag = true;
    // Column 0 holds the rows' check boxes (Qt::CheckStateRole on rows flagged user-checkable);
    // the heading's box shows ticked, mixed or empty from them and calls onSelectAll.
    bool showCheckboxColumn = false;
    std::function<void(bool selectAll)> onSelectAll;
    bool enableRowContextMenus = false;
    TableRowActions rowActions;  // declared actions; else a TableActionMenu in a cell widget
};

// A table whose heading row stays while its rows scroll: the model's rows under the view's own
// header, rows as tall as they come up to `maxBodyHeight`, one horizontal scroll for heading and
// rows, an optional gutter, row menus on right-click, and the keyboard scrolling of the viewports.
class StickyDataTableViewport : public QFrame {
    Q_OBJECT
public:
    StickyDataTableViewport(QAbstractItemModel* model, StickyDataTableOptions options, QWidget* parent = nullptr);

    OperationalTableView* view() const { return _view; }
    QScrollBar* horizontalScrollBar() const;
    const TableViewportRules::StickyTableMeasures& measures() const { return _measures; }
    // The heading's select-all box: ticked (all selectable rows), mixed (some), unchecked (none);
    // none when the checkbox column is off or no row is selectable.
    std::optional<Qt::CheckState> selectAllState() const;
    TableRowContextMenu* rowMenus() const { return _rowMenus; }

    // The height offered by the page; none means unbounded (the rows take up to maxBodyHeight).
    void setOfferedHeight(std::optional<double> height);
    // New fixed column widths, for tables whose columns follow their data.
    void setColumns(std::vector<int> columnWidths, double minTableWidth);
    // A new fixed height of every row, for rows whose texts need more room in another script.
    void setRowHeight(int height);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    OperationalTableView* _view;
    StickyTableHeader* _header;
    QWidget* _gutter = nullptr;
    StickyDataTableOptions _options;
    std::optional<double> _offeredHeight;
    TableViewportRules::StickyTableMeasures _measures;
    TableRowContextMenu* _rowMenus = nullptr;
};

}  // namespace shelvora
