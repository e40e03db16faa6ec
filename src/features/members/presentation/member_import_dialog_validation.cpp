// The member import dialog's reading and checking: the spreadsheet and photo archive picks, the
// validation pass, and the rebuilds after fixes. Reading and checking run on workers; only the
// newest rebuild is applied.
#include <QApplication>
#include <QFileInfo>


#include "core/localization/member_import_texts.h"
#include "core/utils/atomic_file.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "features/members/data/member_import_photo_archive.h"
#include "features/members/presentation/member_import_dialog.h"
#include "features/members/presentation/member_import_dialog_texts.h"

namespace shelvora {
namespace {

std::string readSpreadsheetFile(const std::string& path) {
    auto bytes = readWholeFile(path);
    if (!bytes) throw std::runtime_error(std::string(kMemberImportUnreadableMessage));
    return std::move(*bytes);
}


std::string fileNameOf(const std::string& path) { return QFileInfo(QString::fromStdString(path)).fileName().toStdString(); }

}  // namespace

std::function<void(std::function<void(MemberImportDialog&)>)> MemberImportDialog::poster() const {
    return [self = _self](std::function<void(MemberImportDialog&)> apply) {
        QMetaObject::invokeMethod(
            qApp,
            [self, apply = std::move(apply)] {
                if (*self) apply(**self);
            },
            Qt::QueuedConnection);
    };
}

void MemberImportDialog::pickSpreadsheet() {
    if (_busy || !ready()) return;
    if (const auto path = _platform.pickSpreadsheet(this)) chooseSpreadsheet(*path);
}

void MemberImportDialog::chooseSpreadsheet(const std::string& path) {
    if (_busy) return;
    _error.reset();
    _notice.reset();
    _sheet = {};
    _previewRows.clear();
    rowsChanged();
    _rowOverrides.clear();
    _importedRows.clear();
    _importDateFormat.reset();
    _progress.reset();
    _progressDismissed = false;
    _fileName = fileNameOf(path);
    _filePath = path;
    _fileBytes.reset();
    _page = 0;
    render();
}

void MemberImportDialog::pickZip() {
    if (_busy || !ready()) return;
    if (const auto path = _platform.pickZip(this)) chooseZip(*path);
}

void MemberImportDialog::chooseZip(const std::string& path) {
    if (_busy) return;
    _busy = true;
    _error.reset();
    _notice.reset();
    _zipName = fileNameOf(path);
    _progressDismissed = false;
    _images.clear();
    render();
    // One private folder for the dialog's images; it goes with the dialog (and its last worker).
    if (!_imageFolder) _imageFolder = std::make_shared<MemberImportImageFolder>(_platform.imageRoot);
    auto folder = _imageFolder;
    struct Outcome {
        MemberImportImages images;
        std::optional<std::string> failure;
    };
    runInBackground(
        this,
        [path, folder] {
            Outcome outcome;
            try {
                readMemberImportPhotoArchive(path, *folder, outcome.images);
            } catch (const std::exception& error) {
                outcome.failure = error.what();
            }
            return outcome;
        },
        [this](Outcome outcome) {
            _images = std::move(outcome.images);
            _busy = false;
            if (outcome.failure) {
                SupportLogger::error("MemberImportDialog", "readProfileImageZip", *outcome.failure);
                _error = std::string(memberImportTexts(currentImportLanguage()).unreadablePhotoArchive);
            }
            render();
            emit workFinished();
        },
        {}, {.pool = _platform.pool});
}

MemberImportPassState MemberImportDialog::passState() const {
    MemberImportPassState state;
    state.mode = _mode;
    state.fixes = _rowOverrides;
    state.images = _images;
    state.importDateFormat = _importDateFormat;
    return state;
}

void MemberImportDialog::validate() {
    const MemberImportTexts& checks = memberImportTexts(currentImportLanguage());
    if (!ready()) {
        _error = std::string(checks.notReady);
        render();
        return;
    }
    if (!_fileName || (!_fileBytes && !_filePath)) {
        _error = std::string(checks.chooseSpreadsheet);
        render();
        return;
    }
    if (_busy) return;
    _busy = true;
    _validationPercent = 0;
    _validationPhase = "reading";
    _error.reset();
    _notice.reset();
    _progress.reset();
    _progressDismissed = false;
    _page = 0;
    render();
    if (!_sheet.headers.empty() && !_sheet.rows.empty()) {
        afterParse();
        return;
    }
    const std::string name = *_fileName;
    const std::optional<std::string> path = _filePath;
    std::shared_ptr<const std::string> bytes = _fileBytes;
    struct Parsed {
        std::shared_ptr<const std::string> bytes;
        MemberImportSpreadsheet sheet;
    };
    runInBackground(
        this,
        [name, path, bytes]() mutable {
            if (!bytes) bytes = std::make_shared<const std::string>(readSpreadsheetFile(*path));
            return Parsed{bytes, parseMemberImportSpreadsheet(name, *bytes)};
        },
        [this](Parsed parsed) {
            _fileBytes = parsed.bytes;
            _sheet = std::move(parsed.sheet);
            afterParse();
        },
        [this](std::exception_ptr failure) {
            _sheet = {};
            failPass(memberImportFailureText(describeFailure(failure)));
        },
        {.sequence = &_passSequence, .pool = _platform.pool});
}

void MemberImportDialog::failPass(const std::string& message) {
    _busy = false;
    _validationPercent.reset();
    _validationPhase.reset();
    if (!message.empty()) _error = message;
    render();
    emit workFinished();
}

void MemberImportDialog::afterParse() {
    // The date pattern is settled once per spreadsheet: looking at every date cell runs on a
    // worker, the question (when one is needed) on the screen.
    auto validator = _validator;
    auto sheet = std::make_shared<const MemberImportSpreadsheet>(_sheet);
    const std::optional<std::string> settled = _importDateFormat;
    runInBackground(
        this, [validator, sheet, settled] { return validator->resolveDateFormat(*sheet, settled); },
        [this](MemberImportDateDecision decision) {
            std::optional<std::string> format = decision.format;
            if (decision.needsDecision) format = _platform.askDateFormat(this, decision, _inputs.dateFormat);
            if (!format) {
                failPass({});
                return;
            }
            _importDateFormat = format;
            checkRows(*format);
        },
        [this](std::exception_ptr failure) { failPass(memberImportFailureText(describeFailure(failure))); },
        {.sequence = &_passSequence, .pool = _platform.pool});
}

void MemberImportDialog::checkRows(const std::string& dateFormat) {
    _validationPhase = "checking";
    _validationPercent = 0;
    renderPreview();
    auto validator = _validator;
    auto sheet = std::make_shared<const MemberImportSpreadsheet>(_sheet);
    MemberImportPassState state = passState();
    state.importDateFormat = dateFormat;
    auto post = poster();
    const std::uint64_t pass = _passSequence.next();
    auto counter = _passSequence.counter();
    runInBackground(
        this,
        [validator, sheet, state, post, pass, counter] {
            return validator->buildRows(*sheet, state, [post, pass, counter](int percent) {
                if (counter->load() != pass) return;
                post([percent](MemberImportDialog& dialog) {
                    if (!dialog._busy || !dialog._validationPercent) return;
                    dialog._validationPercent = percent;
                    dialog.renderPreview();
                });
            });
        },
        [this](std::vector<MemberPreviewRow> rows) { finishPass(std::move(rows)); },
        [this](std::exception_ptr failure) { failPass(memberImportFailureText(describeFailure(failure))); },
        {.pool = _platform.pool});
}

void MemberImportDialog::finishPass(std::vector<MemberPreviewRow> rows) {
    keepImportedRows(rows);
    _previewRows = std::move(rows);
    rowsChanged();
    failPass({});
}

void MemberImportDialog::keepImportedRows(std::vector<MemberPreviewRow>& rows) const {
    // Rows imported from this spreadsheet stay as the run left them: checked afresh they would
    // be ready again (or "Existing"), and a second run would create the same members twice.
    if (_importedRows.empty()) return;
    for (MemberPreviewRow& row : rows) {
        if (const auto kept = _importedRows.find(row.rowNumber); kept != _importedRows.end()) row = kept->second;
    }
}

void MemberImportDialog::applyRowOverride(long long rowNumber, const MemberImportFixValues& values,
                                          const MemberImportFixScope& scope,
                                          std::function<void(long long, long long)> onProgress,
                                          std::function<void(std::optional<MemberPreviewRow>)> done) {
    const MemberPreviewRow* row = previewRow(rowNumber);
    if (!row) {
        if (done) done(std::nullopt);
        return;
    }
    std::vector<long long> targets = memberImportFixTargets(_previewRows, *row, scope, _validator->fields());
    const bool bulk = scope.applySimilar || scope.applyColumn;
    auto merge = std::make_shared<MemberImportFixMerge>(std::move(targets), values, bulk);
    if (onProgress) onProgress(0, merge->total());
    continueFix(std::move(merge), rowNumber, std::move(onProgress), std::move(done));
}

void MemberImportDialog::continueFix(std::shared_ptr<MemberImportFixMerge> merge, long long rowNumber,
                                     std::function<void(long long, long long)> onProgress,
                                     std::function<void(std::optional<MemberPreviewRow>)> done) {
    // A bulk fix writes up to its next report point, shows the count and lets the screen breathe
    // before going on; the fix is merged in full before its rebuild starts.
    const bool report = merge->step(_rowOverrides);
    if (report && onProgress) onProgress(merge->done(), merge->total());
    if (!merge->finished()) {
        QPointer<MemberImportDialog> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, merge, rowNumber, onProgress, done] {
                if (self) self->continueFix(merge, rowNumber, onProgress, done);
            },
            Qt::QueuedConnection);
        return;
    }
    _rebuildWaiters.push_back([this, rowNumber, done] {
        if (!done) return;
        const MemberPreviewRow* row = previewRow(rowNumber);
        done(row ? std::optional<MemberPreviewRow>(*row) : std::nullopt);
    });
    startRebuild();
}

