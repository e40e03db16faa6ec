#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "core/widgets/table_action_menu.h"

class QTableWidget;

namespace shelvora {

struct LabelManagerColumn {
    QString title;
    int width = 140;
    // Takes the room the other columns leave (the first such column; else the first column).
    bool stretch = false;
};

// The table of the label screen's manager tabs (templates, page layouts, printer profiles): fixed
// column widths with the first one taking the room left, a row menu in the last column (made as
// rows scroll into view, so hundreds of rows stay quick) and the same entries on a right-click.
class LabelManagerTable : public QWidget {
    Q_OBJECT
public:
    using FillRow = std::function<void(QTableWidget* table, int row)>;
    using RowActions = std::function<TableActionItems(int row)>;

    // `fill` sets the row's items; `fillWidgets` (optional) its cell widgets, made like the menus
    // only once the row comes into view.
    LabelManagerTable(std::vector<LabelManagerColumn> columns, int rowCount, FillRow fill, RowActions actions,
                      const QString& objectName, QWidget* parent = nullptr, FillRow fillWidgets = {});

    QTableWidget* table() const { return _table; }
    int rowCount() const { return _rows; }
    // Shown as selected (the accent at 10 %).
    void markSelected(int row);
    bool isMarkedSelected(int row) const;
    // The entries of the row's menu that are shown, and running one by its label.
    std::vector<TableActionItem> rowActions(int row) const;
    bool triggerRowAction(int row, const QString& label);
    // Whether the row's menu shows an entry of that label, and whether it is enabled.
    bool hasRowAction(int row, const QString& label) const;
    bool isRowActionEnabled(int row, const QString& label) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addVisibleMenus();
    void addRowMenu(int row);
    QTableWidget* _table = nullptr;
    int _rows = 0;
    RowActions _actions;
    FillRow _fillWidgets;
    std::vector<bool> _selected;
    int _stretch = 0;
    int _stretchMinimum = 0;
};

// A cell of small rounded marks ("Default", "Protected", ...); an accent mark is tinted.
QWidget* labelMarkChips(const std::vector<std::pair<QString, bool>>& marks, QWidget* parent = nullptr);

}  // namespace shelvora
