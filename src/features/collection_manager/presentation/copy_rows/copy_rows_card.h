#pragma once

#include <QFrame>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/async_task.h"
#include "features/collection_manager/domain/add_item_copy_rows.h"
#include "features/collection_manager/presentation/copy_rows/compact_copy_field.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace shelvora {

class CopyRowsTable;

// The copy section of the add-item form: the shared details grid (changes carried into every
// copy that still holds the shared value), the copy count with its step buttons, and the copy
// table. It edits the dialog's AddItemCopyRows and asks the store's accession preview off the UI
// thread after every change that can move the numbers (only the newest answer counts).
class CopyRowsCard : public QFrame {
    Q_OBJECT
public:
    // The store's next accession numbers; runs off the UI thread and may throw.
    using PreviewNumbers = std::function<std::vector<std::string>(const AddItemCopyRows::PreviewRequest&)>;

    struct Options {
        QString title;
        std::vector<nlohmann::ordered_json> copyFields;  // the material type's standard copy fields
        CopyCellContext context;
        PreviewNumbers previewNumbers;
        // The numbering dialogs, opened by the host (they may save the organization's mode).
        std::function<void()> onAccessionSettings;
        std::function<void()> onBarcodeSettings;
        // Asks before "Apply to all copies"; the default asks in a message box.
        std::function<bool(QWidget* parent)> confirmApplyToAll;
    };

    CopyRowsCard(AddItemCopyRows& rows, Options options, QWidget* parent = nullptr);

    // Shows the rows' current values (after the host changed them, e.g. new numbering settings).
    void refresh();
    // Asks the store for the next accession numbers (opening, a new category, a numbering change).
    void runPreview();
    // Takes the user to a copy cell (a save named it).
    void editCopy(std::size_t row, const QString& key);

    const std::vector<nlohmann::ordered_json>& columns() const { return _columns; }
    CopyRowsTable* table() const { return _table; }
    CompactCopyField* sharedCell(const QString& key) const;
    QPushButton* applyToAllButton(const QString& key) const;
    QLineEdit* countField() const { return _count; }
    QToolButton* decreaseButton() const { return _decrease; }
    QToolButton* increaseButton() const { return _increase; }
    QLabel* previewMessage() const { return _previewMessage; }
    bool previewRunning() const { return _previewRunning; }
    // The step buttons and the arrow keys of the count box.
    void stepCount(int delta);

signals:
    void valuesChanged();
    // The user changed the copy values (a count, a cell, a row operation), not a preview answer.
    void edited();

private:
    void changed();
    void countTyped(const QString& text);
    void buildSharedGrid();
    void layoutSharedGrid();
    void refreshShared();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AddItemCopyRows& _rows;
    Options _options;
    std::vector<nlohmann::ordered_json> _columns;
    QWidget* _sharedArea = nullptr;
    QGridLayout* _sharedGrid = nullptr;
    int _sharedColumns = 0;
    std::vector<QWidget*> _sharedCells;
    std::map<QString, CompactCopyField*> _sharedFields;
    std::map<QString, QPushButton*> _applyButtons;
    QWidget* _countControls = nullptr;
    QLineEdit* _count = nullptr;
    QToolButton* _decrease = nullptr;
    QToolButton* _increase = nullptr;
    QLabel* _previewMessage = nullptr;
    QPushButton* _retryPreview = nullptr;
    CopyRowsTable* _table = nullptr;
    RequestSequence _previews;
    bool _previewRunning = false;
};

// The copy columns: a required "Library" select when there are selectable libraries, then every
// visible copy field except "branch" and "collection".
std::vector<nlohmann::ordered_json> copyRowsColumns(const std::vector<nlohmann::ordered_json>& copyFields,
                                                    const std::vector<CopyLibraryOption>& libraries,
                                                    const QString& libraryLabel);

}  // namespace shelvora
