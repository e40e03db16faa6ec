#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>

#include "core/widgets/table_action_menu.h"

class QAbstractItemView;
class QTimer;

namespace shelvora {

// A row's actions as found for a right-click or a long press.
struct TableRowMenu {
    TableActionItems items;
    bool useBottomSheetOnNarrow = false;
};

// The actions a page declares for each row of a model-backed table (the rows are painted, so
// they hold no menu widget to find).
using TableRowActions = std::function<std::optional<TableRowMenu>(int row)>;

// Opens a row's actions from anywhere on the row of an item view: a right-click opens them at the
// pointer; on a window narrower than 600 a long press opens them as a bottom sheet when the menu
// asks for it. The menu comes from the page's declared row actions, else from a TableActionMenu
// standing in one of the row's cell widgets (searched from the last cell to the first). The
// heading and the space below the last row open nothing.
class TableRowContextMenu : public QObject {
    Q_OBJECT
public:
    TableRowContextMenu(QAbstractItemView* view, TableRowActions declared = {});

    // The menu of the row under `viewportPosition`, or none.
    std::optional<TableRowMenu> menuAt(QPoint viewportPosition) const;
    std::optional<TableRowMenu> menuForRow(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QAbstractItemView> _view;
    // The watched viewport, compared by address only: while the view is destroyed its children
    // (the viewport among them) still send events, and neither is then a widget to call into.
    QPointer<QObject> _viewport;
    TableRowActions _declared;
    QTimer* _longPress;
    QPoint _pressAt;
};

}  // namespace shelvora
