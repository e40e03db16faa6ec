// The member import run: batches sent on a worker, progress posted back to the screen, rows
// marked as the results come in, the photos stored after the records, and the cancel question.
#include <QTimer>

#include "core/services/interfaces/member_service.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "features/members/presentation/member_import_cancel_dialog.h"
#include "features/members/presentation/member_import_dialog.h"
#include "features/members/presentation/member_import_dialog_texts.h"

namespace shelvora {
namespace {

MemberImportRunTexts runTexts() {
    const MemberImportScreenTexts& t = screenTexts();
    const MemberImportTexts& checks = memberImportTexts(currentImportLanguage());
    return {std::string(t.libraryUnavailable), std::string(t.importFailed), std::string(checks.imageSaveFailed),
            std::string(checks.rowImported), currentImportLanguage()};
}


}  // namespace

void MemberImportDialog::importValidRows() {
    if (_busy) return;
    auto run = std::make_unique<MemberImportRun>(_previewRows, _inputs.isCloud, runTexts());
    if (run->readyCount() == 0) {
        _error = std::string(screenTexts().noReadyRows);
        render();
        return;
    }
    SupportLogger::action("MemberImportDialog", "startMemberImport",
                          "rows=" + std::to_string(run->readyCount()) + " mode=" + _mode +
                              " serverManaged=" + (_inputs.isCloud ? "true" : "false"));
    _run = std::move(run);
    _busy = true;
    _progress = _run->progress();
    _progressDismissed = false;
    _cancelRequested = false;
    _error.reset();
    _notice.reset();
    startProgressTimer();
    render();
    sendNextBatch();
}

void MemberImportDialog::sendNextBatch() {
    const long long batch = ++_batchIndex;
    MemberImport import;
    import.rows = _run->startNextBatch(_previewRows);
    import.mode = _mode;
    import.reportHeaders = _sheet.headers;
    import.errorReasonHeader = std::string(screenTexts().errorReason);
    // The service reports from its worker; each report is applied on the screen, and only while
    // its call is still the running one.
    auto post = poster();
    import.onProgress = [post, batch](long long processed, long long success, long long failed) {
        post([=](MemberImportDialog& dialog) {
            if (!dialog._run || dialog._batchIndex != batch) return;
            dialog._run->reportCounts(processed, success, failed, dialog.elapsed());
            dialog._progress = dialog._run->progress();
            dialog.renderProgress();
        });
    };
    if (_inputs.isCloud) {
        import.onPhaseProgress = [post, batch](const MemberImportProgressUpdate& update) {
            post([=](MemberImportDialog& dialog) {
                if (!dialog._run || dialog._batchIndex != batch) return;
                dialog._run->reportPhase(update, dialog.elapsed());
                dialog._progress = dialog._run->progress();
                dialog.renderProgress();
            });
        };
    }
    auto onImport = _inputs.onImport;
    runInBackground(
        this, [onImport, import = std::move(import)]() mutable { return onImport(std::move(import)); },
        [this](MemberImportBatchResult result) { finishBatch(result); },
        [this](std::exception_ptr failure) { failRun(memberImportFailureText(describeFailure(failure))); },
        {.pool = _platform.pool});
}

void MemberImportDialog::finishBatch(const MemberImportBatchResult& result) {
    try {
        rowsChanged();
        _run->finishBatch(_previewRows, result, _validator->fields(), elapsed(), [this] {
            _progress = _run->progress();
            renderProgress();
        });
    } catch (const std::exception& error) {
        rowsChanged();
        failRun(memberImportFailureText(error.what()));
        return;
    }
    rowsChanged();
    _progress = _run->progress();
    render();
    // A cancel is read only between calls, so a batch is never cut in half.
    if (!_run->serverManaged() && !_cancelRequested && _run->hasNextBatch()) {
        sendNextBatch();
        return;
    }
    finishRun();
}

void MemberImportDialog::finishRun() {
    _batchIndex++;
    const bool complete = !_cancelRequested;
    keepRunOutcome();
    if (complete && !_run->imageUpdates().empty()) {
        saveImages(_run->imageUpdates());
        return;
    }
    endRun(0);
}

void MemberImportDialog::keepRunOutcome() {
    // Every member imported while the dialog is open goes back to the page (a later run replaces
    // none of them), and the rows stay imported through rebuilds.
    for (const Member& member : _run->importedMembers()) {
        const auto [at, added] = _importedMemberIndex.emplace(member.id, _importedMembers.size());
        if (added) {
            _importedMembers.push_back(member);
        } else {
            _importedMembers[at->second] = member;
        }
    }
    for (long long number : _run->importedRowNumbers()) {
        if (const MemberPreviewRow* row = previewRow(number)) _importedRows[number] = *row;
    }
}

void MemberImportDialog::saveImages(std::vector<MemberImportImageUpdate> updates) {
    _progress->phase = "saving_images";
    _progress->imageProcessed = 0;
    _progress->imageTotal = static_cast<long long>(updates.size());
    render();
    auto post = poster();
    auto save = _inputs.onImageUpdate;
    auto folder = _imageFolder;  // the files stay until the last image is stored
    runInBackground(
        this,
        [updates = std::move(updates), save, post, folder] {
            return processMemberImportImageUpdates(
                updates,
                [save](const std::string& memberId, const std::string& path) {
                    if (!save) throw std::runtime_error("Unable to save member profile image.");
                    save(memberId, path);
                },
                [post](long long processed, long long total) {
                    post([=](MemberImportDialog& dialog) {
                        if (!dialog._progress) return;
                        dialog._progress->phase = "saving_images";
                        dialog._progress->imageProcessed = processed;
                        dialog._progress->imageTotal = total;
                        dialog._progress->elapsedMilliseconds = dialog.elapsed();
                        dialog.renderProgress();
                    });
                },
                [](const MemberImportImageFailure& failure) {
                    SupportLogger::error("MemberImportDialog", "importMemberImage", failure.error,
                                         "member=" + failure.update.memberId);
                });
        },
        [this](std::vector<MemberImportImageFailure> failures) {
            const MemberImportRunTexts texts = runTexts();
            for (const MemberImportImageFailure& failure : failures) {
                for (MemberPreviewRow& row : _previewRows) {
                    if (row.rowNumber != failure.update.rowNumber) continue;
                    markMemberImportImageFailure(row, texts);
                    rowsChanged();
                    _importedRows[row.rowNumber] = row;
                }
            }
            endRun(static_cast<long long>(failures.size()));
        },
        [this](std::exception_ptr failure) { failRun(memberImportFailureText(describeFailure(failure))); },
        {.pool = _platform.pool});
}

void MemberImportDialog::endRun(long long imageFailures) {
    const bool complete = !_cancelRequested;
    const MemberImportRunProgress& p = *_progress;
    SupportLogger::action("MemberImportDialog", complete ? "memberImportSuccess" : "memberImportCancelled",
                          "requested=" + std::to_string(_run->readyCount()) + " saved=" + std::to_string(p.success) +
                              " failed=" + std::to_string(p.failed));
    stopProgressTimer();
    _busy = false;
    _progress->elapsedMilliseconds = std::max(_progress->elapsedMilliseconds, p.elapsedMilliseconds);
    if (complete) {
        _progress->phase = "completed";
        _progress->uploadedRows = _progress->total;
    }
    const MemberImportScreenTexts& t = screenTexts();
    if (_cancelRequested) {
        _error = fillMemberImportText(t.importCancelled, {{"success", std::to_string(p.success)},
                                                          {"failed", std::to_string(p.failed)},
                                                          {"remaining", std::to_string(p.remaining())}});
    } else if (p.failed < 1 && imageFailures == 0) {
        _notice = std::string(t.completedSuccessfully);
    } else if (p.failed < 1) {
        _error = fillMemberImportText(t.imageFailures, {{"count", std::to_string(imageFailures)}});
    } else {
        _error = _run->firstFailure().value_or(std::string(t.importFailed));
        _notice.reset();
    }
    _cancelRequested = false;
    render();
    emit workFinished();
}

void MemberImportDialog::failRun(const std::string& message) {
    SupportLogger::error("MemberImportDialog", "memberImport", message,
                         "rows=" + std::to_string(_run ? _run->readyCount() : 0) + " mode=" + _mode);
    _batchIndex++;
    // Rows marked before the failure stay marked, and their members go back to the page.
    if (_run) keepRunOutcome();
    stopProgressTimer();
    _busy = false;
    _error = message;
    render();
    emit workFinished();
}

void MemberImportDialog::startProgressTimer() {
    _importStartedAt = now();
    _progressTimer->start();
}

void MemberImportDialog::stopProgressTimer() {
    if (_progressTimer) _progressTimer->stop();
    if (_importStartedAt && _progress) _progress->elapsedMilliseconds = elapsed();
    _importStartedAt.reset();
}

void MemberImportDialog::confirmCancelImport() {
    SupportLogger::action("MemberImportDialog", "openCancelImportDialog");
    MemberImportCancelDialog dialog(this);
    const int answer = _platform.execDialog(dialog);
    if (answer != QDialog::Accepted || !isImporting()) return;
    SupportLogger::action("MemberImportDialog", "requestCancelImport");
    _cancelRequested = true;
    _error = std::string(screenTexts().cancelling);
    render();
}

}  // namespace shelvora
