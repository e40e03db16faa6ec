#include "features/settings/presentation/calendar/holiday_import_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <chrono>

#include "core/localization/organization_calendar_texts.h"
#include "core/theme/app_theme.h"
#include "core/utils/holiday_spreadsheet_parser.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "features/settings/presentation/calendar/calendar_dialogs.h"

namespace shelvora {
namespace {

using Map = organization_calendar::Map;

// A spreadsheet larger than this is refused before it is read.
constexpr qint64 kMaxFileBytes = 20ll * 1024 * 1024;

struct ParsedPreview {
    std::vector<Map> rows;
    Map preview;
};

std::string sampleDate(std::string_view format) {
    using namespace std::chrono;
    return holidayTemplateDate(time_point_cast<microseconds>(sys_days{year{2026} / 1 / 1}), format);
}

QString cellText(const Map& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_null()) return {};
    return QString::fromStdString(value.dump());
}

}  // namespace

HolidayImportDialog::HolidayImportDialog(Setup setup, QWidget* parent) : QDialog(parent), _setup(std::move(setup)) {
    const OrganizationCalendarTexts& t = calendarTexts();
    setObjectName(QStringLiteral("holiday-import-dialog"));
    setWindowTitle(calendarText(t.importHolidays));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 18, 24, 18);
    column->setSpacing(12);
    auto* title = new QLabel(calendarText(t.importHolidays), this);
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    column->addWidget(title);

    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("holiday-import-format"));
    box->setStyleSheet(QStringLiteral("#holiday-import-format { border: 1px solid palette(mid); border-radius: 14px; }"));
    auto* boxLayout = new QVBoxLayout(box);
    const std::string sentence = std::string(t.formatNotice) + _setup.dateFormat;
    const auto notice = organization_calendar::splitFormatNotice(sentence, _setup.dateFormat);
    auto* noticeRow = new QHBoxLayout;
    auto* before = new QLabel(QString::fromStdString(notice.before), box);
    before->setStyleSheet(QStringLiteral("font-weight: 700; border: none;"));
    before->setWordWrap(true);
    noticeRow->addWidget(before);
    if (notice.found) {
        auto* chip = new QLabel(QString::fromStdString(notice.format), box);
        chip->setObjectName(QStringLiteral("holiday-import-format-chip"));
        chip->setStyleSheet(QStringLiteral("font-weight: 700; color: #14B8A6; background: rgba(20,184,166,0.14);"
                                           "border-radius: 8px; padding: 2px 8px;"));
        noticeRow->addWidget(chip);
        if (!notice.after.empty()) {
            auto* after = new QLabel(QString::fromStdString(notice.after), box);
            after->setStyleSheet(QStringLiteral("font-weight: 700; border: none;"));
            noticeRow->addWidget(after);
        }
    }
    noticeRow->addStretch(1);
    boxLayout->addLayout(noticeRow);
    auto* headers = new QLabel(calendarText(t.requiredHeader), box);
    headers->setWordWrap(true);
    headers->setStyleSheet(QStringLiteral("border: none;"));
    boxLayout->addWidget(headers);
    auto* templates = new QHBoxLayout;
    _csvTemplate = new QPushButton(calendarText(t.downloadCsvTemplate), box);
    _csvTemplate->setObjectName(QStringLiteral("holiday-import-csv-template"));
    _excelTemplate = new QPushButton(calendarText(t.downloadExcelTemplate), box);
    _excelTemplate->setObjectName(QStringLiteral("holiday-import-excel-template"));
    for (QPushButton* button : {_csvTemplate, _excelTemplate}) {
        AppTheme::setButtonVariant(button, ButtonVariant::Secondary);
        templates->addWidget(button, 1);
    }
    connect(_csvTemplate, &QPushButton::clicked, this, &HolidayImportDialog::downloadTemplate);
    connect(_excelTemplate, &QPushButton::clicked, this, &HolidayImportDialog::downloadExcelTemplate);
    boxLayout->addLayout(templates);
    column->addWidget(box);

    _dropZone = new QPushButton(this);
    _dropZone->setObjectName(QStringLiteral("holiday-import-file"));
    _dropZone->setMinimumHeight(76);
    _dropZone->setStyleSheet(QStringLiteral("QPushButton { border: 1.2px dashed palette(mid); border-radius: 14px;"
                                            "background: transparent; color: palette(text); font-weight: 600; }"
                                            "QPushButton:disabled { color: palette(mid); }"));
    connect(_dropZone, &QPushButton::clicked, this, &HolidayImportDialog::chooseFile);
    column->addWidget(_dropZone);
    _errorLabel = new QLabel(this);
    _errorLabel->setObjectName(QStringLiteral("holiday-import-error"));
    _errorLabel->setWordWrap(true);
    _errorLabel->setStyleSheet(QStringLiteral("background: rgba(239,68,68,0.12); color: #B91C1C; border-radius: 10px;"
                                              "padding: 8px 10px; font-weight: 600;"));
    column->addWidget(_errorLabel);

    _metrics = new QWidget(this);
    auto* metrics = new QHBoxLayout(_metrics);
    metrics->setContentsMargins(0, 0, 0, 0);
    for (std::string_view label : {t.totalRows, t.valid, t.newRows, t.invalid}) {
        auto* tile = new QFrame(_metrics);
        AppTheme::setCard(tile);
        auto* lines = new QVBoxLayout(tile);
        auto* caption = new QLabel(calendarText(label), tile);
        AppTheme::setTextRole(caption, TextRole::LabelSmall);
        auto* value = new QLabel(tile);
        value->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700;"));
        lines->addWidget(caption);
        lines->addWidget(value);
        metrics->addWidget(tile, 1);
        _metricValues.push_back(value);
    }
    column->addWidget(_metrics);
    _table = new QTableWidget(0, 4, this);
    _table->setObjectName(QStringLiteral("holiday-import-table"));
    _table->setHorizontalHeaderLabels({calendarText(t.row), calendarText(t.date), calendarText(t.reasonReference), calendarText(t.result)});
    _table->horizontalHeader()->setStretchLastSection(true);
    _table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    _table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    _table->setColumnWidth(2, 220);
    _table->setMinimumHeight(200);
    _table->verticalHeader()->hide();
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(_table, 1);
    _errorReport = new QPushButton(calendarText(t.downloadErrorReport), this);
    _errorReport->setObjectName(QStringLiteral("holiday-import-error-report"));
    AppTheme::setButtonVariant(_errorReport, ButtonVariant::Text);
    connect(_errorReport, &QPushButton::clicked, this, &HolidayImportDialog::downloadErrors);
    column->addWidget(_errorReport, 0, Qt::AlignLeading);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(calendarText(t.cancel), this);
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Secondary);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    _import = new QPushButton(this);
    _import->setObjectName(QStringLiteral("holiday-import-apply"));
    AppTheme::setButtonVariant(_import, ButtonVariant::Primary);
    connect(_import, &QPushButton::clicked, this, &HolidayImportDialog::apply);
    buttons->addWidget(_cancel);
    buttons->addWidget(_import);
    column->addLayout(buttons);
    resize(760, 680);
    refresh();
}

