#pragma once

#include <QTableWidget>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QCheckBox;
class QToolButton;

namespace shelvora {

class CopyInformationCopyDelegate;
class HeaderSectionOverlay;

// The read-only copy table of the copies dialog: "Copy #" numbered by position in the shown
// list, one column per viewer field, and a tick box per row when copies may be deleted. Ticks
// report the row's index in the dialog's full list, whatever the filter hides. The accession
// column's heading carries the numbering settings button.
class CopyInformationTable : public QTableWidget {
    Q_OBJECT
public:
    explicit CopyInformationTable(QWidget* parent = nullptr);

    // `dateFormat` is the user's date pattern for date cells.
    void setEntries(const std::vector<nlohmann::ordered_json>& columns, const nlohmann::ordered_json& rows,
                    const std::vector<std::size_t>& indexes, bool selectionEnabled,
                    const std::set<std::size_t>& selected, const std::string& dateFormat = {});

    // The row index of a shown line.
    std::size_t rowIndexAt(int line) const { return _indexes.at(static_cast<std::size_t>(line)); }

    QToolButton* accessionHeadingButton() const { return _accessionButton; }
    // The clipboard button of a cell (in viewport coordinates); empty when the cell has none.
    QRect copyButtonRect(int line, int column) const;
    QCheckBox* tickAllBox() const { return _tickAll; }

    std::function<void(std::size_t index, bool ticked)> onRowSelected;
    // The tick-all box: every shown row's index.
    std::function<void(const std::vector<std::size_t>& indexes, bool ticked)> onAllSelected;
    std::function<void()> onOpenAccessionSettings;

private:
    std::vector<std::size_t> _indexes;
    bool _filling = false;
    QWidget* _accessionHeading = nullptr;
    QToolButton* _accessionButton = nullptr;
    HeaderSectionOverlay* _accessionOverlay = nullptr;
    QCheckBox* _tickAll = nullptr;
    HeaderSectionOverlay* _tickAllOverlay = nullptr;
    CopyInformationCopyDelegate* _copyDelegate = nullptr;
};

}  // namespace shelvora
