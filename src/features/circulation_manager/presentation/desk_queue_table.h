#pragma once

#include <QTableWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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
    };

    DeskQueueTable(Actions actions, QWidget* parent = nullptr);

    void showQueue(const std::vector<nlohmann::ordered_json>& queue, const std::string& mode, const DeskRowLook& look,
                   bool busy);

    // The column of each part in the current mode (-1 when the mode has none).
    int tickColumn() const { return _tickColumn; }
    int itemColumn() const { return _tickColumn + 1; }
    int dispositionColumn() const { return _dispositionColumn; }
    int removeColumn() const { return columnCount() - 1; }

private:
    Actions _actions;
    int _tickColumn = -1;
    int _dispositionColumn = -1;
};

}  // namespace shelvora