QString HolidayImportDialog::errorText() const { return _error; }

void HolidayImportDialog::refresh() {
    const OrganizationCalendarTexts& t = calendarTexts();
    _csvTemplate->setEnabled(!_busy);
    _excelTemplate->setEnabled(!_busy);
    _dropZone->setEnabled(!_busy);
    _dropZone->setText(_busy ? QStringLiteral("⏳  ") + calendarText(t.validating)
                             : QStringLiteral("⤒  ") + (_fileName.isEmpty() ? calendarText(t.chooseFile) : _fileName));
    _errorLabel->setText(_error);
    _errorLabel->setVisible(!_error.isEmpty());
    _metrics->setVisible(_preview.has_value());
    _table->setVisible(_preview.has_value());
    const long long invalid = _preview ? organization_calendar::previewCount(*_preview, "invalid") : 0;
    _errorReport->setVisible(_preview && invalid > 0);
    _cancel->setEnabled(!_busy);
    _import->setText(_busy ? calendarText(t.importing) : QStringLiteral("⤓  ") + calendarText(t.importHolidays));
    _import->setEnabled(_preview && invalid < 1 && !_busy);
    if (!_preview) {
        _table->setRowCount(0);
        return;
    }
    const char* keys[] = {"total", "valid", "create", "invalid"};
    for (std::size_t i = 0; i < 4; ++i) {
        _metricValues[i]->setText(QString::number(organization_calendar::previewCount(*_preview, keys[i])));
    }
    _metricValues[1]->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700; color: #15803D;"));
    _metricValues[3]->setStyleSheet(invalid > 0 ? QStringLiteral("font-size: 22px; font-weight: 700; color: #DC2626;")
                                                : QStringLiteral("font-size: 22px; font-weight: 700;"));
    const Map rows = _preview->value("rows", Map::array());
    _table->setRowCount(static_cast<int>(rows.size()));
    int line = 0;
    for (const Map& row : rows) {
        const Map validity = row.value("valid", Map());
        const bool valid = validity.is_boolean() && validity.get<bool>();
        QString result;
        if (valid) {
            result = calendarText(row.value("action", Map()) == "update" ? t.willUpdate : t.readyToAdd);
        } else {
            QStringList errors;
            for (const Map& error : row.value("errors", Map::array())) errors << cellText(error);
            result = errors.join(QLatin1Char(' '));
        }
        const QString reason = cellText(row.value("reason", Map()));
        const QString cells[] = {cellText(row.value("row", Map())), cellText(row.value("date", Map())),
                                 reason.isEmpty() ? QStringLiteral("—") : reason, result};
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (!valid) item->setBackground(QColor(239, 68, 68, 24));
            if (column == 3) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
                item->setForeground(valid ? QColor(0x15, 0x80, 0x3D) : QColor(0xDC, 0x26, 0x26));
            }
            _table->setItem(line, column, item);
        }
        ++line;
    }
}

