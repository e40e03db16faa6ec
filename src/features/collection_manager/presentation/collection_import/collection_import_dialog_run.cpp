// Validation, the import run, its elapsed-time ticker, and the row fixes of the collection import
// dialog. The work runs on workers; each result is applied on the UI thread in one change.
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <set>

#include "core/errors/errors.h"
#include "core/utils/import_issue_navigation.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/collection_import_file_reader.h"
#include "features/collection_manager/domain/collection_import_rules.h"
#include "features/collection_manager/domain/collection_import_run.h"
#include "features/collection_manager/domain/collection_import_run_rows.h"
#include "features/collection_manager/domain/collection_import_screen_texts.h"
#include "features/collection_manager/domain/collection_import_texts.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/presentation/collection_import/collection_import_dialog.h"
#include "features/collection_manager/presentation/collection_import/collection_import_fix_dialog.h"
#include "features/collection_manager/presentation/collection_import/collection_import_progress_panel.h"
#include "features/collection_manager/presentation/collection_import/collection_import_ui_support.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

// Runs `step` on the UI thread (from any thread).
void onImportUiThread(std::function<void()> step) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(step), Qt::QueuedConnection);
}

struct ImportValidationOutcome {
    std::shared_ptr<const CollectionImportRows> rows;
    CollectionImportValidationResult result;
};

}  // namespace

void CollectionImportDialog::validate(std::function<void()> then) {
    const auto& rowTexts = collectionImportTexts(LocalizationScope::current());
    const auto finish = [&then] {
        if (then) then();
    };
    if (trim(_materialTypeKey).empty()) {
        setError(std::string(rowTexts.selectMaterialType));
        return finish();
    }
    if (!_spreadsheetBytes || !_spreadsheetName) {
        setError(std::string(rowTexts.chooseFile));
        return finish();
    }
    if (_busy) return finish();
    _busy = true;
    _errorMessage.reset();
    _infoMessage.reset();
    _busyText = std::string(rowTexts.validatingRows);
    _progress = CollectionImportProgress::start(1, "reading");
    refresh();
    auto validator = std::make_shared<const CollectionImportValidator>(validationInputs(), LocalizationScope::current());
    std::shared_ptr<const CollectionImportRows> parsed = _parsedRows;
    auto bytes = std::make_shared<const std::string>(*_spreadsheetBytes);
    std::shared_ptr<const PreviewRows> preview = _previewRows;
    const bool needsRevalidation = _needsRevalidation;
    const std::string name = *_spreadsheetName;
    QPointer<CollectionImportDialog> self(this);
    const std::string validating(rowTexts.validatingRows);
    runInBackground(
        this,
        [validator, parsed, bytes, preview, needsRevalidation, name, self, validating] {
            std::shared_ptr<const CollectionImportRows> read = parsed;
            if (read->empty()) {
                const long long started = collection_import_ui::steadyMilliseconds();
                read = std::make_shared<const CollectionImportRows>(parseCollectionImportRows(name, *bytes));
                logCollectionImportStage("spreadsheet parse", collection_import_ui::steadyMilliseconds() - started, static_cast<long long>(read->size()),
                                         "file=" + name);
            }
            ImportValidationOutcome outcome;
            outcome.rows = needsRevalidation ? collectionImportRowsAfterFixes(*preview, std::move(read)) : std::move(read);
            const long long total = std::max<long long>(static_cast<long long>(outcome.rows->size()), 1);
            onImportUiThread([self, total, validating] {
                if (!self || self->_closed) return;
                self->_busyText = validating;
                self->_progress = CollectionImportProgress::start(total, "validating");
                self->refresh();
            });
            const long long started = collection_import_ui::steadyMilliseconds();
            outcome.result = validator->validate(outcome.rows, [self, total](std::size_t done, std::size_t) {
                onImportUiThread([self, done, total] {
                    if (!self || self->_closed || !self->_progress) return;
                    CollectionImportProgress progress = CollectionImportProgress::start(total, "validating");
                    progress.processed = static_cast<long long>(done);
                    self->_progress = progress;
                    self->_progressPanel->setProgress(progress);
                });
            });
            std::size_t valid = 0;
            for (const auto& row : outcome.result.previewRows) valid += row.valid() ? 1 : 0;
            logCollectionImportStage("row validation", collection_import_ui::steadyMilliseconds() - started,
                                     static_cast<long long>(outcome.result.previewRows.size()),
                                     "valid=" + std::to_string(valid));
            return outcome;
        },
        [this, then, validator](ImportValidationOutcome outcome) {
            _parsedRows = std::move(outcome.rows);
            setPreviewRows(std::move(outcome.result.previewRows));
            _rowsValidator = validator;
            _previewSummary = std::move(outcome.result.summary);
            _previewIndex = std::move(outcome.result.index);
            _page = 0;
            _needsRevalidation = false;
            _completed = false;
            _infoMessage = std::move(outcome.result.infoMessage);
            finishFileStep();
            refresh();
            if (then) then();
        },
        [this, then](std::exception_ptr failure) {
            const auto& rowTexts = collectionImportTexts(LocalizationScope::current());
            _errorMessage = fillCollectionsText(rowTexts.unableToValidate, {{"error", failureDetail(failure)}});
            _infoMessage.reset();
            finishFileStep();
            refresh();
            if (then) then();
        });
}

