// The file steps of the collection import dialog: the pickers, reading the import file, inspecting
// the ZIPs, the template, the guide and the issues export.
#include <QDate>

#include <chrono>
#include <filesystem>

#include "core/errors/errors.h"
#include "core/utils/clock.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "features/collection_manager/data/collection_import_archives.h"
#include "features/collection_manager/data/collection_import_file_reader.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/domain/collection_import_field_mapping.h"
#include "features/collection_manager/domain/collection_import_row_payload.h"
#include "features/collection_manager/domain/collection_import_run.h"
#include "features/collection_manager/domain/collection_import_screen_texts.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/domain/entry_form_schema.h"
#include "features/collection_manager/presentation/collection_import/collection_import_dialog.h"
#include "features/collection_manager/presentation/collection_import/collection_import_ui_support.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

long long importNowMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(systemClockInstance().now().time_since_epoch())
        .count();
}

struct ImportSpreadsheetRead {
    std::shared_ptr<const CollectionImportRows> rows = std::make_shared<const CollectionImportRows>();
    CollectionImportAttachmentNeeds needs;
};

struct ImportZipInspection {
    std::vector<std::string> names;
    std::map<std::string, Json> references;
};

}  // namespace

std::optional<CollectionImportPickedFile> CollectionImportDialog::pickImportFile(
    const std::vector<std::string>& extensions, const std::string& kind, bool withData) {
    if (_activePicker || _closed) return std::nullopt;
    _activePicker = kind;
    _errorMessage.reset();
    _infoMessage.reset();
    refresh();
    const std::string detail = "kind=" + kind;
    SupportLogger::action("CollectionImport", "openFilePicker", detail);
    QPointer<CollectionImportDialog> self(this);
    std::optional<CollectionImportPickedFile> result;
    try {
        result = _environment.files->pickFile(this, windowTitle(), extensions, withData);
    } catch (const std::exception& error) {
        SupportLogger::error("CollectionImport", "openFilePicker", error.what(), detail);
        if (self && !_closed) {
            _activePicker.reset();
            refresh();
        }
        throw;
    }
    SupportLogger::action("CollectionImport", result ? "selectFile" : "cancelFilePicker", detail);
    if (!self || _closed) return result;
    _activePicker.reset();
    refresh();
    return result;
}

void CollectionImportDialog::finishFileStep() {
    _busy = false;
    _busyText.clear();
    _progress.reset();
}

void CollectionImportDialog::pickSpreadsheet() {
    const auto& t = texts();
    if (trim(_materialTypeKey).empty()) return setError(std::string(t.selectTypeBeforeFile));
    std::optional<CollectionImportPickedFile> file;
    try {
        file = pickImportFile({"csv", "json", "xlsx", "ods"}, "spreadsheet", true);
    } catch (...) {
        if (!_closed) setError(std::string(t.unableToReadFile));
        return;
    }
    if (!file || _closed) return;
    std::optional<std::string> content = file->bytes;
    if (!content || content->empty()) content = readCollectionImportFile(file->path);
    if (!content || content->empty()) return setError(std::string(t.unableToReadFile));
    _busy = true;
    _errorMessage.reset();
    _infoMessage = fillCollectionsText(t.readingNamedFile, {{"name", file->name}});
    _busyText = std::string(t.readingImportFile);
    _progress = CollectionImportProgress::start(1, "reading");
    refresh();
    auto bytes = std::make_shared<const std::string>(std::move(*content));
    const std::string name = file->name;
    runInBackground(
        this,
        [name, bytes] {
            const long long started = collection_import_ui::steadyMilliseconds();
            ImportSpreadsheetRead read;
            try {
                read.rows = std::make_shared<const CollectionImportRows>(parseCollectionImportRows(name, *bytes));
            } catch (...) {
                // Validation reads the file again and reports why it cannot be read.
                read.rows = std::make_shared<const CollectionImportRows>();
            }
            logCollectionImportStage("spreadsheet parse", collection_import_ui::steadyMilliseconds() - started, static_cast<long long>(read.rows->size()),
                                     "file=" + name);
            read.needs = collectionImportAttachmentNeeds(*read.rows);
            return read;
        },
        [this, picked = *file, bytes](ImportSpreadsheetRead read) mutable {
            picked.bytes = *bytes;
            afterSpreadsheetRead(std::move(picked), std::move(read.rows), read.needs.covers, read.needs.digitalFiles);
        });
}

