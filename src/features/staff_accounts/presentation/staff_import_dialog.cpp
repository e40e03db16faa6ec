#include "features/staff_accounts/presentation/staff_import_dialog.h"

#include <QBoxLayout>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>

#include "core/theme/app_theme.h"
#include "core/widgets/bidi_text.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/copy_icon_button.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/width_watch.h"
#include "features/collection_manager/presentation/collection_import/collection_import_files.h"
#include "features/member_types/presentation/member_catalogue_header.h"
#include "features/member_types/presentation/member_catalogue_ui.h"
#include "features/members/presentation/member_import_controls.h"

namespace shelvora {

namespace {

using staff_import::ImportMode;

// The keyword a guide chip shows for each import field.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kKeywords = {{
    {"employee_id", "Staff ID"}, {"name", "Full Name"}, {"email", "Email"}, {"dialing_code", "Dialing Code"},
    {"country", "Country"}, {"country_iso", "Country ISO"}, {"phone", "Mobile Number"},
    {"designation", "Designation"}, {"date_of_joining", "DOJ"}, {"role", "Role"}, {"libraries", "Libraries"},
    {"status", "Status"}, {"password", "Password"}, {"photo", "Photo"},
}};

QLabel* wrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A pattern or date kept left to right inside a right-to-left sentence.
QString isolated(const std::string& text) { return leftToRightRun(QString::fromStdString(text)); }

staff_import::ImportMessages localizedMessages(const StaffImportTexts& t) {
    staff_import::ImportMessages m;
    m.nameRequired = t.nameRequired;
    m.emailInvalid = t.emailInvalid;
    m.roleRequired = t.roleRequired;
    m.libraryRequired = t.libraryRequired;
    m.unmatchedLibraryStart = t.unmatchedLibraryStart;
    m.unmatchedLibraryEnd = t.unmatchedLibraryEnd;
    m.passwordRequired = t.passwordRequired;
    m.alreadyExists = t.alreadyExists;
    m.noMatchToUpdate = t.noMatchToUpdate;
    m.invalidDate = t.invalidDate;
    m.duplicateEmail = t.duplicateEmail;
    m.duplicateStaffId = t.duplicateStaffId;
    m.phoneHasCode = t.phoneHasCode;
    m.duplicatePhone = t.duplicatePhone;
    m.photoMissing = t.photoMissing;
    m.ok = t.ok;
    return m;
}

}  // namespace

QString staffImportText(std::string_view utf8) { return LocalizationScope::text(utf8); }

QColor staffImportTone(QRgb lightColour) {
    if (!AppTheme::isDarkActive()) return QColor::fromRgba(lightColour);
    switch (lightColour) {
        case MemberImportColors::teal: return QColor(0x2D, 0xD4, 0xBF);
        case MemberImportColors::red: return QColor(0xF8, 0x71, 0x71);
        case MemberImportColors::amber: return QColor(0xFB, 0xBF, 0x24);
        default: return QColor::fromRgba(lightColour);
    }
}

StaffImportDialog::StaffImportDialog(staff_import::ImportInputs inputs, staff_import::StaffRowImporter onImport,
                                     StaffImportDialogHooks hooks, QWidget* parent)
    : QDialog(parent), _onImport(std::move(onImport)), _hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("staff-import-dialog"));
    setModal(true);
    inputs.messages = localizedMessages(texts());
    if (inputs.dateFormat.empty()) inputs.dateFormat = "d/m/Y";
    _inputs = std::make_shared<const staff_import::ImportInputs>(std::move(inputs));
    _photos = std::make_shared<const staff_import::PhotoMap>();
    if (!_hooks.files) _hooks.files = qtCollectionImportFiles();
    if (!_hooks.today) {
        const std::string today = _inputs->today;
        _hooks.today = [today] { return today; };
    }
    build();
    updateView();
    // The first thing to do; a focus ring on "Import guide" would look like a selection.
    _spreadsheetCard->setFocus();
}

StaffImportDialog::~StaffImportDialog() = default;

const StaffImportTexts& StaffImportDialog::texts() const {
    return staffImportTexts(LocalizationScope::current().language());
}

ImportMode StaffImportDialog::mode() const {
    const std::string value = _mode->value().value_or("create");
    return value == "update" ? ImportMode::Update : value == "upsert" ? ImportMode::Upsert : ImportMode::Create;
}

