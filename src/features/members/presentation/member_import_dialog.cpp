// The member import dialog's frame: header, upload panel, footer with the progress panel and the
// banner, and the rules for closing it.
#include "features/members/presentation/member_import_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

#include "core/widgets/dialog_fit.h"
#include "core/localization/member_import_texts.h"
#include "core/localization/member_import_texts_screen.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/app_notification_message.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/keyboard_scopes.h"
#include "core/widgets/localization_scope.h"
#include "features/dashboard/domain/navigation_catalogue.h"
#include "features/members/data/member_import_photo_archive.h"
#include "features/members/domain/member_import_preview_summary.h"
#include "features/members/presentation/member_import_controls.h"
#include "features/members/presentation/member_import_date_format_dialog.h"
#include "features/members/presentation/member_import_dialog_texts.h"

namespace shelvora {
namespace {

std::optional<std::string> pickFile(QWidget* parent, const QString& filter) {
    const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

void fillPlatform(MemberImportDialogPlatform& platform) {
    if (!platform.pickSpreadsheet) {
        platform.pickSpreadsheet = [](QWidget* parent) {
            return pickFile(parent, QStringLiteral("Spreadsheets (*.csv *.xlsx *.xls *.ods)"));
        };
    }
    if (!platform.pickZip) {
        platform.pickZip = [](QWidget* parent) { return pickFile(parent, QStringLiteral("ZIP (*.zip)")); };
    }
    if (!platform.pickImage) {
        platform.pickImage = [](QWidget* parent) {
            return pickFile(parent, QStringLiteral("Images (*.jpg *.jpeg *.png *.webp)"));
        };
    }
    if (!platform.chooseSavePath) {
        platform.chooseSavePath = [](QWidget* parent, const QString& title,
                                     const std::string& suggested) -> std::optional<std::string> {
            const QString path = QFileDialog::getSaveFileName(parent, title, QString::fromStdString(suggested),
                                                              QStringLiteral("CSV (*.csv)"));
            if (path.isEmpty()) return std::nullopt;
            return path.toStdString();
        };
    }
    if (!platform.openUrl) {
        platform.openUrl = [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); };
    }
    if (!platform.askDateFormat) platform.askDateFormat = MemberImportDateFormatDialog::ask;
    if (!platform.execDialog) platform.execDialog = [](QDialog& dialog) { return dialog.exec(); };
    if (!platform.nowMilliseconds) {
        platform.nowMilliseconds = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
}

QString bold(const QString& text) { return QStringLiteral("<b>%1</b>").arg(text.toHtmlEscaped()); }

}  // namespace

MemberImportDialog::MemberImportDialog(MemberImportDialogInputs inputs, MemberImportDialogPlatform platform,
                                       QWidget* parent)
    : QDialog(parent), _inputs(std::move(inputs)), _platform(std::move(platform)) {
    fillPlatform(_platform);
    _self = std::make_shared<QPointer<MemberImportDialog>>(this);
    setObjectName(QStringLiteral("member-import-dialog"));
    setModal(true);
    MemberImportContext context{_inputs.memberTypes,    _inputs.membershipPlans,     _inputs.libraries,
                                _inputs.memberIdSettings, _inputs.memberEmailSettings, _inputs.country,
                                _inputs.dateFormat};
    _validator = std::make_shared<const MemberImportValidator>(std::move(context), memberImportTexts(currentImportLanguage()),
                                                               _inputs.existingMembers, _inputs.findImportMatches);
    _progressTimer = new QTimer(this);
    _progressTimer->setInterval(1000);
    connect(_progressTimer, &QTimer::timeout, this, [this] {
        if (!_busy || !_importStartedAt || !_progress) return;
        _progress->elapsedMilliseconds = elapsed();
        renderProgress();
    });
    buildFrame();
    retranslate();
    render();
}

MemberImportDialog::~MemberImportDialog() {
    stopProgressTimer();
    // Late worker answers find no dialog; the image folder goes with the last worker holding it.
    *_self = nullptr;
}

std::optional<std::vector<Member>> MemberImportDialog::open(QWidget* parent, const MemberImportDialogInputs& inputs) {
    MemberImportDialog dialog(inputs, {}, parent);
    fitAndPlaceDialog(&dialog, parent, QSize(1120, 900));
    dialog.exec();
    return dialog.answer();
}

long long MemberImportDialog::now() const { return _platform.nowMilliseconds(); }

long long MemberImportDialog::elapsed() const { return _importStartedAt ? std::max(0LL, now() - *_importStartedAt) : 0; }

std::string MemberImportDialog::guideUrl() const {
    std::string base = navigationHelpUrl("guide");
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/member/import";
}

const MemberPreviewRow* MemberImportDialog::previewRow(long long rowNumber) const {
    for (const MemberPreviewRow& row : _previewRows) {
        if (row.rowNumber == rowNumber) return &row;
    }
    return nullptr;
}

bool MemberImportDialog::completedCleanly() const {
    return memberImportCompletedCleanly(preview().counts, _progress, _error);
}

void MemberImportDialog::buildFrame() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(18, 18, 18, 18);
    outer->setSpacing(0);
    outer->addWidget(buildHeader());
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("member-import-body"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(24, 16, 24, 16);
    bodyLayout->setSpacing(16);
    _setupWarning = new QFrame(body);
    _setupWarning->setObjectName(QStringLiteral("member-import-setup-warning"));
    _setupWarning->setStyleSheet(QStringLiteral("QFrame#member-import-setup-warning{%1}")
                                     .arg(memberImportTintStyle(MemberImportColors::amber, 0.10, 0.35, 10)));
    auto* warningLayout = new QHBoxLayout(_setupWarning);
    auto* warningIcon = new QLabel(QStringLiteral("⚠"), _setupWarning);
    warningIcon->setStyleSheet(QStringLiteral("color:#B45309;font-size:18px;border:none;background:transparent;"));
    _setupWarningText = new QLabel(_setupWarning);
    _setupWarningText->setWordWrap(true);
    _setupWarningText->setStyleSheet(QStringLiteral("color:#B45309;border:none;background:transparent;"));
    warningLayout->addWidget(warningIcon);
    warningLayout->addWidget(_setupWarningText, 1);
    bodyLayout->addWidget(_setupWarning);
    bodyLayout->addWidget(buildUploadPanel());
    bodyLayout->addWidget(buildPreviewCard());
    bodyLayout->addStretch();
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    outer->addWidget(buildFooter());

    _keys = new KeyboardShortcutScope(this, {});
    bindKeys();
}

QWidget* MemberImportDialog::buildHeader() {
    auto* header = new QWidget(this);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(24, 8, 12, 12);
    auto* titles = new QVBoxLayout();
    _title = new QLabel(header);
    _title->setObjectName(QStringLiteral("member-import-title"));
    AppTheme::setTextRole(_title, TextRole::TitleLarge);
    _subtitle = new QLabel(header);
    _subtitle->setWordWrap(true);
    AppTheme::setTextRole(_subtitle, TextRole::BodyMedium);
    titles->addWidget(_title);
    titles->addWidget(_subtitle);
    layout->addLayout(titles, 1);
    _guideButton = new QPushButton(header);
    _guideButton->setObjectName(QStringLiteral("member-import-guide"));
    AppTheme::setButtonVariant(_guideButton, ButtonVariant::Text);
    _templateButton = new QPushButton(header);
    _templateButton->setObjectName(QStringLiteral("member-import-template"));
    AppTheme::setButtonVariant(_templateButton, ButtonVariant::Secondary);
    _closeIcon = new QToolButton(header);
    _closeIcon->setObjectName(QStringLiteral("member-import-close-icon"));
    _closeIcon->setText(QStringLiteral("✕"));
    _closeIcon->setAutoRaise(true);
    layout->addWidget(_guideButton);
    layout->addWidget(_templateButton);
    layout->addWidget(_closeIcon);
    connect(_guideButton, &QPushButton::clicked, this, &MemberImportDialog::openGuide);
    connect(_templateButton, &QPushButton::clicked, this, &MemberImportDialog::downloadTemplate);
    connect(_closeIcon, &QToolButton::clicked, this, &MemberImportDialog::requestClose);
    return header;
}

QWidget* MemberImportDialog::buildUploadPanel() {
    auto* panel = new QWidget(this);
    auto* layout = new QHBoxLayout(panel);
    _uploadLayout = layout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    _spreadsheetTile = new MemberImportUploadTile(QStringLiteral("▦"), panel);
    _spreadsheetTile->setObjectName(QStringLiteral("member-import-spreadsheet"));
    _zipTile = new MemberImportUploadTile(QStringLiteral("▣"), panel);
    _zipTile->setObjectName(QStringLiteral("member-import-images-zip"));
    connect(_spreadsheetTile, &QPushButton::clicked, this, &MemberImportDialog::pickSpreadsheet);
    connect(_zipTile, &QPushButton::clicked, this, &MemberImportDialog::pickZip);
    _modeField = new AppSelectField<QString>({.label = qtext(screenTexts().importMode), .labelAbove = true}, {}, QStringLiteral("create"),
                                             [this](std::optional<QString> value) {
                                                 setMode(value && !value->isEmpty() ? value->toStdString() : "create");
                                             },
                                             panel);
    _modeField->setObjectName(QStringLiteral("member-import-mode"));
    _modeField->setFixedWidth(220);
    layout->addWidget(_spreadsheetTile, 1);
    layout->addWidget(_zipTile, 1);
    layout->addWidget(_modeField, 0, Qt::AlignVCenter);
    return panel;
}

QWidget* MemberImportDialog::buildFooter() {
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("member-import-footer"));
    auto* layout = new QHBoxLayout(footer);
    _footerLayout = layout;
    layout->setContentsMargins(24, 12, 24, 4);
    layout->setSpacing(10);
    auto* left = new QVBoxLayout();
    left->setSpacing(8);
    _progressPanel = new QFrame(footer);
    _progressPanel->setObjectName(QStringLiteral("member-import-progress"));
    _progressPanel->setStyleSheet(QStringLiteral("QFrame#member-import-progress{%1}")
                                      .arg(memberImportTintStyle(MemberImportColors::teal, 0.06, 0.24, 10)));
    auto* panel = new QVBoxLayout(_progressPanel);
    panel->setContentsMargins(12, 10, 12, 10);
    panel->setSpacing(6);
    auto* top = new QHBoxLayout();
    _progressTitle = new QLabel(_progressPanel);
    _progressTitle->setStyleSheet(QStringLiteral("font-weight:700;border:none;background:transparent;"));
    _progressCount = new QLabel(_progressPanel);
    _progressCount->setObjectName(QStringLiteral("member-import-progress-count"));
    _progressCount->setStyleSheet(QStringLiteral("font-weight:700;border:none;background:transparent;"));
    _dismissProgress = new QToolButton(_progressPanel);
    _dismissProgress->setObjectName(QStringLiteral("member-import-progress-dismiss"));
    _dismissProgress->setText(QStringLiteral("✕"));
    _dismissProgress->setAutoRaise(true);
    connect(_dismissProgress, &QToolButton::clicked, this, &MemberImportDialog::dismissProgress);
    top->addWidget(_progressTitle, 1);
    top->addWidget(_progressCount);
    top->addWidget(_dismissProgress);
    panel->addLayout(top);
    _progressBar = new QProgressBar(_progressPanel);
    _progressBar->setTextVisible(false);
    _progressBar->setFixedHeight(8);
    panel->addWidget(_progressBar);
    _progressStatus = new QLabel(_progressPanel);
    _progressStatus->setObjectName(QStringLiteral("member-import-progress-status"));
    _progressStatus->setWordWrap(true);
    _progressStatus->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
    panel->addWidget(_progressStatus);
    _elapsed = new QLabel(_progressPanel);
    _elapsed->setObjectName(QStringLiteral("member-import-elapsed"));
    _elapsed->setStyleSheet(QStringLiteral("color:#64748B;font-size:11px;border:none;background:transparent;"));
    panel->addWidget(_elapsed);
    _saveReportButton = new QPushButton(_progressPanel);
    _saveReportButton->setObjectName(QStringLiteral("member-import-save-report"));
    AppTheme::setButtonVariant(_saveReportButton, ButtonVariant::Secondary);
    connect(_saveReportButton, &QPushButton::clicked, this, &MemberImportDialog::saveImportReport);
    panel->addWidget(_saveReportButton, 0, Qt::AlignLeft);
    left->addWidget(_progressPanel);
    _bannerHolder = new QVBoxLayout();
    _bannerHolder->setContentsMargins(0, 0, 0, 0);
    left->addLayout(_bannerHolder);
    layout->addLayout(left, 1);
    _left = new QPushButton(footer);
    _left->setObjectName(QStringLiteral("member-import-left-button"));
    AppTheme::setButtonVariant(_left, ButtonVariant::Text);
    _primary = new QPushButton(footer);
    _primary->setObjectName(QStringLiteral("member-import-primary"));
    _primary->setMinimumSize(120, 44);
    connect(_left, &QPushButton::clicked, this, [this] {
        if (isImporting()) {
            confirmCancelImport();
        } else {
            requestClose();
        }
    });
    connect(_primary, &QPushButton::clicked, this, [this] {
        if (_busy) return;
        if (completedCleanly()) {
            requestClose();
        } else {
            importValidRows();
        }
    });
    auto* buttons = new QHBoxLayout();
    _footerButtons = buttons;
    buttons->setSpacing(10);
    buttons->addWidget(_left, 0, Qt::AlignBottom);
    buttons->addWidget(_primary, 0, Qt::AlignBottom);
    layout->addLayout(buttons);
    return footer;
}

void MemberImportDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        render();
    }
    QDialog::changeEvent(event);
}

