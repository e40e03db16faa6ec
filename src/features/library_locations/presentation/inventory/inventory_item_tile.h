#pragma once

#include <QFrame>
#include <QStringList>

#include <nlohmann/json.hpp>

#include "core/widgets/table_action_menu.h"

class QBoxLayout;
class QLabel;

namespace shelvora {

// One item of a stock check: its result icon, title, identifier with the expected and observed
// shelves, the result chips and the actions menu (none when the item offers nothing). The chips
// stand beside the text from 640 pixels wide, else below it.
class InventoryItemTile : public QFrame {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    // `actions` empty: no menu.
    InventoryItemTile(Json item, TableActionItems actions, QWidget* parent = nullptr);

    const Json& item() const { return _item; }
    TableActionMenu* menu() const { return _menu; }
    QString titleText() const;
    QString lineText() const;
    QStringList chipTexts() const;
    bool chipsBeside() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Json _item;
    TableActionMenu* _menu = nullptr;
    QLabel* _title = nullptr;
    QLabel* _line = nullptr;
    std::vector<QLabel*> _chips;
    QBoxLayout* _layout = nullptr;
};

}  // namespace shelvora