void CollectionImportDialog::startElapsedTimer() {
    _elapsedTimer.stop();
    _importStartedAt = nowMs();
    _elapsedTimer.start();
}

long long CollectionImportDialog::stopElapsedTimer() {
    const long long elapsed = _importStartedAt ? nowMs() - *_importStartedAt : (_progress ? _progress->elapsedMilliseconds : 0);
    _elapsedTimer.stop();
    _importStartedAt.reset();
    return elapsed;
}

void CollectionImportDialog::importValidRows() {
    if (_busy || !allRowsReadyToImport()) return;
    const long long started = collection_import_ui::steadyMilliseconds();
    if (!_rowsValidator) {
        _rowsValidator = std::make_shared<const CollectionImportValidator>(validationInputs(), LocalizationScope::current());
    }
    CollectionImportRunRows rows = collectionImportRunRows(_rowsValidator, _previewRows);
    logCollectionImportStage("ready row preparation", collection_import_ui::steadyMilliseconds() - started, static_cast<long long>(rows.size()));
    if (rows.empty() || !_spreadsheetName) return;
    const auto& t = texts();
    const long long total = static_cast<long long>(rows.size());
    _busy = true;
    _errorMessage.reset();
    _infoMessage.reset();
    _busyText = std::string(t.startingImport);
    _progress = CollectionImportProgress::start(total, "preparing");
    startElapsedTimer();
    refresh();

    QPointer<CollectionImportDialog> self(this);
    CollectionImportRunRequest run;
    run.fileName = *_spreadsheetName;
    run.fileSize = _spreadsheetSize;
    run.rows = std::move(rows);
    run.onProgress = [self](const CollectionImportProgress& reported) {
        if (!self || self->_closed) return;
        const long long elapsed =
            self->_importStartedAt ? self->nowMs() - *self->_importStartedAt : reported.elapsedMilliseconds;
        self->_progress = reported.copyWith(elapsed);
        self->_progressPanel->setProgress(*self->_progress);
        // The footer follows the phase with the panel's figures, not the first step's words.
        self->_busyText = (self->_progressPanel->titleText() + QStringLiteral(" \u2014 ") +
                           self->_progressPanel->headlineText())
                              .toStdString();
        self->_status->setText(self->statusText());
        emit self->stateChanged();
    };
    run.done = [self, total](std::optional<Json>, std::exception_ptr failure) {
        if (!self) return;
        if (self->_closed) {
            self->stopElapsedTimer();
            return;
        }
        const auto& t = self->texts();
        const long long elapsed = self->stopElapsedTimer();
        if (!failure) {
            self->_completed = true;
            self->_needsRevalidation = false;
            const CollectionImportProgress current =
                self->_progress ? *self->_progress : CollectionImportProgress::start(total, "preparing");
            self->_progress = current.copyWith(elapsed, true);
            self->_infoMessage = std::string(t.importCompleted);
        } else {
            self->_errorMessage =
                fillCollectionsText(t.unableToImport, {{"error", collectionImportReadableError(failure, t)}});
        }
        self->_busy = false;
        self->_busyText.clear();
        self->refresh();
    };
    if (!_request.onImportRows) {
        run.done(std::nullopt, std::make_exception_ptr(StateError("Collection repository is not ready.")));
        return;
    }
    _request.onImportRows(std::move(run));
}

