#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QToolButton>

#include <functional>
#include <optional>
#include <vector>

namespace shelvora {

// One row action ("Edit", "Delete"...). A disabled entry is shown greyed and never runs.
struct TableActionItem {
    QString label;
    QIcon icon;
    std::function<void()> onSelected;
    bool destructive = false;  // drawn red
    bool enabled = true;
    QString tooltip;  // e.g. why the entry is disabled
};

// A row's actions; absent entries (actions that do not apply to the row) are dropped wherever
// the list is used.
using TableActionItems = std::vector<std::optional<TableActionItem>>;

class TableActionPopup;
class TableActionSheet;

struct TableActionMenuOptions {
    QString label;    // accessible name and tooltip, e.g. "Actions: <row title>"
    QString tooltip;  // takes precedence over the label
    // On windows narrower than 600 the button opens a bottom sheet, and so does a long press on the row.
    bool useBottomSheetOnNarrow = false;
};

// The actions button of a table row or card: a 44 × 44 rounded button that opens the row's
// actions under itself, or, on narrow windows when asked, as a bottom sheet. The same actions
// open from anywhere on the row (TableRowContextMenu).
class TableActionMenu : public QToolButton {
    Q_OBJECT
public:
    using Options = TableActionMenuOptions;

    explicit TableActionMenu(TableActionItems items, Options options = {}, QWidget* parent = nullptr);

    const TableActionItems& items() const { return _items; }
    const Options& options() const { return _options; }
    // The tooltip, else the label, else "Actions".
    QString buttonText() const;

    // Opens the actions as a popup whose corner sits at `globalPosition`, kept inside the window
    // of `context`. Returns at once; the chosen enabled entry runs after the popup has closed.
    // Nothing opens (null) when no item is present.
    static TableActionPopup* showAt(QWidget* context, QPoint globalPosition, const TableActionItems& items);
    // The same actions as a modal sheet at the bottom of the window of `context`.
    static TableActionSheet* showBottomSheet(QWidget* context, const TableActionItems& items);
    // The menu that stands in a cell's content: the widget itself, or inside plain containers
    // (QWidget or QFrame with a layout), searched from the last child to the first. A widget of a
    // page's own kind is not searched.
    static TableActionMenu* fromWidget(QWidget* widget);

    // Whether `context`'s window is narrower than 600.
    static bool isNarrowWindow(const QWidget* context);

private:
    void open();
    void refreshTexts();

protected:
    void changeEvent(QEvent* event) override;

private:
    TableActionItems _items;
    Options _options;
};

// Keeps only the present items.
std::vector<TableActionItem> presentTableActions(const TableActionItems& items);

}  // namespace shelvora