void MemberImportDialog::startRebuild() {
    if (_sheet.headers.empty() || _sheet.rows.empty() || !_importDateFormat) {
        auto waiters = std::move(_rebuildWaiters);
        _rebuildWaiters.clear();
        for (auto& waiter : waiters) waiter();
        return;
    }
    // Each fix ends with its own rebuild of every row; the rebuilds are numbered and only the
    // newest is applied, so an older one finishing last cannot put back rows without a later fix.
    _busy = true;
    _rebuilding = true;
    render();
    auto validator = _validator;
    auto sheet = std::make_shared<const MemberImportSpreadsheet>(_sheet);
    const MemberImportPassState state = passState();
    const auto finish = [this](std::optional<std::vector<MemberPreviewRow>> rows) {
        if (rows) {
            keepImportedRows(*rows);
            _previewRows = std::move(*rows);
            rowsChanged();
        }
        _busy = false;
        _rebuilding = false;
        render();
        auto waiters = std::move(_rebuildWaiters);
        _rebuildWaiters.clear();
        for (auto& waiter : waiters) waiter();
        emit workFinished();
    };
    runInBackground(
        this, [validator, sheet, state] { return validator->buildRows(*sheet, state); },
        [finish](std::vector<MemberPreviewRow> rows) { finish(std::move(rows)); },
        [finish](std::exception_ptr failure) {
            SupportLogger::error("MemberImportDialog", "rebuildPreviewRows", failureLogText(failure));
            finish(std::nullopt);
        },
        {.sequence = &_rebuildSequence, .pool = _platform.pool});
}

std::optional<MemberImportImage> MemberImportDialog::storeReplacementImage(const std::string& path) {
    // A replacement photo is held to the archive's cap on one image.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size == 0 || size > MemberPhotoZipLimits{}.maxImageBytes) return std::nullopt;
    auto read = readWholeFile(path);
    if (!read || read->empty()) return std::nullopt;
    std::string bytes = std::move(*read);
    if (!_imageFolder) _imageFolder = std::make_shared<MemberImportImageFolder>(_platform.imageRoot);
    return _imageFolder->write(cleanMemberImportImageFileName(fileNameOf(path)), std::move(bytes));
}

}  // namespace shelvora
