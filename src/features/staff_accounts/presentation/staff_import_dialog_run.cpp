#include <QColor>
#include <QHash>
#include <QHeaderView>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/presentation/collection_import/collection_import_files.h"
#include "features/members/presentation/member_import_controls.h"
#include "features/staff_accounts/presentation/staff_import_dialog.h"

namespace shelvora {

namespace {

constexpr const char* kDialogSource = "StaffImportDialog";
constexpr int kPhotoSize = 32;

struct ValidationOutcome {
    std::optional<staff_import::ParsedSpreadsheet> sheet;  // set when the file was read now
    std::vector<std::string> fields;
    std::vector<staff_import::PreviewRow> rows;
    std::shared_ptr<const std::string> bytes;
};

// The file's bytes; refused before reading when it is larger than a spreadsheet may be.
std::string readSpreadsheetFile(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) throw std::runtime_error("The spreadsheet could not be read.");
    if (size > staff_import::kMaxSpreadsheetBytes) {
        throw staff_import::StaffImportReadError(std::string(staff_import::kSpreadsheetTooLargeMessage));
    }
    const auto bytes = readCollectionImportFile(path);
    if (!bytes) throw std::runtime_error("The spreadsheet could not be read.");
    return *bytes;
}

QString withoutExceptionPrefix(QString text) {
    if (text.startsWith(QStringLiteral("Exception: "))) text.remove(0, 11);
    return text.trimmed();
}

QPixmap circlePhoto(const std::string& bytes, const QString& name, qreal ratio) {
    // Badges repeat by letter; pictures are drawn once each.
    static QHash<QString, QPixmap> badges;
    const QString trimmedName = name.trimmed();
    const QString letter = trimmedName.isEmpty() ? QStringLiteral("S") : trimmedName.left(1).toUpper();
    const QString badgeKey = letter + QLatin1Char('|') + QString::number(ratio) + QLatin1Char('|') +
                             QString::number(AppTheme::isDarkActive());
    if (bytes.empty()) {
        if (const auto found = badges.constFind(badgeKey); found != badges.constEnd()) return *found;
    }
    const int pixels = static_cast<int>(std::ceil(kPhotoSize * ratio));
    QPixmap canvas(pixels, pixels);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, kPhotoSize, kPhotoSize));
    QImage image;
    if (!bytes.empty() && image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))) {
        painter.setClipPath(circle);
        const QImage scaled = image.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawImage(QRectF(0, 0, kPhotoSize, kPhotoSize), scaled,
                          QRectF((scaled.width() - pixels) / 2.0, (scaled.height() - pixels) / 2.0, pixels, pixels));
        return canvas;
    }
    painter.fillPath(circle, QColor(20, 184, 166, 40));
    painter.setPen(staffImportTone(MemberImportColors::teal));
    QFont font = painter.font();
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, kPhotoSize, kPhotoSize), Qt::AlignCenter, letter);
    painter.end();
    if (bytes.empty()) badges.insert(badgeKey, canvas);
    return canvas;
}

// The theme clears item backgrounds; a row with errors still shows its faint red.
class PreviewRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QVariant fill = index.data(Qt::BackgroundRole);
        if (fill.canConvert<QBrush>()) painter->fillRect(option.rect, fill.value<QBrush>());
        QStyledItemDelegate::paint(painter, option, index);
    }
};

