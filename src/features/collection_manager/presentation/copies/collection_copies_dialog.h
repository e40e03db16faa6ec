#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_copies_callbacks.h"
#include "features/collection_manager/domain/collection_copy_deletion.h"
#include "features/collection_manager/domain/collection_material_type_preset.h"
#include "features/collection_manager/domain/copy_row_helpers.h"
#include "features/collection_manager/domain/session_collection_row.h"
#include "features/collection_manager/presentation/copy_rows/compact_copy_field.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace shelvora {

class CollectionCopiesDialogRows;
class CopyInformationTable;
class CopyRowsTable;

// The "Copy Information" dialog of one catalogue record: its copies in a table, edit mode, added
// copies, saving, and the deletion of ticked copies. It reaches the store only through the
// opener's callbacks, each run off the UI thread; closing answers the last saved record.
class CollectionCopiesDialog : public QDialog {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    using Callbacks = CollectionCopiesCallbacks;

    struct Options {
        SessionCollectionRow row;
        std::vector<CollectionMaterialTypePreset> materialTypes;
        std::vector<CopyLibraryOption> libraries;
        std::string globalAccessionMode = "manual";
        bool handoffMode = false;
        bool canDeleteCopies = false;
        CopyCellContext context;
        Callbacks callbacks;
    };

    explicit CollectionCopiesDialog(Options options, QWidget* parent = nullptr);
    ~CollectionCopiesDialog() override;

    // The record as the last successful save left it; none when nothing was saved.
    std::optional<SessionCollectionRow> savedRow() const;

    const CollectionCopiesDialogRows& rows() const { return *_rows; }
    bool editing() const { return _editing; }
    bool busy() const { return _saving || _loading || _loadFailed || _deleting; }
    QString errorMessage() const;
    QString successMessage() const;
    const std::set<std::size_t>& selectedRowIndexes() const { return _selected; }

    // The handlers of the footer and toolbar (public for the tests, which press them directly too).
    void startEditing();
    void addCopies();
    void save();
    void cancelOrClose();
    void requestSelectedCopyDeletion();
    void setRowSelected(std::size_t index, bool selected);
    void changeCell(std::size_t index, const std::string& key, const Json& value);

    CopyInformationTable* viewTable() const { return _viewTable; }
    CopyRowsTable* editTable() const { return _editTable; }
    QLineEdit* searchField() const { return _search; }
    QComboBox* statusFilter() const { return _status; }

signals:
    // A save finished (true) or was refused (false); the tests wait on it.
    void saveFinished(bool saved);
    void loadFinished();

private:
    struct SaveArguments {
        std::optional<CollectionCopyDeletionRequest> deletion;
        std::optional<Json> rowsToSave;
        std::string successMessage;
        std::function<void(bool)> done;
    };

    void buildUi();
    void loadCopies();
    void saveRows(SaveArguments arguments);
    void finishSave(bool saved, const std::function<void(bool)>& done);
    void confirmDeletion(const CopyDeletionPlan& plan);
    void setError(const std::string& message);
    void setSuccess(const std::string& message);
    void dismissFeedback();
    void refresh();
    void refreshTable();
    void refreshStatusChoices();
    void refreshFooter();
    std::vector<std::size_t> visibleIndexes() const;
    std::vector<Json> viewerColumns() const;

    Options _options;
    std::unique_ptr<CollectionCopiesDialogRows> _rows;
    std::set<std::size_t> _selected;
    std::vector<std::size_t> _shownIndexes;
    bool _editing = false;
    bool _saving = false;
    bool _loading = false;
    bool _loadFailed = false;
    bool _deleting = false;
    std::string _errorMessage;
    std::string _successMessage;

    QLineEdit* _search = nullptr;
    QComboBox* _status = nullptr;
    QStackedWidget* _tables = nullptr;
    CopyInformationTable* _viewTable = nullptr;
    CopyRowsTable* _editTable = nullptr;
    QWidget* _feedback = nullptr;
    QLabel* _feedbackText = nullptr;
    QLabel* _loadingText = nullptr;
    QPushButton* _deleteSelected = nullptr;
    QPushButton* _closeButton = nullptr;
    QPushButton* _addCopies = nullptr;
    QPushButton* _editCopy = nullptr;
    QPushButton* _saveButton = nullptr;
    QTimer* _feedbackTimer = nullptr;
};

}  // namespace shelvora
