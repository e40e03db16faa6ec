#pragma once

#include <QScrollArea>

#include <functional>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/entry_numbering_settings.h"

class QLabel;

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
    };

    static constexpr int kHeaderHeight = 42;

    CopyRowsTable(std::vector<nlohmann::ordered_json> columns, const CopyCellContext* context, Callbacks callbacks,
                  QWidget* parent = nullptr);

    void setRows(const nlohmann::ordered_json& rows, const EntryAccessionSettings& accession,
                 const EntryBarcodeSettings& barcode, const std::map<std::string, std::string>& errors);
    // Scrolls the cell into view and gives it the focus.
    void focusField(std::size_t row, const QString& key);

    int rowHeight() const;
    std::size_t rowCount() const { return _rows.size(); }
    // The rows that have widgets now.
    std::vector<std::size_t> builtRows() const;
    CompactCopyField* cell(std::size_t row, const QString& key) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct BuiltRow {
        QWidget* widget = nullptr;
        QLabel* number = nullptr;
        std::map<QString, std::pair<CompactCopyField*, CopyFieldValidation*>> cells;
    };

    bool hasRowActions() const;
    QWidget* buildHeader();
    BuiltRow buildRow(std::size_t index);
    void updateRow(std::size_t index, BuiltRow& built);
    void updateVisibleRows();
    void dropAllRows();
    void moveDown(std::size_t row, const QString& key);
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
};

}  // namespace shelvora