QString numbered(const std::vector<std::string>& messages) {
    QStringList lines;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        lines << QString::number(i + 1) + QStringLiteral(". ") + QString::fromStdString(messages[i]);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

QString StaffImportDialog::localizedReadFailure(const std::string& message) const {
    const StaffImportTexts& t = texts();
    if (message == staff_import::kLegacyExcelMessage) return staffImportText(t.legacyExcel);
    if (message == staff_import::kUnreadableSpreadsheetMessage) return staffImportText(t.unreadableSpreadsheet);
    if (message == staff_import::kSpreadsheetTooLargeMessage) return staffImportText(t.spreadsheetTooLarge);
    if (message == staff_import::kDuplicateHeadersMessage) return staffImportText(t.duplicateHeaders);
    return withoutExceptionPrefix(QString::fromStdString(message));
}

// --- Files -----------------------------------------------------------------------------------

void StaffImportDialog::pickSpreadsheet() {
    if (_busy) return;
    SupportLogger::action(kDialogSource, "pickSpreadsheet");
    std::optional<CollectionImportPickedFile> file;
    try {
        file = _hooks.files->pickFile(this, staffImportText(texts().spreadsheetTitle), {"csv", "xlsx", "xls", "ods"}, false);
    } catch (const std::exception& error) {
        SupportLogger::error(kDialogSource, "pickSpreadsheet", error.what());
        return;
    }
    if (!file || file->name.empty() || (file->path.empty() && !file->bytes)) return;
    _errorMessage.clear();
    _infoMessage.clear();
    _sheet = {};
    _fieldByColumn.clear();
    _previewRows.clear();
    _importProgress.reset();
    _progressDismissed = false;
    _fileName = file->name;
    _filePath = file->path;
    _fileBytes = file->bytes ? std::make_shared<const std::string>(std::move(*file->bytes)) : nullptr;
    fillPreviewTable();
    updateView();
}

void StaffImportDialog::pickZip() {
    if (_busy) return;
    SupportLogger::action(kDialogSource, "pickZip");
    std::optional<CollectionImportPickedFile> file;
    try {
        file = _hooks.files->pickFile(this, staffImportText(texts().zipTitle), {"zip"}, false);
    } catch (const std::exception& error) {
        SupportLogger::error(kDialogSource, "pickZip", error.what());
        return;
    }
    if (!file || file->name.empty() || (file->path.empty() && !file->bytes)) return;
    _busy = true;
    _errorMessage.clear();
    _infoMessage.clear();
    _importProgress.reset();
    _progressDismissed = false;
    _zipName = file->name;
    updateView();
    auto photos = std::make_shared<staff_import::PhotoMap>();
    std::shared_ptr<const std::string> given =
        file->bytes ? std::make_shared<const std::string>(std::move(*file->bytes)) : nullptr;
    const std::string path = file->path;
    // The map is filled on the worker and kept whole or, after a failure, with what was read.
    runInBackground(
        this,
        [photos, given, path]() -> std::string {
            try {
                if (given) {
                    staff_import::readPhotoArchive(*given, *photos);
                } else {
                    const auto limits = staff_import::photoArchiveLimits();
                    std::error_code error;
                    const auto size = std::filesystem::file_size(path, error);
                    if (error) throw BoundedZipError("The archive's size could not be read.");
                    if (size > limits.maxArchiveBytes) throw BoundedZipError("The archive is too large.");
                    const auto bytes = readCollectionImportFile(path);
                    if (!bytes) throw BoundedZipError("The archive could not be read.");
                    staff_import::readPhotoArchive(*bytes, *photos, limits);
                }
            } catch (const std::exception& error) {
                return error.what();
            }
            return {};
        },
        [this, photos](const std::string& failure) {
            _photos = photos;
            if (!failure.empty()) {
                SupportLogger::error(kDialogSource, "readImageArchive", failure);
                _errorMessage = staffImportText(texts().unreadableZip);
            }
            _busy = false;
            updateView();
            emit archiveRead();
        });
}

// --- Validation ------------------------------------------------------------------------------

void StaffImportDialog::buildPreview() {
    if (_busy) return;
    if (_fileName.empty() || (_filePath.empty() && !_fileBytes)) {
        _errorMessage = staffImportText(texts().chooseFirst);
        updateView();
        return;
    }
    _busy = true;
    _validationPercent = 0;
    _errorMessage.clear();
    _infoMessage.clear();
    _importProgress.reset();
    _progressDismissed = false;
    updateView();

    const bool read = _sheet.headers.empty() || _sheet.rows.empty();
    auto held = std::make_shared<const staff_import::ParsedSpreadsheet>(read ? staff_import::ParsedSpreadsheet{} : _sheet);
    const std::vector<std::string> heldFields = _fieldByColumn;
    const std::string fileName = _fileName;
    const std::string filePath = _filePath;
    const auto fileBytes = _fileBytes;
    const auto inputs = _inputs;
    const auto photos = _photos;
    const staff_import::ImportMode importMode = mode();
    QPointer<StaffImportDialog> guard(this);
    // Progress is posted to the UI thread, once per whole percent.
    const auto post = [guard](int percent) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, percent] {
                if (!guard || !guard->_busy || !guard->_validationPercent) return;
                guard->_validationPercent = std::max(*guard->_validationPercent, percent);
                guard->updateView();
            },
            Qt::QueuedConnection);
    };
    runInBackground(
        this,
        [read, held, heldFields, fileName, filePath, fileBytes, inputs, photos, importMode, post] {
            ValidationOutcome outcome;
            const staff_import::ParsedSpreadsheet* sheet = held.get();
            outcome.fields = heldFields;
            if (read) {
                outcome.bytes = fileBytes ? fileBytes : std::make_shared<const std::string>(readSpreadsheetFile(filePath));
                outcome.sheet = staff_import::parseSpreadsheetBytes(fileName, *outcome.bytes, inputs->dateFormat);
                outcome.fields = staff_import::mapHeaders(outcome.sheet->headers);
                sheet = &*outcome.sheet;
            }
            outcome.rows = staff_import::buildPreview(*inputs, importMode, *photos, *sheet, outcome.fields, post);
            return outcome;
        },
        [this](ValidationOutcome outcome) {
            if (outcome.bytes) _fileBytes = outcome.bytes;
            finishValidation(std::move(outcome.sheet), std::move(outcome.fields), std::move(outcome.rows));
        },
        [this](std::exception_ptr failure) {
            std::string text = failureDetail(failure);
            SupportLogger::error(kDialogSource, "buildPreview", text);
            _sheet = {};
            _fieldByColumn.clear();
            _busy = false;
            _validationPercent.reset();
            _errorMessage = localizedReadFailure(text);
            updateView();
            emit validationFinished();
        });
}

