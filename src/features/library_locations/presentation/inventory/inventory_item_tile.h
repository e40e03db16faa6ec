#pragma once

#include <QFrame>
#include <QStringList>

#include <string>

#include <nlohmann/json.hpp>

#include "core/widgets/table_action_menu.h"

class QBoxLayout;
class QHBoxLayout;
class QLabel;

namespace shelvora {

// One item of a stock check: its result icon, title, identifier with the expected and observed
// shelves, the result chips and the actions menu (none when the item offers nothing). The chips
// stand beside the text from 640 pixels wide, else below it.
//
// A reload shows its items in the tiles already made where it can: setItem changes the texts,
// icon and chips in place, and setActions keeps the menu while its entries stay the same (the one
// it showed before is kept aside, so an entry that comes and goes, such as "Mark as found" while a
// step runs, switches between two menus).
class InventoryItemTile : public QFrame {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    // `actions` empty: no menu.
    InventoryItemTile(Json item, TableActionItems actions, QWidget* parent = nullptr);

    const Json& item() const { return _item; }
    void setItem(Json item);
    void setActions(TableActionItems actions);

    // The menu shown, or null.
    TableActionMenu* menu() const { return _menu; }
    QString titleText() const;
    QString lineText() const;
    QStringList chipTexts() const;
    bool chipsBeside() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTexts();

    Json _item;
    std::string _shownResult;
    QLabel* _icon = nullptr;
    TableActionMenu* _menu = nullptr;
    TableActionMenu* _spareMenu = nullptr;  // the menu shown before, hidden
    QLabel* _title = nullptr;
    QLabel* _line = nullptr;
    QLabel* _resultChip = nullptr;
    QLabel* _circulationChip = nullptr;
    QHBoxLayout* _chipRow = nullptr;
    QWidget* _chipHost = nullptr;
    QBoxLayout* _layout = nullptr;
};

}  // namespace shelvora