void MemberImportDialog::retranslate() {
    const MemberImportScreenTexts& t = screenTexts();
    setWindowTitle(qtext(t.title));
    _title->setText(qtext(t.title));
    _subtitle->setText(qtext(t.subtitle));
    _guideButton->setText(qtext(t.importGuide));
    _templateButton->setText(qtext(t.downloadTemplate));
    _closeIcon->setToolTip(qtext(t.close));
    _setupWarningText->setText(LocalizationScope::text(memberImportTexts(currentImportLanguage()).notReady));
    _spreadsheetTile->setTitle(qtext(t.spreadsheetTile));
    _zipTile->setTitle(qtext(t.zipTile));
    _modeField->setItems({{QStringLiteral("create"), qtext(t.modeCreate)},
                          {QStringLiteral("update"), qtext(t.modeUpdate)},
                          {QStringLiteral("upsert"), qtext(t.modeUpsert)}});
    _progressTitle->setText(qtext(t.importProgress));
    _dismissProgress->setToolTip(qtext(t.close));
    retranslatePreview();
}

void MemberImportDialog::render() {
    renderHeaderAndUpload();
    renderPreview();
    renderFooter();
    bindKeys();
}

void MemberImportDialog::bindKeys() {
    // Ctrl+F goes to the preview search; Esc closes only while no work runs.
    _keys->setActions({.onSearch = [this] { _search->setFocus(Qt::ShortcutFocusReason); },
                       .onClose = _busy ? std::function<void()>() : std::function<void()>([this] { requestClose(); })});
}

