#pragma once

#include <QModelIndex>
#include <QObject>

#include <functional>

class QTableView;

namespace shelvora {

// The keyboard's way to the clipboard actions and the row tick boxes of the copy table, without a
// widget per cell. The table is one Tab stop: entering it stands on an action or tick box of the
// rows in sight (or the one last used), the arrows move between them (Left and Right in reading
// order, Up and Down within the column), Enter or Space runs the action or toggles the tick box,
// and Tab leaves. Arrows with nowhere to move to, and every other key, keep scrolling the table.
class CopyInformationKeys : public QObject {
public:
    CopyInformationKeys(QTableView* view, std::function<bool(const QModelIndex&)> hasAction,
                        std::function<void(const QModelIndex&)> activate);

    // The action or tick box the keyboard stands on; invalid when none.
    QModelIndex current() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A cell the keyboard stops on: one with an action or a user tick box.
    bool reachable(const QModelIndex& index) const;
    static bool isTickBox(const QModelIndex& index);
    void toggle(const QModelIndex& tick);
    QModelIndex firstInSight() const;
    QModelIndex along(const QModelIndex& from, bool forward) const;
    QModelIndex inColumn(const QModelIndex& from, bool down) const;
    void standOn(const QModelIndex& index);

    QTableView* _view;
    std::function<bool(const QModelIndex&)> _hasAction;
    std::function<void(const QModelIndex&)> _activate;
};

}  // namespace shelvora