void StaffImportDialog::finishValidation(std::optional<staff_import::ParsedSpreadsheet> sheet,
                                         std::vector<std::string> fields, std::vector<staff_import::PreviewRow> rows) {
    if (sheet) _sheet = std::move(*sheet);
    _fieldByColumn = std::move(fields);
    _previewRows = std::move(rows);
    _errorMessage.clear();
    _infoMessage.clear();
    _importProgress.reset();
    _busy = false;
    _validationPercent.reset();
    fillPreviewTable();
    updateView();
    emit validationFinished();
}

// --- Preview table -----------------------------------------------------------------------------

void StaffImportDialog::fillPreviewTable() {
    if (!dynamic_cast<PreviewRowDelegate*>(_table->itemDelegate())) _table->setItemDelegate(new PreviewRowDelegate(_table));
    _table->setUpdatesEnabled(false);
    _table->clearContents();
    _table->setRowCount(static_cast<int>(_previewRows.size()));
    // Ready rows keep the default height; only rows with messages are measured, so a file of
    // thousands of rows fills the table without a pause.
    _table->verticalHeader()->setDefaultSectionSize(44);
    for (std::size_t i = 0; i < _previewRows.size(); ++i) {
        showPreviewRow(static_cast<int>(i));
        const auto& row = _previewRows[i];
        if (!row.errors.empty() || !row.warnings.empty()) _table->resizeRowToContents(static_cast<int>(i));
    }
    _table->setUpdatesEnabled(true);
}

void StaffImportDialog::showPreviewRow(int index) {
    const StaffImportTexts& t = texts();
    const staff_import::PreviewRow& row = _previewRows[static_cast<std::size_t>(index)];
    const auto text = [](const std::string& value, std::string_view fallback) {
        return value.empty() ? staffImportText(fallback) : QString::fromStdString(value);
    };
    const QString name = text(row.name, t.notAvailable);
    auto* photo = new QTableWidgetItem;
    photo->setData(Qt::DecorationRole,
                   circlePhoto(row.photoBytes.value_or(""), QString::fromStdString(row.name), devicePixelRatioF()));
    QString status;
    QRgb colour = MemberImportColors::teal;
    if (!row.errors.empty()) {
        status = staffImportText(t.errorsLabel) + QLatin1Char('\n') + numbered(row.errors);
        colour = MemberImportColors::red;
    } else if (!row.warnings.empty()) {
        status = staffImportText(t.warningsLabel) + QLatin1Char('\n') + numbered(row.warnings);
        colour = MemberImportColors::amber;
    } else {
        status = QString::fromStdString(row.statusText);
    }
    const std::array<QTableWidgetItem*, 7> items = {
        new QTableWidgetItem(QString::number(row.rowNumber)),
        photo,
        new QTableWidgetItem(name),
        new QTableWidgetItem(text(row.email, "-")),
        new QTableWidgetItem(text(row.roleName, "-")),
        new QTableWidgetItem(text(row.libraryNames, "-")),
        new QTableWidgetItem(status),
    };
    items[6]->setForeground(staffImportTone(colour));
    QFont bold = _table->font();
    bold.setBold(true);
    items[6]->setFont(bold);
    for (std::size_t column = 0; column < items.size(); ++column) {
        items[column]->setTextAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        if (!row.errors.empty()) items[column]->setBackground(QColor(220, 38, 38, 26));
        _table->setItem(index, static_cast<int>(column), items[column]);
    }
}