void MemberImportDialog::renderHeaderAndUpload() {
    _setupWarning->setVisible(!ready());
    _guideButton->setEnabled(!_busy);
    _templateButton->setEnabled(!_busy && ready());
    _closeIcon->setEnabled(!_busy);
    _spreadsheetTile->setEnabled(!_busy && ready());
    _zipTile->setEnabled(!_busy && ready());
    _spreadsheetTile->setValue(QString::fromStdString(_fileName.value_or("")));
    _zipTile->setValue(QString::fromStdString(_zipName.value_or("")));
    _modeField->setValue(QString::fromStdString(_mode));
    _modeField->setEnabled(!_busy);
}

void MemberImportDialog::renderFooter() {
    const MemberImportScreenTexts& t = screenTexts();
    const MemberImportPreviewCounts& counts = preview().counts;
    renderProgress();
    // The banner: the error, else the notice; it asks to close after 14 seconds.
    const std::optional<std::string>& text = _error ? _error : _notice;
    const QString bannerText = text && !text->empty() ? QString::fromStdString(*text) : QString();
    const AppNotificationType type = _error ? AppNotificationType::error : AppNotificationType::success;
    if (bannerText.isEmpty()) {
        if (_banner) {
            _banner->deleteLater();
            _banner = nullptr;
        }
    } else if (!_banner) {
        _banner = new AppNotificationMessage({.message = bannerText, .type = type, .onClose = [this] { clearBanner(); }},
                                             this);
        _banner->setObjectName(QStringLiteral("member-import-banner"));
        _bannerHolder->addWidget(_banner);
    } else if (_banner->options().message != bannerText || _banner->options().type != type) {
        _banner->setOptions({.message = bannerText, .type = type, .onClose = [this] { clearBanner(); }});
    }

    if (isImporting()) {
        _left->setText(qtext(t.cancelImport));
    } else {
        _left->setText(qtext(counts.imported > 0 || !_importedMembers.empty() ? t.closeDialog : t.cancel));
    }
    _left->setEnabled(!isSavingImages());

    delete _primary->findChild<ButtonIconSpinner*>();
    const bool narrow = width() > 0 && width() < 360;
    if (_busy) {
        _primary->setText(qtext(t.working));
        _primary->setEnabled(false);
        new ButtonIconSpinner(_primary, Qt::white);
    } else if (completedCleanly()) {
        _primary->setText(qtext(t.complete));
        _primary->setEnabled(true);
    } else {
        _primary->setText(qtext(narrow ? t.importShort : t.importValidRows));
        _primary->setEnabled(counts.ready > 0);
    }
}