void CollectionImportDialog::applyRowFix(const CollectionImportPreviewRow& row, const CollectionImportFix& fix,
                                         std::function<void(const CollectionImportProgress&)> onProgress,
                                         std::function<void(std::optional<CollectionImportPreviewRow>)> done) {
    auto validator = std::make_shared<const CollectionImportValidator>(validationInputs(), LocalizationScope::current());
    std::shared_ptr<const PreviewRows> snapshot = _previewRows;
    // The fix brings the index up to date and hands it back; if it fails, the next fix builds it anew.
    std::shared_ptr<CollectionImportPreviewIndex> index = std::move(_previewIndex);
    const unsigned long long generation = _previewGeneration;
    std::function<void(const CollectionImportProgress&)> report;
    if (onProgress) {
        auto relay = std::make_shared<std::function<void(const CollectionImportProgress&)>>(std::move(onProgress));
        QPointer<CollectionImportDialog> self(this);
        report = [relay, self](const CollectionImportProgress& progress) {
            onImportUiThread([relay, self, progress] {
                if (self && !self->_closed) (*relay)(progress);
            });
        };
    }
    runInBackground(
        this,
        [validator, snapshot, row, fix, report, index]() mutable {
            // Let go of the rows before answering, so the page can change them in place.
            const auto rows = std::move(snapshot);
            return applyCollectionImportFix(*rows, row, fix, *validator, report, std::move(index));
        },
        [this, done, generation](CollectionImportFixResult result) {
            if (_previewRows.use_count() > 1) _previewRows = std::make_shared<PreviewRows>(*_previewRows);
            std::vector<std::size_t> positions;
            for (const auto& changed : result.changedRows) positions.push_back(changed.first);
            releaseRows(std::make_shared<const PreviewRows>(std::move(result).applyTo(*_previewRows)));
            for (const std::size_t position : positions) {
                if (position >= _rowStates.size()) continue;
                _rowStates[position] = collectionImportRowState((*_previewRows)[position]);
                if (std::binary_search(_tableRows.begin(), _tableRows.end(), position)) _tableRowsChanged.insert(position);
            }
            _previewSummary = std::move(result.summary);
            // An index worked out on rows the page has since replaced is of no use.
            if (generation == _previewGeneration) _previewIndex = std::move(result.index);
            _needsRevalidation = true;
            _completed = false;
            _errorMessage.reset();
            _infoMessage = std::string(texts().fixApplied);
            refresh();
            done(std::move(result.row));
        },
        [done](std::exception_ptr) { done(std::nullopt); });
}

void CollectionImportDialog::showRowIssues(long long rowNumber) {
    const auto found = std::find_if(_previewRows->begin(), _previewRows->end(),
                                    [rowNumber](const auto& row) { return row.rowNumber == rowNumber; });
    if (found == _previewRows->end() || found->issues.empty()) return;
    navigateIssues(rowNumber);
}

void CollectionImportDialog::navigateIssues(long long rowNumber) {
    QPointer<CollectionImportDialog> self(this);
    long long current = rowNumber;
    while (true) {
        const auto found = std::find_if(_previewRows->begin(), _previewRows->end(),
                                        [current](const auto& row) { return row.rowNumber == current; });
        if (found == _previewRows->end()) break;
        CollectionImportFixDialogOptions options;
        options.row = *found;
        options.libraries = _request.libraries;
        options.coverImageNames = _coverImageNames;
        options.digitalFileNames = _digitalFileNames;
        options.supportsDigitalZip = supportsDigitalZip();
        options.onApplyFix = [self](const CollectionImportPreviewRow& row, const CollectionImportFix& fix,
                                    std::function<void(const CollectionImportProgress&)> onProgress,
                                    std::function<void(std::optional<CollectionImportPreviewRow>)> done) {
            if (!self || self->_closed) return done(std::nullopt);
            self->applyRowFix(row, fix, std::move(onProgress), std::move(done));
        };
        std::optional<std::string> answer;
        {
            CollectionImportFixDialog dialog(std::move(options), this);
            if (_environment.presentFixDialog) {
                answer = _environment.presentFixDialog(dialog);
            } else {
                dialog.exec();
                answer = dialog.answer();
            }
        }
        if (!self || _closed || !answer) break;
        std::vector<int> numbers;
        std::set<int> issueRows;
        numbers.reserve(_previewRows->size());
        for (const auto& row : *_previewRows) {
            numbers.push_back(static_cast<int>(row.rowNumber));
            if (collectionImportRowHasIssues(row)) issueRows.insert(static_cast<int>(row.rowNumber));
        }
        const auto next = adjacentImportIssueRowNumber(static_cast<int>(current), *answer == "next", issueRows, numbers);
        if (!next) break;
        current = *next;
    }
    if (!self || _closed) return;
    if (_needsRevalidation && allRowsReadyToImport()) validate();
}

}  // namespace shelvora
