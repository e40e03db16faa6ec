#pragma once

#include <QWidget>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QCheckBox;
class QToolButton;

namespace shelvora {

class CopyInformationCopyDelegate;
class CopyInformationKeys;
class CopyInformationModel;
class HeaderSectionOverlay;
class OperationalTableView;
class StickyDataTableViewport;

// The read-only copy table of the copies dialog: "Copy #" numbered by position in the shown
// list, one column per viewer field, and a tick box per row when copies may be deleted. Ticks
// report the row's index in the dialog's full list, whatever the filter hides. The accession
// column's heading carries the numbering settings button. The rows scroll under a fixed heading
// and take at most 360 of height (less when the dialog offers less); a few rows take only
// their own height. Identifier and shelf values carry a clipboard action that the mouse and
// the keyboard both reach.
class CopyInformationTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeadingHeight = 48;
    static constexpr int kRowHeight = 76;
    static constexpr int kMaxBodyHeight = 360;

    explicit CopyInformationTable(QWidget* parent = nullptr);

    // `dateFormat` is the user's date pattern for date cells.
    void setEntries(const std::vector<nlohmann::ordered_json>& columns, const nlohmann::ordered_json& rows,
                    const std::vector<std::size_t>& indexes, bool selectionEnabled,
                    const std::set<std::size_t>& selected, const std::string& dateFormat = {});

    int rowCount() const;
    // The row index of a shown line.
    std::size_t rowIndexAt(int line) const;

    StickyDataTableViewport* stickyViewport() const { return _viewport; }
    OperationalTableView* view() const;
    CopyInformationModel* model() const { return _model; }
    QToolButton* accessionHeadingButton() const { return _accessionButton; }
    // The clipboard button of a cell (in the view's viewport coordinates); empty when the cell has none.
    QRect copyButtonRect(int line, int column) const;
    QCheckBox* tickAllBox() const { return _tickAll; }
    // The cell the keyboard stands on when it holds a clipboard action; invalid otherwise.
    QModelIndex keyboardAction() const;

    // Puts a cell's value on the clipboard and shows it as copied; from the keyboard the copied
    // tooltip shows by the button too, as the pointer would see it.
    void copyCell(const QModelIndex& index, bool fromKeyboard);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    std::function<void(std::size_t index, bool ticked)> onRowSelected;
    // The tick-all box: every shown row's index.
    std::function<void(const std::vector<std::size_t>& indexes, bool ticked)> onAllSelected;
    std::function<void()> onOpenAccessionSettings;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeViewport();

    CopyInformationModel* _model = nullptr;
    StickyDataTableViewport* _viewport = nullptr;
    CopyInformationCopyDelegate* _copyDelegate = nullptr;
    CopyInformationKeys* _keys = nullptr;
    QWidget* _accessionHeading = nullptr;
    QToolButton* _accessionButton = nullptr;
    HeaderSectionOverlay* _accessionOverlay = nullptr;
    QCheckBox* _tickAll = nullptr;
    HeaderSectionOverlay* _tickAllOverlay = nullptr;
    QString _copiedTooltip;
};

}  // namespace shelvora
