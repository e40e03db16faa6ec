#pragma once

#include <QDialog>
#include <QMap>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/async_task.h"
#include "features/collection_manager/domain/add_item_copy_rows.h"
#include "features/collection_manager/domain/add_item_save_feedback.h"
#include "features/collection_manager/domain/collection_material_type_preset.h"
#include "features/collection_manager/domain/entry_form_schema.h"
#include "features/collection_manager/domain/entry_preferences.h"
#include "features/collection_manager/presentation/copy_rows/copy_rows_card.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace shelvora {

class EntryFormView;
class MaterialTypePicker;

// The modal dialog in which staff catalogue new items one after another: a material type picker,
// the entry form of the chosen type, its copy section and "Save Item". Every save goes through the
// opener's save call, run off the UI thread; after a new item the form is cleared for the next one
// and the dialog stays open.
class CollectionAddItemDialog : public QDialog {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    struct Options {
        std::vector<CollectionMaterialTypePreset> materialTypes;
        std::string initialMaterialTypeKey;
        std::vector<CopyLibraryOption> libraries;
        // The signed-in user's active library (its copies' library); none: the first library.
        std::optional<std::string> activeLibraryId;
        Json entryPreferences = Json::object();
        // Stores the whole entry-preference map; runs off the UI thread.
        std::function<void(const Json&)> saveEntryPreferences;
        std::string globalAccessionMode = "manual";
        std::int64_t globalAccessionRevision = 0;
        // Saves the organization's accession mode; runs off the UI thread.
        AccessionModeSave saveAccessionMode;
        // Reads the organization's accession mode again (after a change based on a stale
        // revision was refused); runs off the UI thread.
        std::function<CollectionAccessionModeState()> loadAccessionMode;
        bool canManageAccessionSettings = false;
        // Stores one item and answers its row ("duplicate": true when it already existed); runs off
        // the UI thread and throws on failure.
        std::function<Json(const Json& payload)> save;
        std::function<void(const Json& row)> onViewExistingItem;
        std::function<void(const Json& row)> onAddCopiesToExistingItem;
        CopyRowsCard::PreviewNumbers previewNumbers;
        CopyCellContext copyContext;
        QString title;
        // A donation of the accounts desk to catalogue (null: none).
        Json initialDonation;
    };

    explicit CollectionAddItemDialog(Options options, QWidget* parent = nullptr);
    ~CollectionAddItemDialog() override;

    // A later change of the organization's accession mode (from the mode watcher).
    void applyAccessionModeState(const CollectionAccessionModeState& state);
    void changeType(const QString& key);
    void save();

    const CollectionMaterialTypePreset& selectedType() const { return _type; }
    Json values() const;
    bool saveEnabled() const;
    bool saving() const { return _saving; }
    const QString& errorMessage() const { return _errorMessage; }
    const QString& successMessage() const { return _successMessage; }
    const std::optional<Json>& existingItem() const { return _existingItem; }
    const Json& entryPreferences() const { return _preferences; }

    EntryFormView* form() const { return _form; }
    CopyRowsCard* copyRowsCard() const { return _copyCard; }
    MaterialTypePicker* picker() const { return _picker; }
    QComboBox* typeSelect() const { return _typeSelect; }
    QPushButton* saveButton() const { return _saveButton; }
    QPushButton* cancelButton() const { return _cancelButton; }
    QLabel* feedbackLabel() const { return _feedback; }
    QPushButton* retryPreviewButton() const { return _retryPreview; }
    // Messages at the form's fields after a refused save ("dataFields.<section>.<key>").
    const QMap<QString, QString>& fieldIssues() const { return _dataFieldIssues; }
    // The error and success notices close themselves after this long.
    static constexpr int kFeedbackCloseMs = 14000;
    bool feedbackClosing() const { return _feedbackTimer.isActive(); }
    QLineEdit* countOnlyField() const { return _countOnlyCount; }
    AddItemCopyRows& copyRows() { return *_rows; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    void resetValues(const Json& donation = nullptr);
    void rebuildForm();
    QWidget* buildCountOnlySection();
    void fieldChanged(const QString& section, const QString& key, const Json& value);
    void openAccessionSettings();
    void openBarcodeSettings();
    void rememberPreference(const EntryPreferenceChange& change);
    void reloadAccessionMode();
    void saveFinished(const Json& row);
    void saveFailed(const std::string& message, const std::optional<AddItemRefusal>& refusal);
    // Messages at the fields, and the focus on the first field a refusal names.
    void showFieldIssues(const AddItemSaveFeedback& feedback);
    void focusTarget(const std::string& target);
    // Ctrl+Tab also visits the copy section's required cells (shared values and the rows in view).
    void registerCopyFocusTargets();
    void refreshFooter();
    void showFeedback(const QString& error, const QString& success);
    std::string defaultCopyLibraryId() const;
    QString typeName(const CollectionMaterialTypePreset& type) const;

    Options _options;
    CollectionMaterialTypePreset _type;
    EntrySections _sections;
    std::unique_ptr<AddItemCopyRows> _rows;
    Json _preferences;
    QString _errorMessage;
    QString _successMessage;
    std::optional<Json> _existingItem;
    bool _saving = false;
    std::int64_t _accessionRevision = 0;
    std::shared_ptr<EntryPreferenceWriter> _preferenceWriter;
    int _formRevision = 0;
    QMap<QString, QString> _dataFieldIssues;
    QTimer _feedbackTimer;

    QLabel* _typeLabel = nullptr;
    MaterialTypePicker* _picker = nullptr;
    QWidget* _pickerColumn = nullptr;
    QComboBox* _typeSelect = nullptr;
    EntryFormView* _form = nullptr;
    CopyRowsCard* _copyCard = nullptr;
    QLineEdit* _countOnlyCount = nullptr;
    QLabel* _feedback = nullptr;
    QPushButton* _retryPreview = nullptr;
    QPushButton* _viewExisting = nullptr;
    QPushButton* _addCopies = nullptr;
    QPushButton* _cancelButton = nullptr;
    QPushButton* _saveButton = nullptr;
};

}  // namespace shelvora
