#pragma once

#include <QMap>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_results.h"
#include "features/collection_manager/domain/add_item_copy_rows.h"
#include "features/collection_manager/domain/add_item_save_feedback.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/entry_form_schema.h"
#include "features/collection_manager/domain/entry_preferences.h"
#include "features/collection_manager/domain/catalog_discovery_form.h"
#include "features/collection_manager/presentation/copy_rows/copy_rows_card.h"
#include "features/collection_manager/presentation/entry_forms/entry_dialog_frame.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace shelvora {

class ButtonIconSpinner;
class CatalogDiscoveryService;
class EntryFormView;
class MaterialTypePicker;
class TitleCandidateOverlay;

// The modal dialog in which staff catalogue new items one after another: a material type picker,
// the entry form of the chosen type, its copy section and "Save Item". Every save goes through the
// opener's save call, run off the UI thread; after a new item the form is cleared for the next one
// and the dialog stays open. For bibliographic types the form can also be filled from the
// catalogue lookups (ISBN, title, author, ISSN, OCLC number), run off the UI thread.
class CollectionAddItemDialog : public EntryDialogFrame {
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
        // Makes the lookup service for one lookup; runs off the UI thread. None: no lookups.
        std::function<std::shared_ptr<const CatalogDiscoveryService>()> makeDiscovery;
        // Ask before a fetched cover replaces the chosen image, and before an ISBN lookup clears
        // typed values; true to go on. None: a message box asks.
        std::function<bool(QWidget* parent)> confirmReplaceCover;
        std::function<bool(QWidget* parent)> confirmReplaceEntry;
    };

    explicit CollectionAddItemDialog(Options options, QWidget* parent = nullptr);
    ~CollectionAddItemDialog() override;

    // A later change of the organization's accession mode (from the mode watcher).
    void applyAccessionModeState(const CollectionAccessionModeState& state);
    void changeType(const QString& key);
    void save();

    // The catalogue lookups (each does nothing while another runs or for a type without them).
    void discoverByIsbn(const QString& value);
    // Text: a title lookup; {"value", "mode": "issn" | "oclc"}: an ISSN or OCLC lookup.
    void discoverByTitle(const Json& value);
    void discoverByAuthor(const QString& value);
    void fetchCoverByIsbn();
    // The candidate overlay's "Select" and close.
    void chooseCandidate(const CatalogDiscoveryRecord& record);
    void closeCandidates();
    bool discoveryOffered() const;
    bool discoveryBusy() const { return _discoveryBusy; }
    const QString& discoveryMessage() const { return _discoveryMessage; }
    const std::vector<CatalogDiscoveryRecord>& titleCandidates() const { return _titleCandidates; }
    bool showingCandidates() const { return _showTitleCandidates; }
    const DiscoverySourceSteps& providerStatuses() const { return _providerStatuses; }
    TitleCandidateOverlay* candidateOverlay() const { return _candidateOverlay; }
    QLabel* discoveryLine() const { return _discoveryLine; }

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
    AppSelectField<QString>* typeSelect() const { return _typeSelect; }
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
    void done(int result) override;

private:
    void closeDialog();
    // Lookups (collection_add_item_dialog_discovery.cpp).
    void discoverCandidates(const QString& value, const QString& mode);
    void discoverByIssn(const QString& value);
    void discoverByOclc(const QString& value);
    void handleIsbnProgress(const CatalogProviderProgress& progress);
    void handleCandidateProgress(const CatalogProviderProgress& progress);
    void applyDiscoveryRecord(const CatalogDiscoveryRecord& record);
    void resetDiscoveryState();
    void refreshCandidates();
    void startDiscovery();
    void endDiscovery();
    // Hands progress reports from the lookup's threads to `handler` on the UI thread while the
    // dialog is open.
    CatalogProgressCallback discoveryProgress(void (CollectionAddItemDialog::*handler)(const CatalogProviderProgress&));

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
    bool _closed = false;
    // Whether the cataloguer changed the form since it was last reset or filled by a lookup.
    bool _typedSinceReset = false;

    // Discovery state.
    bool _discoveryBusy = false;
    QString _discoveryMessage;
    DiscoverySourceSteps _providerStatuses;
    std::map<std::string, int> _providerCandidateCounts;
    std::vector<CatalogDiscoveryRecord> _titleCandidates;
    QString _candidateQuery;
    QString _candidateSearchKind = QStringLiteral("title");
    bool _showTitleCandidates = false;

    QLabel* _typeLabel = nullptr;
    MaterialTypePicker* _picker = nullptr;
    QWidget* _pickerColumn = nullptr;
    AppSelectField<QString>* _typeSelect = nullptr;
    QWidget* _typeSelectRow = nullptr;
    QLabel* _discoveryLine = nullptr;
    TitleCandidateOverlay* _candidateOverlay = nullptr;
    EntryFormView* _form = nullptr;
    CopyRowsCard* _copyCard = nullptr;
    QLineEdit* _countOnlyCount = nullptr;
    QLabel* _feedback = nullptr;
    QPushButton* _retryPreview = nullptr;
    QPushButton* _viewExisting = nullptr;
    QPushButton* _addCopies = nullptr;
    QPushButton* _cancelButton = nullptr;
    QPushButton* _saveButton = nullptr;
    // Turns on the save button while a save or a lookup runs.
    std::unique_ptr<ButtonIconSpinner> _saveSpinner;
};

}  // namespace shelvora