void CollectionImportDialog::afterSpreadsheetRead(CollectionImportPickedFile file,
                                                  std::shared_ptr<const CollectionImportRows> rows, bool covers,
                                                  bool digital) {
    const auto& t = texts();
    _spreadsheetName = file.name;
    _spreadsheetBytes = std::move(file.bytes);
    _spreadsheetSize = file.size;
    _parsedRows = std::move(rows);
    setPreviewRows({});
    _searchQuery.clear();
    _rowFilter = "all";
    _page = 0;
    _errorMessage.reset();
    _infoMessage = _parsedRows->empty()
                       ? std::string(t.fileSelectedNoRows)
                       : fillCollectionsText(t.rowsDetected, {{"count", std::to_string(_parsedRows->size())}});
    _completed = false;
    _needsRevalidation = false;
    finishFileStep();
    refresh();
    QPointer<CollectionImportDialog> self(this);
    const auto digitalPrompt = [self, digital] {
        if (!self || self->_closed) return;
        if (self->supportsDigitalZip() && digital && !self->_digitalZipName) self->pickZip(true, true);
    };
    if (covers && !_coverZipName && !_closed) {
        pickZip(false, true, digitalPrompt);
    } else {
        digitalPrompt();
    }
}

void CollectionImportDialog::pickZip(bool digital, bool optionalPrompt, std::function<void()> then) {
    const auto& t = texts();
    const auto finish = [&then] {
        if (then) then();
    };
    if (trim(_materialTypeKey).empty()) {
        setError(std::string(t.selectTypeBeforeZip));
        return finish();
    }
    if (digital && !supportsDigitalZip()) {
        setError(std::string(t.digitalZipUnavailable));
        return finish();
    }
    const bool cloud = _environment.cloudMode;
    const bool withData = digital || !cloud;
    const std::string unreadable(digital ? t.unableToReadDigitalZip : t.unableToReadCoverZip);
    std::optional<CollectionImportPickedFile> file;
    try {
        file = pickImportFile({"zip"}, digital ? "digitalZip" : "coverZip", withData);
    } catch (...) {
        if (!_closed) setError(unreadable);
        return finish();
    }
    if (_closed) return;
    if (!file) {
        if (optionalPrompt) {
            _infoMessage = std::string(digital ? t.digitalSkipped : t.coverSkipped);
            refresh();
        }
        return finish();
    }
    // The archives are read from a file; content delivered without a path is written to one first.
    std::string path = file->path;
    if (withData) {
        std::error_code error;
        const bool onDisk = !path.empty() && std::filesystem::file_size(path, error) > 0 && !error;
        if (!onDisk) {
            if (!file->bytes || file->bytes->empty()) {
                setError(unreadable);
                return finish();
            }
            const auto temporary = std::filesystem::temp_directory_path() /
                                   ("shelvora-import-" + std::to_string(importNowMicroseconds()) + ".zip");
            if (!writeCollectionImportFile(temporary.string(), *file->bytes)) {
                setError(unreadable);
                return finish();
            }
            path = temporary.string();
        }
    }
    _busy = true;
    _errorMessage.reset();
    _infoMessage = std::string(digital ? t.inspectingDigital : t.inspectingCover);
    _busyText = std::string(t.inspectingZip);
    _progress = CollectionImportProgress::start(1, "inspecting");
    refresh();
    const std::string name = file->name;
    const std::string stagingFolder = _environment.localDataDirectory;
    const std::string typeKey = _materialTypeKey;
    auto repository = _request.repository;
    runInBackground(
        this,
        [digital, cloud, path, name, stagingFolder, typeKey, repository] {
            const long long started = collection_import_ui::steadyMilliseconds();
            ImportZipInspection inspection;
            if (digital) {
                for (const auto& entry : collectionImportZipEntryNames(path)) inspection.names.push_back(entry);
            } else if (!cloud) {
                for (const auto& [entry, staged] : stageCollectionImportCoverImages(path, stagingFolder, importNowMicroseconds())) {
                    inspection.names.push_back(entry);
                    inspection.references[entry] = staged;
                }
            } else {
                if (trim(path).empty() || !repository) throw StateError("Unable to upload cover images ZIP.");
                const Json covers = repository->uploadImportCoverZip(path, typeKey);
                if (covers.is_object()) {
                    for (const auto& [entry, value] : covers.items()) {
                        inspection.names.push_back(entry);
                        inspection.references[entry] = value;
                    }
                }
            }
            logCollectionImportStage(digital ? "digital ZIP inspect" : "cover ZIP inspect", collection_import_ui::steadyMilliseconds() - started,
                                     static_cast<long long>(inspection.names.size()), "file=" + name);
            return inspection;
        },
        [this, digital, name, then](ImportZipInspection inspection) {
            const auto& t = texts();
            const std::string count = std::to_string(inspection.names.size());
            if (digital) {
                _digitalZipName = name;
                _digitalFileNames = std::move(inspection.names);
            } else {
                _coverZipName = name;
                _coverImageNames = std::move(inspection.names);
                _coverImageReferences = std::move(inspection.references);
            }
            setPreviewRows({});
            _page = 0;
            _errorMessage.reset();
            _infoMessage = fillCollectionsText(digital ? t.digitalFound : t.coverFound, {{"count", count}, {"name", name}});
            finishFileStep();
            _needsRevalidation = false;
            refresh();
            if (then) then();
        },
        [this, then](std::exception_ptr failure) {
            const auto& t = texts();
            _errorMessage = fillCollectionsText(t.unableToInspectZip,
                                                {{"error", collectionImportReadableError(failure, t)}});
            _infoMessage.reset();
            finishFileStep();
            refresh();
            if (then) then();
        });
}