void StaffImportDialog::build() {
    const StaffImportTexts& t = texts();
    setMinimumSize(360, 420);
    setMaximumSize(980, 820);
    resize(980, 820);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 18);
    outer->setSpacing(12);

    _guideButton = new QPushButton(staffImportText(t.importGuide), this);
    _guideButton->setObjectName(QStringLiteral("staff-import-guide-button"));
    AppTheme::setButtonVariant(_guideButton, ButtonVariant::Text);
    connect(_guideButton, &QPushButton::clicked, this, [this] {
        _showGuide = !_showGuide;
        updateView();
    });
    _close = addCatalogueDialogHeader(this, outer, staffImportText(t.title), _guideButton, 150);
    _close->setObjectName(QStringLiteral("staff-import-close"));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("staff-import-body"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 12, 0);
    column->setSpacing(14);
    // The body never shrinks below what its parts need; the scroll area scrolls instead.
    column->setSizeConstraint(QLayout::SetMinimumSize);

    _guide = buildGuidePanel(body);
    column->addWidget(_guide);

    // Date guidance beside the template button; stacked below 560.
    auto* dateBox = new QFrame(body);
    dateBox->setObjectName(QStringLiteral("staff-import-date-guidance"));
    dateBox->setStyleSheet(QStringLiteral("QFrame#staff-import-date-guidance{%1}")
                               .arg(memberImportTintStyle(MemberImportColors::teal, 0.06, 0.22, 12)));
    auto* dateRow = new QBoxLayout(QBoxLayout::LeftToRight, dateBox);
    dateRow->setContentsMargins(14, 10, 14, 10);
    _dateGuidance = wrappedLabel(staffImportText(t.dateGuidance)
                                     .arg(isolated(_inputs->dateFormat), isolated(staff_import::formatExample(_inputs->dateFormat))),
                                 dateBox);
    _dateGuidance->setObjectName(QStringLiteral("staff-import-date-text"));
    _dateGuidance->setStyleSheet(QStringLiteral("background:transparent;border:none;font-weight:600;"));
    _templateButton = new QPushButton(staffImportText(t.downloadTemplate), dateBox);
    _templateButton->setObjectName(QStringLiteral("staff-import-template"));
    AppTheme::setButtonVariant(_templateButton, ButtonVariant::Secondary);
    connect(_templateButton, &QPushButton::clicked, this, &StaffImportDialog::downloadSampleTemplate);
    dateRow->addWidget(_dateGuidance, 1);
    dateRow->addWidget(_templateButton);
    WidthWatch::follow(dateBox, [dateRow](int width) {
        dateRow->setDirection(width < 560 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    });
    column->addWidget(dateBox);

    // The two upload cards side by side from 680 up.
    auto* cards = new QWidget(body);
    auto* cardRow = new QBoxLayout(QBoxLayout::LeftToRight, cards);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(12);
    _spreadsheetCard = new MemberImportUploadTile(QStringLiteral("▦"), cards);
    _spreadsheetCard->setObjectName(QStringLiteral("staff-import-spreadsheet-card"));
    _spreadsheetCard->setTitle(staffImportText(t.spreadsheetTitle));
    connect(_spreadsheetCard, &QPushButton::clicked, this, &StaffImportDialog::pickSpreadsheet);
    _zipCard = new MemberImportUploadTile(QStringLiteral("▣"), cards);
    _zipCard->setObjectName(QStringLiteral("staff-import-zip-card"));
    _zipCard->setTitle(staffImportText(t.zipTitle));
    connect(_zipCard, &QPushButton::clicked, this, &StaffImportDialog::pickZip);
    cardRow->addWidget(_spreadsheetCard, 1);
    cardRow->addWidget(_zipCard, 1);
    WidthWatch::follow(cards, [cardRow](int width) {
        cardRow->setDirection(width < 680 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    });
    column->addWidget(cards);

    // Mode and Validate share a row; stacked below 560.
    auto* controls = new QWidget(body);
    auto* controlRow = new QBoxLayout(QBoxLayout::LeftToRight, controls);
    controlRow->setContentsMargins(0, 0, 0, 0);
    controlRow->setSpacing(12);
    AppSelectFieldOptions modeOptions;
    modeOptions.label = staffImportText(t.importMode);
    modeOptions.height = 48;
    _mode = new AppSelectField<std::string>(modeOptions,
                                            {{"create", staffImportText(t.modeCreate)},
                                             {"update", staffImportText(t.modeUpdate)},
                                             {"upsert", staffImportText(t.modeUpsert)}},
                                            std::string("create"), {}, controls);
    _mode->setObjectName(QStringLiteral("staff-import-mode"));
    _mode->setOnChanged([this](std::optional<std::string> value) {
        if (!value || value->empty()) return;
        _mode->setValue(*value);
        _previewRows.clear();
        fillPreviewTable();
        updateView();
    });
    _validate = new QPushButton(staffImportText(t.validate), controls);
    _validate->setObjectName(QStringLiteral("staff-import-validate"));
    _validate->setMinimumHeight(44);
    connect(_validate, &QPushButton::clicked, this, &StaffImportDialog::buildPreview);
    controlRow->addWidget(_mode, 1);
    controlRow->addWidget(_validate, 0, Qt::AlignBottom);
    WidthWatch::follow(controls, [controlRow](int width) {
        controlRow->setDirection(width < 560 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    });
    column->addWidget(controls);

    _info = wrappedLabel({}, body);
    _info->setObjectName(QStringLiteral("staff-import-info"));
    _info->setStyleSheet(QStringLiteral("QLabel#staff-import-info{%1padding:10px 12px;}")
                             .arg(memberImportTintStyle(MemberImportColors::neutral, 0.08, 0.2, 10)));
    column->addWidget(_info);

    _validation = new QWidget(body);
    auto* validationColumn = new QVBoxLayout(_validation);
    validationColumn->setContentsMargins(0, 0, 0, 0);
    _validationLabel = new QLabel(_validation);
    _validationBar = new QProgressBar(_validation);
    _validationBar->setRange(0, 100);
    _validationBar->setTextVisible(false);
    _validationBar->setFixedHeight(8);
    validationColumn->addWidget(_validationLabel);
    validationColumn->addWidget(_validationBar);
    column->addWidget(_validation);

    _message = wrappedLabel({}, body);
    _message->setObjectName(QStringLiteral("staff-import-message"));
    column->addWidget(_message);

    _preview = new QWidget(body);
    auto* previewColumn = new QVBoxLayout(_preview);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    auto* previewHead = new QHBoxLayout;
    _previewTitle = new QLabel(_preview);
    _previewTitle->setObjectName(QStringLiteral("staff-import-preview-title"));
    AppTheme::setTextRole(_previewTitle, TextRole::TitleMedium);
    _exportErrors = new QPushButton(staffImportText(t.exportErrors), _preview);
    _exportErrors->setObjectName(QStringLiteral("staff-import-export-errors"));
    AppTheme::setButtonVariant(_exportErrors, ButtonVariant::Secondary);
    connect(_exportErrors, &QPushButton::clicked, this, &StaffImportDialog::exportErrors);
    previewHead->addWidget(_previewTitle, 1);
    previewHead->addWidget(_exportErrors);
    previewColumn->addLayout(previewHead);
    _table = new QTableWidget(0, 7, _preview);
    _table->setObjectName(QStringLiteral("staff-import-preview-table"));
    _table->setHorizontalHeaderLabels({staffImportText(t.columnRow), staffImportText(t.columnPhoto), staffImportText(t.columnName), staffImportText(t.columnEmail),
                                       staffImportText(t.columnRole), staffImportText(t.columnLibraries), staffImportText(t.columnStatus)});
    _table->verticalHeader()->setVisible(false);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setSelectionMode(QAbstractItemView::NoSelection);
    _table->setWordWrap(true);
    _table->setIconSize(QSize(32, 32));
    _table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    _table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _table->setMinimumHeight(300);
    auto* header = _table->horizontalHeader();
    header->setStretchLastSection(true);
    _table->setTextElideMode(Qt::ElideNone);
    header->setMinimumSectionSize(48);
    const std::array<int, 6> widths = {56, 64, 140, 170, 110, 130};
    for (std::size_t i = 0; i < widths.size(); ++i) _table->setColumnWidth(static_cast<int>(i), widths[i]);
    header->resizeSection(6, 240);
    previewColumn->addWidget(_table, 1);
    column->addWidget(_preview, 1);
    column->addStretch(0);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // Bottom bar: the progress panel at the start, the buttons at the end; stacked below 560.
    auto* bar = new QWidget(this);
    auto* barRow = new QBoxLayout(QBoxLayout::LeftToRight, bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->setSpacing(12);
    _progressPanel = buildProgressPanel(bar);
    barRow->addWidget(_progressPanel, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(staffImportText(t.cancel), bar);
    _cancel->setObjectName(QStringLiteral("staff-import-cancel"));
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    connect(_cancel, &QPushButton::clicked, this, &StaffImportDialog::closeDialog);
    _import = new QPushButton(staffImportText(t.importValidRows), bar);
    _import->setObjectName(QStringLiteral("staff-import-run"));
    _import->setMinimumHeight(44);
    connect(_import, &QPushButton::clicked, this, &StaffImportDialog::importValidRows);
    buttons->addWidget(_cancel);
    buttons->addWidget(_import);
    barRow->addLayout(buttons);
    WidthWatch::follow(bar, [barRow](int width) {
        barRow->setDirection(width < 560 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    });
    outer->addWidget(bar);
    // Enter must not start whichever button happens to be first.
    for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
}

QWidget* StaffImportDialog::buildGuidePanel(QWidget* parent) {
    const StaffImportTexts& t = texts();
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("staff-import-guide"));
    panel->setStyleSheet(QStringLiteral("QFrame#staff-import-guide{%1}")
                             .arg(memberImportTintStyle(MemberImportColors::teal, 0.05, 0.25, 14)));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto* title = wrappedLabel(staffImportText(t.guideTitle), panel);
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    column->addWidget(title);
    column->addWidget(wrappedLabel(staffImportText(t.guideLead), panel));
    for (const std::string_view tip : {t.tipHeaders, t.tipRecognized, t.tipDates, t.tipPhotos, t.tipPreview}) {
        column->addWidget(wrappedLabel(QStringLiteral("•  ") + staffImportText(tip), panel));
    }
    auto* keywordsTitle = wrappedLabel(staffImportText(t.supportedKeywords), panel);
    QFont bold = keywordsTitle->font();
    bold.setBold(true);
    keywordsTitle->setFont(bold);
    column->addWidget(keywordsTitle);
    auto* chips = new QWidget(panel);
    auto* flow = new FlowLayout(chips, 8, 8);
    CopyIconButtonOptions copyOptions;
    copyOptions.tooltip = staffImportText(t.copy);
    copyOptions.copiedTooltip = staffImportText(t.keywordCopied);
    for (const auto& [field, keyword] : kKeywords) {
        auto* chip = new QFrame(chips);
        chip->setObjectName(QStringLiteral("staff-import-keyword"));
        chip->setStyleSheet(QStringLiteral("QFrame#staff-import-keyword{%1}")
                                .arg(memberImportTintStyle(MemberImportColors::teal, 0.10, 0.35, 14)));
        chip->setToolTip(QString::fromStdString(staff_import::aliasesForField(field)));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 2, 4, 2);
        row->setSpacing(2);
        // Keywords are headers of the file, English in every language.
        auto* label = new QLabel(QString::fromUtf8(keyword.data(), static_cast<qsizetype>(keyword.size())), chip);
        label->setStyleSheet(QStringLiteral("background:transparent;border:none;font-weight:600;"));
        row->addWidget(label);
        row->addWidget(new CopyIconButton(label->text(), copyOptions, chip));
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    column->addWidget(wrappedLabel(staffImportText(t.hoverHint), panel));
    return panel;
}

QWidget* StaffImportDialog::buildProgressPanel(QWidget* parent) {
    const StaffImportTexts& t = texts();
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("staff-import-progress"));
    panel->setStyleSheet(QStringLiteral("QFrame#staff-import-progress{%1}")
                             .arg(memberImportTintStyle(MemberImportColors::teal, 0.06, 0.22, 12)));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 8, 8, 8);
    column->setSpacing(4);
    auto* head = new QHBoxLayout;
    _progressTitle = new QLabel(panel);
    _progressTitle->setStyleSheet(QStringLiteral("background:transparent;border:none;font-weight:700;"));
    _exportReport = new QPushButton(staffImportText(t.exportReport), panel);
    _exportReport->setObjectName(QStringLiteral("staff-import-export-report"));
    AppTheme::setButtonVariant(_exportReport, ButtonVariant::Text);
    connect(_exportReport, &QPushButton::clicked, this, &StaffImportDialog::exportImportReport);
    _dismissProgress = new QPushButton(panel);
    _dismissProgress->setObjectName(QStringLiteral("staff-import-progress-close"));
    _dismissProgress->setIcon(ControlIcons::icon(ControlIcons::close(14, QColor(0x64, 0x74, 0x8b))));
    _dismissProgress->setToolTip(staffImportText(t.close));
    _dismissProgress->setFixedSize(28, 28);
    AppTheme::setButtonVariant(_dismissProgress, ButtonVariant::Text);
    connect(_dismissProgress, &QPushButton::clicked, this, [this] {
        _progressDismissed = true;
        updateView();
    });
    head->addWidget(_progressTitle, 1);
    head->addWidget(_exportReport);
    head->addWidget(_dismissProgress);
    column->addLayout(head);
    _progressBar = new QProgressBar(panel);
    _progressBar->setRange(0, 100);
    _progressBar->setTextVisible(false);
    _progressBar->setFixedHeight(8);
    column->addWidget(_progressBar);
    _progressCounts = new QLabel(panel);
    _progressCounts->setObjectName(QStringLiteral("staff-import-progress-counts"));
    _progressCounts->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    column->addWidget(_progressCounts);
    return panel;
}

void StaffImportDialog::updateView() {
    const StaffImportTexts& t = texts();
    const bool chosen = !_fileName.empty() && (!_filePath.empty() || _fileBytes);
    _guide->setVisible(_showGuide);
    _close->setEnabled(!_busy);
    _templateButton->setEnabled(!_busy);
    _spreadsheetCard->setEnabled(!_busy);
    _zipCard->setEnabled(!_busy);
    _spreadsheetCard->setValue(_fileName.empty() ? staffImportText(t.spreadsheetHint) : QString::fromStdString(_fileName));
    _zipCard->setValue(_zipName.empty() ? staffImportText(t.zipHint) : QString::fromStdString(_zipName));
    _mode->setEnabled(!_busy);
    _validate->setText(staffImportText(_previewRows.empty() ? t.validate : t.retryValidate));
    _validate->setEnabled(!_busy && chosen);
    showCatalogueButtonBusy(_validate, _busy && _validationPercent.has_value());

    _info->setVisible(!_sheet.headers.empty());
    _info->setText(staffImportText(t.infoBox).arg(_sheet.headers.size()).arg(_sheet.rows.size()) + QLatin1Char('\n') +
                   staffImportText(t.infoGuidance));
    _validation->setVisible(_validationPercent.has_value());
    if (_validationPercent) {
        _validationLabel->setText(staffImportText(t.validating) + QStringLiteral("  ") + QString::number(*_validationPercent) +
                                  QLatin1Char('%'));
        _validationBar->setValue(*_validationPercent);
    }

    const bool error = !_errorMessage.isEmpty();
    const QString message = error ? _errorMessage : _infoMessage;
    _message->setVisible(!message.isEmpty());
    _message->setText(message);
    const QRgb colour = error ? MemberImportColors::red : MemberImportColors::teal;
    _message->setStyleSheet(QStringLiteral("QLabel#staff-import-message{%1color:%2;font-weight:700;padding:8px 12px;}")
                                .arg(memberImportTintStyle(colour, 0.10, 0.0, 8), staffImportTone(colour).name()));

    const auto withErrors = std::count_if(_previewRows.begin(), _previewRows.end(),
                                          [](const staff_import::PreviewRow& row) { return !row.errors.empty(); });
    _preview->setVisible(!_previewRows.empty());
    _previewTitle->setText(staffImportText(t.previewTitle).arg(_previewRows.size()).arg(withErrors));
    _exportErrors->setVisible(withErrors > 0);
    _exportErrors->setEnabled(!_busy);

    _cancel->setEnabled(!_busy);
    _import->setEnabled(!_busy && staff_import::allRowsReadyToImport(_previewRows));
    showCatalogueButtonBusy(_import, _busy && _importProgress && !_importProgress->finished());
    renderProgress();
}

void StaffImportDialog::renderProgress() {
    const StaffImportTexts& t = texts();
    _progressPanel->setVisible(_importProgress && !_progressDismissed);
    if (!_importProgress) return;
    const auto& progress = *_importProgress;
    _progressTitle->setText(staffImportText(t.importProgress) + QStringLiteral("  ") + QString::number(progress.processed) +
                            QLatin1Char('/') + QString::number(progress.total));
    _progressBar->setValue(progress.percent());
    _progressCounts->setText(staffImportText(t.progressCounts)
                                 .arg(progress.saved)
                                 .arg(progress.failed)
                                 .arg(progress.total - progress.processed));
    _exportReport->setVisible(progress.finished());
    _dismissProgress->setVisible(progress.finished());
}

void StaffImportDialog::reject() {
    if (_busy) return;
    closeDialog();
}

void StaffImportDialog::closeDialog() {
    if (_busy) return;
    if (_importedAccounts.empty()) {
        _result.reset();
        QDialog::reject();
        return;
    }
    _result = _importedAccounts;
    accept();
}

}  // namespace shelvora

#include "moc_staff_import_dialog.cpp"
