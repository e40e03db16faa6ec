#include "features/collection_manager/presentation/copies/collection_copies_dialog.h"

#include <QPointer>

#include "core/utils/support_logger.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/collection_repository_values.h"
#include "features/collection_manager/domain/accession_settings_save.h"
#include "features/collection_manager/domain/collection_copies_dialog_rows.h"
#include "features/collection_manager/domain/copies_dialog_texts.h"

// The accession numbering of the copies dialog: provisional numbers of added rows from the
// store's preview, the organization mode followed while open, and the settings shortcut that
// saves the record's numbering (and maybe the organization mode) together with the copy table.
namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kCopiesAccessionSource = "CollectionCopiesDialog";

const char* copiesModeName(const EntryAccessionSettings& settings) { return settings.autoGenerate ? "auto" : "manual"; }

// What the settings save answers on the worker: the saved record, the rows it sent and the
// organization mode that was in effect for the save.
struct CopiesAccessionSaveOutcome {
    SessionCollectionRow saved;
    Json sentRows;
    std::string modeInEffect;
};

}  // namespace

void CollectionCopiesDialog::applyAccessionModeState(const CollectionAccessionModeState& state) {
    _accessionRevision = state.revision;
    _rows->setAccessionMode(state.mode);
    refresh();
    refreshPendingAccessionPreview(std::nullopt);
}

void CollectionCopiesDialog::refreshPendingAccessionPreview(const std::optional<Json>& defaults) {
    const auto preview = _options.callbacks.previewAccessionNumbers;
    if (!preview) return;
    const auto request = _rows->accessionPreviewRequest(defaults ? &*defaults : nullptr);
    if (!request) return;
    BackgroundOptions options;
    options.sequence = &_accessionPreviews;
    runInBackground(
        this, [preview, request = *request] { return preview(request.libraryId, request.accessionSettings, request.values); },
        [this](std::vector<std::string> numbers) {
            if (!numbers.empty()) {
                _rows->applyPendingAccessions(numbers);
                refreshTable();
                refreshFooter();
            }
            emit accessionPreviewFinished();
        },
        [this](std::exception_ptr failure) {
            // The locally built numbers stay.
            SupportLogger::log("Copy accession preview failed: " + failureLogText(failure));
            emit accessionPreviewFinished();
        },
        options);
}

AccessionSettingsDialog* CollectionCopiesDialog::accessionSettingsDialog() const {
    return _accessionDialog && _accessionDialog->isVisible() ? _accessionDialog.data() : nullptr;
}

void CollectionCopiesDialog::openAccessionSettings() {
    // One settings dialog at a time, and none while rows load, save or are deleted.
    if ((_accessionDialog && _accessionDialog->isVisible()) || busy()) return;
    SupportLogger::action(kCopiesAccessionSource, "openAccessionSettingsShortcut");
    try {
        auto* dialog = new AccessionSettingsDialog(
            _rows->accessionSettings(), QString::fromStdString(_rows->accessionCategorySource()),
            _options.canManageAccessionSettings,
            [this](const EntryAccessionSettings& settings, AccessionSettingsDialog::SaveDone done) {
                saveAccessionSettings(settings, std::move(done));
            },
            this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        _accessionDialog = dialog;
        dialog->open();
    } catch (const std::exception& failure) {
        SupportLogger::error(kCopiesAccessionSource, "openAccessionSettingsShortcut", failure.what());
        setError(failure.what());
    }
}

void CollectionCopiesDialog::saveAccessionSettings(const EntryAccessionSettings& settings,
                                                   std::function<void(std::optional<QString>)> done) {
    const EntryAccessionSettings current = _rows->accessionSettings();
    if (sameAccessionSettings(settings, current)) {
        done(std::nullopt);
        return;
    }
    if (busy()) {
        done(QString());
        return;
    }
    _saving = true;
    _errorMessage.clear();
    _successMessage.clear();
    _rows->clearCellErrors();
    const Json rows = _rows->rows();
    // The same checks as "Save": the rows go to the store with the settings.
    if (const auto problem = _rows->validate(rows, settings.autoGenerate)) {
        _saving = false;
        refreshTable();
        setError(*problem);
        done(QString::fromStdString(*problem));
        return;
    }
    _accessionPreviews.invalidate();
    refresh();
    // The mode in effect is known only on the worker: both forms are ready, each with the added
    // rows' provisional numbers blanked when numbers are generated.
    const auto forAuto = std::make_shared<CollectionCopiesDialogRows::SaveRequest>(
        _rows->saveRequest(rows, withGlobalAccessionMode(settings, "auto")));
    const auto forManual = std::make_shared<CollectionCopiesDialogRows::SaveRequest>(
        _rows->saveRequest(rows, withGlobalAccessionMode(settings, "manual")));
    const auto callbacks = _options.callbacks;
    const std::string previousMode = copiesModeName(current);
    const std::string requestedMode = copiesModeName(settings);
    const std::int64_t revision = _accessionRevision;
    runInBackground(
        this,
        [callbacks, forAuto, forManual, previousMode, requestedMode, revision] {
            const std::function<CollectionAccessionModeState(const std::string&, std::int64_t)> saveMode =
                [callbacks](const std::string& mode, std::int64_t expected) {
                    std::optional<CollectionAccessionModeState> state;
                    if (callbacks.saveGlobalAccessionMode) state = callbacks.saveGlobalAccessionMode(mode, expected);
                    if (!state) return CollectionAccessionModeState{"", mode, expected};
                    return *state;
                };
            const std::function<CopiesAccessionSaveOutcome(const std::string&)> persist =
                [callbacks, forAuto, forManual](const std::string& mode) {
                    const auto& request = mode == "auto" ? *forAuto : *forManual;
                    if (!callbacks.saveCopyRows) throw std::runtime_error("The copies cannot be saved here.");
                    return CopiesAccessionSaveOutcome{
                        callbacks.saveCopyRows(request.record, request.rows, request.copyFields), request.rows, mode};
                };
            return saveAccessionSettingsWithCompensation<CopiesAccessionSaveOutcome>(
                previousMode, requestedMode, revision, saveMode, persist, [](std::exception_ptr failure) {
                    SupportLogger::error(kCopiesAccessionSource, "rollbackGlobalAccessionMode", failureLogText(failure));
                });
        },
        [this, settings, done](CopiesAccessionSaveOutcome outcome) {
            _saving = false;
            _rows->applySaved(outcome.sentRows, outcome.saved);
            _rows->setAccessionSettings(withGlobalAccessionMode(settings, outcome.modeInEffect));
            _selected.clear();
            refresh();
            setSuccess(std::string(copiesDialogTexts(LocalizationScope::current()).saved));
            SupportLogger::action(kCopiesAccessionSource, "saveAccessionSettingsShortcut");
            done(std::nullopt);
        },
        [this, done](std::exception_ptr failure) {
            SupportLogger::error(kCopiesAccessionSource, "saveAccessionSettingsShortcut", failureLogText(failure));
            _saving = false;
            std::string message = describeFailure(failure);
            try {
                std::rethrow_exception(failure);
            } catch (const collection_repository::CollectionCopyValidationException& refused) {
                if (refused.rowIndex && refused.field) _rows->markCellError(*refused.rowIndex, *refused.field, refused.what());
                setError(std::string(copiesDialogTexts(LocalizationScope::current()).checkHighlighted));
            } catch (...) {
            }
            refresh();
            done(QString::fromStdString(message));
        });
}

}  // namespace shelvora