void CollectionImportDialog::downloadTemplate() {
    const auto& t = texts();
    if (trim(_materialTypeKey).empty()) return setError(std::string(t.selectTypeBeforeTemplate));
    const CollectionMaterialTypePreset type = selectedMaterialType();
    const EntrySections sections = buildEntrySections(type);
    std::vector<Json> fields;
    for (const auto& section : sections.sections) {
        for (const auto& field : section.fields) fields.push_back(field);
    }
    const std::string library = _request.libraries.empty() ? std::string() : _request.libraries.front().name;
    const auto built =
        buildCollectionImportTemplate(sections.standardCopyFields, fields, library, QDate::currentDate().year());
    const std::string csv = collectionImportToCsv({built.headers, built.sampleRow}, false);
    const auto path = _environment.files->chooseSavePath(this, LocalizationScope::text(t.saveTemplateTitle),
                                                         collectionImportTemplateFileName(type.key), "csv");
    if (path) writeCollectionImportFile(*path, csv);
}

void CollectionImportDialog::openImportGuide() {
    const bool opened = _environment.files->openUrl(_environment.guideUrl);
    if (!opened && !_closed) SnackBar::showMessage(this, LocalizationScope::text(texts().unableToOpenGuide));
}

void CollectionImportDialog::exportIssues() {
    const auto& t = texts();
    const auto table = collectionImportIssuesTable(*_previewRows, collectionImportShowsIssn(selectedMaterialType().key));
    if (table.size() <= 1) return;
    // Titles and cells come from an outside file: formula starts are guarded.
    const std::string csv = collectionImportToCsv(table, true);
    const std::string today = _environment.today ? _environment.today()
                                                 : QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    const auto path = _environment.files->chooseSavePath(this, LocalizationScope::text(t.saveIssuesTitle),
                                                         collectionImportIssuesFileName(today), "csv");
    if (path) writeCollectionImportFile(*path, csv);
}

}  // namespace shelvora
