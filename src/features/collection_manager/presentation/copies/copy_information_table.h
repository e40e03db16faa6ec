#pragma once

#include <QTableWidget>

#include <functional>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// The read-only copy table of the copies dialog: "Copy #" numbered by position in the shown
// list, one column per viewer field, and a tick box per row when copies may be deleted. Ticks
// report the row's index in the dialog's full list, whatever the filter hides.
class CopyInformationTable : public QTableWidget {
    Q_OBJECT
public:
    explicit CopyInformationTable(QWidget* parent = nullptr);

    void setEntries(const std::vector<nlohmann::ordered_json>& columns, const nlohmann::ordered_json& rows,
                    const std::vector<std::size_t>& indexes, bool selectionEnabled,
                    const std::set<std::size_t>& selected);

    // The row index of a shown line.
    std::size_t rowIndexAt(int line) const { return _indexes.at(static_cast<std::size_t>(line)); }

    std::function<void(std::size_t index, bool ticked)> onRowSelected;

private:
    std::vector<std::size_t> _indexes;
    bool _filling = false;
};

}  // namespace shelvora
