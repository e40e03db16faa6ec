#pragma once

#include <QScrollArea>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/entry_numbering_settings.h"

class QCheckBox;
class QLabel;
class QToolButton;

namespace shelvora {

struct CopyCellContext;
class CompactCopyField;
class CopyFieldValidation;

// The wide table of the add-item copy rows: one row per copy with its number, a cell per copy
// field, the shelf image and the row actions. Only the rows in view have widgets; scrolling makes
// and drops them, so a thousand copies cost no more than a screenful.
class CopyRowsTable : public QScrollArea {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(std::size_t row, const std::string& key, const nlohmann::ordered_json& value)> onCellChanged;
        // Without any of the three row actions the actions column is left out.
        std::function<void(std::size_t row)> onDuplicate;
        std::function<void(std::size_t row)> onClear;
        std::function<void(std::size_t row)> onDelete;
        // Enter in the last row: add a row (the table then moves the focus down).
        std::function<void()> onAppendRow;
        std::function<void()> onAccessionSettings;
        std::function<void()> onBarcodeSettings;
        // The accession column's heading carries a settings button when set.
        std::function<void()> onAccessionHeading;
        // Each row gets a tick box, and the heading a tick-all box, when set.
        std::function<void(std::size_t row, bool ticked)> onRowTicked;
        std::function<void(bool ticked)> onAllTicked;
    };

    static constexpr int kHeaderHeight = 42;

    CopyRowsTable(std::vector<nlohmann::ordered_json> columns, const CopyCellContext* context, Callbacks callbacks,
                  QWidget* parent = nullptr);

    void setRows(const nlohmann::ordered_json& rows, const EntryAccessionSettings& accession,
                 const EntryBarcodeSettings& barcode, const std::map<std::string, std::string>& errors);
    // The ticked rows (positions in the list given to setRows).
    void setTicked(const std::set<std::size_t>& rows);
    // Scrolls the cell into view and gives it the focus.
    void focusField(std::size_t row, const QString& key);

    int rowHeight() const;
    std::size_t rowCount() const { return _rows.size(); }
    // The rows that have widgets now.
    std::vector<std::size_t> builtRows() const;
    CompactCopyField* cell(std::size_t row, const QString& key) const;
    QCheckBox* tickBox(std::size_t row) const;
    QCheckBox* tickAllBox() const { return _tickAll; }
    QToolButton* accessionHeadingButton() const { return _accessionHeading; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct BuiltRow {
        QWidget* widget = nullptr;
        QLabel* number = nullptr;
        QCheckBox* tick = nullptr;
        std::map<QString, std::pair<CompactCopyField*, CopyFieldValidation*>> cells;
    };

    bool hasRowActions() const;
    QWidget* buildHeader();
    BuiltRow buildRow(std::size_t index);
    void updateRow(std::size_t index, BuiltRow& built);
    void updateVisibleRows();
    void dropAllRows();
    void moveDown(std::size_t row, const QString& key);
    void refreshTickAll();
    int columnWidth(const nlohmann::ordered_json& field) const;

    std::vector<nlohmann::ordered_json> _columns;
    const CopyCellContext* _context;
    Callbacks _callbacks;
    nlohmann::ordered_json _rows = nlohmann::ordered_json::array();
    EntryAccessionSettings _accession;
    EntryBarcodeSettings _barcode;
    std::map<std::string, std::string> _errors;
    QWidget* _content = nullptr;
    QWidget* _header = nullptr;
    int _contentWidth = 0;
    std::map<std::size_t, BuiltRow> _built;
    std::set<std::size_t> _ticked;
    QCheckBox* _tickAll = nullptr;
    QToolButton* _accessionHeading = nullptr;
};

}  // namespace shelvora