void MemberImportDialog::renderProgress() {
    const bool shown = _progress && !_progressDismissed;
    _progressPanel->setVisible(shown);
    if (!_progress) return;
    const MemberImportScreenTexts& t = screenTexts();
    const MemberImportRunProgress& p = *_progress;
    const bool imagePhase = p.phase == "saving_images";
    const bool running = p.total < 1 || p.processed < p.total;
    if (imagePhase) {
        _progressCount->setText(QStringLiteral("%1/%2").arg(p.imageProcessed).arg(p.imageTotal));
    } else if (running) {
        _progressCount->setText(QString::fromStdString(fillMemberImportText(
            t.overallPercent, {{"percent", std::to_string(static_cast<int>(std::lround(p.overallRatio() * 100)))}})));
    } else {
        _progressCount->setText(QStringLiteral("%1/%1").arg(p.total));
    }
    const bool finished = !_busy && p.processed >= p.total;
    _dismissProgress->setVisible(finished);
    if (imagePhase && p.imageTotal == 0) {
        _progressBar->setRange(0, 0);
    } else {
        _progressBar->setRange(0, 1000);
        const double ratio = imagePhase ? std::min(1.0, static_cast<double>(p.imageProcessed) / p.imageTotal)
                                        : p.overallRatio();
        _progressBar->setValue(static_cast<int>(std::lround(ratio * 1000)));
    }
    std::string status;
    if (completedCleanly()) {
        status = std::string(t.completedSuccessfully);
    } else if (imagePhase) {
        status = std::string(t.savingImages);
    } else if (p.processed >= p.uploadedRows || (p.total > 0 && p.processed >= p.total)) {
        status = fillMemberImportText(t.countsRemaining, {{"success", std::to_string(p.success)},
                                                          {"failed", std::to_string(p.failed)},
                                                          {"remaining", std::to_string(p.remaining())}});
    } else {
        status = fillMemberImportText(t.countsWaiting, {{"uploaded", std::to_string(p.uploadedRows)},
                                                        {"success", std::to_string(p.success)},
                                                        {"failed", std::to_string(p.failed)},
                                                        {"remaining", std::to_string(p.remaining())}});
    }
    _progressStatus->setText(QString::fromStdString(status));
    _elapsed->setVisible(running);
    if (running) {
        std::string line = "Elapsed " + formatMemberImportElapsed(p.elapsedMilliseconds);
        if (p.processed >= 1 && p.elapsedMilliseconds >= 1) {
            char rate[32];
            std::snprintf(rate, sizeof rate, "%.1f", p.processed / (p.elapsedMilliseconds / 1000.0));
            line += std::string(" - ") + rate + " rows/sec";
        }
        _elapsed->setText(QString::fromStdString(line));
    }
    _saveReportButton->setVisible(finished);
    _saveReportButton->setEnabled(!_isSavingReport);
    _saveReportButton->setText(qtext(_isSavingReport ? t.saving : t.saveReport));
}

