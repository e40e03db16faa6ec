#pragma once

#include <QTableWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class QCheckBox;

namespace shelvora {

class DeskRowLook;

// The desk queue as a table: each entry with its readiness for the desk action, its copy details
// and the date the action sets. Return and renew rows carry a tick; return rows a disposition.
class DeskQueueTable : public QTableWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(std::size_t index, bool ticked)> onTick;
        std::function<void(std::size_t index, const std::string& condition)> onCondition;
        std::function<void(std::size_t index)> onRemove;
        // The select-all box of the tick column: true ticks every entry that may be ticked.
        std::function<void(bool all)> onSelectAll;
    };

    DeskQueueTable(Actions actions, QWidget* parent = nullptr);

    void showQueue(const std::vector<nlohmann::ordered_json>& queue, const std::string& mode, const DeskRowLook& look,
                   bool busy);

    // The column of each part in the current mode (-1 when the mode has none).
    int tickColumn() const { return _tickColumn; }
    int itemColumn() const { return _tickColumn + 1; }
    int dispositionColumn() const { return _dispositionColumn; }
    int removeColumn() const { return columnCount() - 1; }
    QCheckBox* selectAllBox() const { return _selectAll; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Actions _actions;
    void placeSelectAll();

    int _tickColumn = -1;
    int _dispositionColumn = -1;
    QCheckBox* _selectAll = nullptr;
};

}  // namespace shelvora