void HolidayImportDialog::chooseFile() {
    if (_busy) return;
    const QString filter = calendarText(calendarTexts().fileFilter) + QStringLiteral(" (*.csv *.xlsx)");
    const QString path = _setup.chooseFile ? _setup.chooseFile(this, filter)
                                           : QFileDialog::getOpenFileName(this, calendarText(calendarTexts().chooseFile), {}, filter);
    if (path.trimmed().isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) return;
    file.close();
    _busy = true;
    _error.clear();
    _preview.reset();
    refresh();
    const std::string name = QFileInfo(path).fileName().toStdString();
    const std::string format = _setup.dateFormat;
    auto preview = _setup.preview;
    const std::string noRows(calendarTexts().noRows);
    runInBackground(
        this,
        [path, name, format, preview, noRows] {
            QFile source(path);
            if (!source.open(QIODevice::ReadOnly)) throw std::runtime_error("the file cannot be read");
            const QByteArray bytes = source.read(kMaxFileBytes + 1);
            ParsedPreview parsed;
            for (const HolidayRow& row :
                 parseHolidaySpreadsheetRows(name, std::string_view(bytes.constData(), bytes.size()), format)) {
                parsed.rows.push_back(row.toJson());
            }
            if (parsed.rows.empty()) throw std::runtime_error(noRows);
            parsed.preview = preview(parsed.rows);
            return parsed;
        },
        [this, name](ParsedPreview parsed) {
            _busy = false;
            _fileName = QString::fromStdString(name);
            _rows = std::move(parsed.rows);
            _preview = std::move(parsed.preview);
            refresh();
        },
        [this, noRows](std::exception_ptr failure) {
            _busy = false;
            const std::string detail = failureDetail(failure);
            if (detail.find("date column") != std::string::npos) {
                _error = calendarText(calendarTexts().dateColumnRequired);
            } else if (detail == noRows) {
                _error = QString::fromStdString(noRows);
            } else {
                _error = QString::fromStdString(describeFailure(failure));
            }
            refresh();
        });
}

void HolidayImportDialog::apply() {
    if (!_preview || organization_calendar::previewCount(*_preview, "invalid") >= 1 || _busy) return;
    _busy = true;
    _error.clear();
    refresh();
    auto action = _setup.apply;
    const std::vector<Map> rows = _rows;
    runInBackground(
        this, [action, rows] { return action(rows); },
        [this](Map answer) {
            _message = QString::fromStdString(
                organization_calendar::holidayImportMessage(answer, _rows.size(), calendarTexts().holidaysImported));
            accept();
        },
        [this](std::exception_ptr failure) {
            _busy = false;
            _error = QString::fromStdString(describeFailure(failure));
            refresh();
        });
}

void HolidayImportDialog::writeFile(const QString& title, const QString& suggested, const QString& filter,
                                    const std::string& bytes) {
    const QString path = _setup.chooseSavePath ? _setup.chooseSavePath(this, title, suggested, filter)
                                               : QFileDialog::getSaveFileName(this, title, suggested, filter);
    if (path.isEmpty()) return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        file.flush();
    }
}

void HolidayImportDialog::downloadTemplate() {
    if (_busy) return;
    const OrganizationCalendarTexts& t = calendarTexts();
    const std::string text = organization_calendar::holidayCsv(
        {{"date", "reason"}, {sampleDate(_setup.dateFormat), std::string(t.newYearHoliday)}});
    writeFile(calendarText(t.downloadCsvTemplate), QStringLiteral("holiday-import-template.csv"), QStringLiteral("CSV (*.csv)"), text);
}

void HolidayImportDialog::downloadExcelTemplate() {
    if (_busy) return;
    const OrganizationCalendarTexts& t = calendarTexts();
    writeFile(calendarText(t.downloadExcelTemplate), QStringLiteral("holiday-import-template.xlsx"),
              QStringLiteral("Excel (*.xlsx)"), buildHolidayTemplateXlsx(sampleDate(_setup.dateFormat), t.newYearHoliday));
}

void HolidayImportDialog::downloadErrors() {
    if (!_preview) return;
    const OrganizationCalendarTexts& t = calendarTexts();
    std::vector<std::vector<std::string>> rows = {
        {std::string(t.row), std::string(t.date), std::string(t.reasonReference), std::string(t.result)}};
    for (auto& row : organization_calendar::holidayImportErrorRows(*_preview)) rows.push_back(std::move(row));
    writeFile(calendarText(t.downloadErrorReport), QStringLiteral("holiday-import-errors.csv"), QStringLiteral("CSV (*.csv)"),
              organization_calendar::holidayCsv(rows));
}

}  // namespace shelvora

#include "moc_holiday_import_dialog.cpp"