// --- Import run -------------------------------------------------------------------------------

void StaffImportDialog::importValidRows() {
    if (_busy || !staff_import::allRowsReadyToImport(_previewRows)) return;
    _runRows.clear();
    for (std::size_t i = 0; i < _previewRows.size(); ++i) {
        if (_previewRows[i].valid) _runRows.push_back(i);
    }
    _busy = true;
    _importProgress = staff_import::ImportProgress{static_cast<int>(_runRows.size()), 0, 0, 0};
    _progressDismissed = false;
    _errorMessage.clear();
    _infoMessage.clear();
    _runSaved.clear();
    updateView();
    importNext(0);
}

void StaffImportDialog::importNext(std::size_t position) {
    if (position >= _runRows.size()) {
        _importedAccounts = _runSaved;
        _busy = false;
        _infoMessage = staffImportText(texts().complete);
        updateView();
        emit importFinished();
        return;
    }
    const std::size_t index = _runRows[position];
    const staff_import::StaffImportPayload payload = staff_import::payloadOf(_previewRows[index]);
    const auto onImport = _onImport;
    const auto apply = [this, index, position](const staff_import::StaffImportRowResult& result) {
        const StaffImportTexts& t = texts();
        _importProgress = staff_import::applyRowResult(_previewRows[index], result, *_importProgress,
                                                       std::string(t.imported), std::string(t.rowNotImported));
        if (result.account) _runSaved.push_back(*result.account);
        showPreviewRow(static_cast<int>(index));
        _table->resizeRowToContents(static_cast<int>(index));
        updateView();
        importNext(position + 1);
    };
    // One row at a time: the next starts only once this one has answered.
    runInBackground(
        this, [onImport, payload] { return onImport(payload); }, apply,
        [apply](std::exception_ptr failure) {
            SupportLogger::error(kDialogSource, "importRow", failureDetail(failure));
            apply(staff_import::StaffImportRowResult{std::nullopt, describeFailure(failure)});
        });
}

// --- Files written -------------------------------------------------------------------------------

void StaffImportDialog::saveCsv(const QString& title, const std::string& name, const std::string& text) {
    std::optional<std::string> path;
    try {
        path = _hooks.files->chooseSavePath(this, title, name, "csv");
    } catch (const std::exception& error) {
        SupportLogger::error(kDialogSource, "saveCsv", error.what());
        return;
    }
    if (!path || path->empty()) return;
    if (!writeCollectionImportFile(*path, text)) SupportLogger::error(kDialogSource, "saveCsv", "The file could not be written.");
}

void StaffImportDialog::downloadSampleTemplate() {
    if (_busy) return;
    saveCsv(staffImportText(texts().templateDialogTitle), std::string(staff_import::kTemplateFileName),
            staff_import::toCsv(staff_import::templateTable(*_inputs), false));
}

void StaffImportDialog::exportErrors() {
    if (_busy) return;
    const StaffImportTexts& t = texts();
    const staff_import::ErrorReportTexts labels{std::string(t.columnRow),     std::string(t.columnName),
                                                std::string(t.columnEmail),   std::string(t.reportErrors),
                                                std::string(t.reportSuggestedFix), std::string(t.reportFixText)};
    saveCsv(staffImportText(t.errorsDialogTitle), std::string(staff_import::kErrorReportFileName),
            staff_import::toCsv(staff_import::errorReportTable(_previewRows, labels), true));
}

void StaffImportDialog::exportImportReport() {
    if (_busy) return;
    const StaffImportTexts& t = texts();
    const staff_import::ImportReportTexts labels{
        std::string(t.columnRow),       std::string(t.columnName),      std::string(t.columnEmail),
        std::string(t.reportContactNumber), std::string(t.columnRole),  std::string(t.columnLibraries),
        std::string(t.reportErrors),    std::string(t.imported),        std::string(t.rowNotImported)};
    saveCsv(staffImportText(t.reportDialogTitle), staff_import::importReportFileName(_hooks.today()),
            staff_import::toCsv(staff_import::importReportTable(_previewRows, labels), true));
}

}  // namespace shelvora
