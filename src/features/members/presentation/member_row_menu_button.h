#pragma once

#include <QWidget>

#include <functional>

#include "core/widgets/table_action_menu.h"

namespace shelvora {

class BusySpinner;

// The actions button of a member card or tile: the same actions the table row offers, asked for
// afresh each time the button is made, so a finished action's changes show. While an action runs
// for the member a spinner of the same size stands in its place.
class MemberRowMenuButton : public QWidget {
    Q_OBJECT
public:
    MemberRowMenuButton(std::function<TableActionItems()> actions, const QString& memberName, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return _busy; }
    // The button, or none while busy.
    TableActionMenu* menu() const { return _menu; }

private:
    void makeMenu();

    std::function<TableActionItems()> _actions;
    QString _memberName;
    TableActionMenu* _menu = nullptr;
    BusySpinner* _spinner = nullptr;
    bool _busy = false;
};

}  // namespace shelvora
