#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QFrame>

#include <optional>
#include <vector>

#include "core/widgets/table_action_menu.h"

class QVBoxLayout;

namespace shelvora {

// One entry of the row actions: an 18-pixel icon, a gap of 10 and the label in the heaviest
// weight, both red for a destructive action; greyed and inert when disabled.
class TableActionEntry : public QAbstractButton {
    Q_OBJECT
public:
    TableActionEntry(const TableActionItem& item, int height, QWidget* parent = nullptr);

    const TableActionItem& item() const { return _item; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TableActionItem _item;
    int _height;
    bool _hovered = false;
};

// The entries in a column, with Up and Down moving between the enabled ones and Enter choosing.
// Remembers the chosen entry; `onChosen` is told when one is chosen.
class TableActionList : public QWidget {
    Q_OBJECT
public:
    TableActionList(const std::vector<TableActionItem>& items, int entryHeight, std::function<void()> onChosen,
                    QWidget* parent = nullptr);

    const std::vector<TableActionEntry*>& entries() const { return _entries; }
    std::optional<TableActionItem> chosen() const { return _chosen; }
    void focusFirst();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<TableActionEntry*> _entries;
    std::optional<TableActionItem> _chosen;
};

// The popup of the row actions: 224 to 320 wide, rounded 16 with a border, keyboard focus on
// its first enabled entry; Esc or a click outside closes it without running anything.
class TableActionPopup : public QFrame {
    Q_OBJECT
public:
    TableActionPopup(const std::vector<TableActionItem>& items, QWidget* parent);

    TableActionList* list() const { return _list; }
    // Shows the popup with its top-left corner at `globalOrigin`.
    void popup(QPoint globalOrigin);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TableActionList* _list;
    bool _finished = false;
};

// The bottom sheet of the row actions on narrow windows: a drag handle over the entries, at most
// 0.75 of the window high (longer lists scroll). The chosen enabled entry runs after it closes.
class TableActionSheet : public QDialog {
    Q_OBJECT
public:
    TableActionSheet(const std::vector<TableActionItem>& items, QWidget* context);

    TableActionList* list() const { return _list; }
    QWidget* sheet() const { return _sheet; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeSheet();

    QWidget* _sheet;
    TableActionList* _list;
};

}  // namespace shelvora
