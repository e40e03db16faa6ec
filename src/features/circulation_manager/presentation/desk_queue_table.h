#pragma once

#include <QTableWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/circulation_manager/presentation/desk_queue_cells.h"

class QCheckBox;

namespace shelvora {

class DeskRowLook;
class HeaderSectionOverlay;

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

    // `showCover` adds the items' covers in a first column (the desk's "showItemCover").
    void showQueue(const std::vector<nlohmann::ordered_json>& queue, const std::string& mode, const DeskRowLook& look,
                   bool busy, bool showCover = false);

    // The column of each part in the current mode (-1 when the mode has none).
    int tickColumn() const { return _tickColumn; }
    int coverColumn() const { return _coverColumn; }
    int itemColumn() const { return _itemColumn; }
    int dispositionColumn() const { return _dispositionColumn; }
    int removeColumn() const { return columnCount() - 1; }
    QCheckBox* selectAllBox() const { return _selectAll; }

    // Tall enough for the heading and every row, up to the area's 280 cap; the rows scroll beyond it.
    QSize sizeHint() const override;

private:
    void fillRow(int row, const nlohmann::ordered_json& entry, const std::string& mode, const DeskRowLook& look,
                 bool busy);

    Actions _actions;
    // The drawing on screen: its frame and the entries it shows.
    std::optional<desk_queue_cells::Frame> _frame;
    std::vector<nlohmann::ordered_json> _shown;

    int _tickColumn = -1;
    int _coverColumn = -1;
    int _itemColumn = 0;
    int _dispositionColumn = -1;
    QCheckBox* _selectAll = nullptr;
    HeaderSectionOverlay* _selectAllOverlay = nullptr;
};

}  // namespace shelvora