void MemberImportDialog::clearBanner() {
    _error.reset();
    _notice.reset();
    renderFooter();
}

void MemberImportDialog::dismissProgress() {
    _progressDismissed = true;
    renderFooter();
}

void MemberImportDialog::setMode(const std::string& mode) {
    // The rows keep the checks of the mode they were validated under until the next validation.
    if (_busy) {
        _modeField->setValue(QString::fromStdString(_mode));
        return;
    }
    _mode = mode.empty() ? "create" : mode;
    render();
}

void MemberImportDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Narrow windows stack the upload boxes, and put the footer's buttons under its panel with the
    // primary button taking the free width.
    const int inner = width() - 36 - 48;
    const auto uploadDirection = inner >= 780 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (_uploadLayout->direction() != uploadDirection) {
        _uploadLayout->setDirection(uploadDirection);
        _uploadLayout->invalidate();
        // The stacked boxes keep their full height: two tiles and the mode field.
        if (QWidget* panel = _uploadLayout->parentWidget()) {
            panel->setMinimumHeight(uploadDirection == QBoxLayout::TopToBottom
                                        ? 2 * 86 + _modeField->sizeHint().height() + 2 * _uploadLayout->spacing()
                                        : 0);
        }
    }
    _modeField->setFixedWidth(inner >= 780 ? 220 : std::max(220, inner));
    const bool wideFooter = width() - 36 >= 760;
    _footerLayout->setDirection(wideFooter ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _footerButtons->setStretchFactor(_primary, wideFooter ? 0 : 1);
    _primary->setMinimumWidth(width() - 36 < 360 ? 0 : 120);
}

void MemberImportDialog::keyPressEvent(QKeyEvent* event) {
    // Esc belongs to the shortcut scope, which maps it only while no work runs; the dialog's own
    // Esc handling would otherwise ask to cancel a running import.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MemberImportDialog::requestClose() {
    if (isImporting()) {
        confirmCancelImport();
        return;
    }
    if (!_busy) close();
}

void MemberImportDialog::close() {
    // Every member imported while the dialog was open goes back to the page, which then reloads.
    if (!_importedMembers.empty()) _answer = _importedMembers;
    accept();
}

void MemberImportDialog::reject() {
    // Esc and the window's close request: allowed only while no work runs; during a run they ask
    // whether to cancel it.
    if (_busy) {
        requestClose();
        return;
    }
    close();
}

}  // namespace shelvora

#include "moc_member_import_dialog.cpp"
