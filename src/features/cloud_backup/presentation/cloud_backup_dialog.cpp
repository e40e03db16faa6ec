#include "features/cloud_backup/presentation/cloud_backup_dialog.h"

#include <QCloseEvent>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "features/cloud_backup/presentation/cloud_backup_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/dialog_fit.h"
#include "core/widgets/localization_scope.h"
#include "features/cloud_backup/data/cloud_backup_failure.h"
#include "features/cloud_backup/data/cloud_backup_service.h"
#include "features/cloud_backup/domain/cloud_backup_failure_text.h"
#include "features/cloud_backup/presentation/cloud_backup_progress_block.h"

namespace shelvora {
namespace {

QString cloudDialogText(std::string_view key) {
    return LocalizationScope::text(cloudBackupCopy(LocalizationScope::current()).text(key));
}

}  // namespace

CloudBackupDialog::CloudBackupDialog(LocalCloudBackupService& service, Spec spec, QWidget* parent)
    : QDialog(parent), _service(service), _spec(std::move(spec)) {
    setObjectName(QStringLiteral("cloud-backup-dialog"));
    setModal(true);
    setWindowTitle(_spec.title);
    setMaximumWidth(680);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 16, 24, 20);
    root->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(_spec.title, this);
    title->setObjectName(QStringLiteral("cloud-backup-dialog-title"));
    title->setWordWrap(true);
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    _close = new QPushButton(QStringLiteral("✕"), this);
    _close->setObjectName(QStringLiteral("cloud-backup-dialog-close"));
    _close->setToolTip(cloudDialogText("close"));
    _close->setAccessibleName(cloudDialogText("close"));
    _close->setAutoDefault(false);
    AppTheme::setButtonVariant(_close, ButtonVariant::Text);
    connect(_close, &QPushButton::clicked, this, &CloudBackupDialog::reject);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(_close, 0, Qt::AlignTop);
    root->addLayout(titleRow);

    // The middle scrolls when the window is low.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body = new QWidget(scroll);
    auto* bodyLayout = new QVBoxLayout(_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(12);
    _content = new QVBoxLayout;
    _content->setSpacing(12);
    bodyLayout->addLayout(_content);
    _error = new QLabel(_body);
    _error->setObjectName(QStringLiteral("cloud-backup-dialog-error"));
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(AppColors::error).name()));
    _error->hide();
    bodyLayout->addWidget(_error);
    _progress = new CloudBackupProgressBlock(_service, _body);
    _progress->hide();
    bodyLayout->addWidget(_progress);
    bodyLayout->addStretch();
    scroll->setWidget(_body);
    root->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    _cancel = new QPushButton(cloudDialogText("cancel"), this);
    _cancel->setObjectName(QStringLiteral("cloud-backup-dialog-cancel"));
    _cancel->setAutoDefault(false);
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Secondary);
    connect(_cancel, &QPushButton::clicked, this, &CloudBackupDialog::reject);
    _primary = new QPushButton(_spec.actionLabel, this);
    _primary->setObjectName(QStringLiteral("cloud-backup-dialog-action"));
    _primary->setAutoDefault(false);
    AppTheme::setButtonVariant(_primary, _spec.destructive ? ButtonVariant::Error : ButtonVariant::Primary);
    connect(_primary, &QPushButton::clicked, this, &CloudBackupDialog::save);
    buttons->addWidget(_cancel);
    buttons->addWidget(_primary);
    root->addLayout(buttons);

    // A destructive dialog is confirmed with its button alone.
    if (!_spec.destructive) {
        auto* shortcut = new QShortcut(QKeySequence::Save, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &CloudBackupDialog::save);
    }
    _listener = listenToCloudBackup(_service, this, [this] {
        if (_working) _progress->refresh();
        refresh();
    });
    refresh();
}

CloudBackupDialog::~CloudBackupDialog() { _service.removeChangeListener(_listener); }

void CloudBackupDialog::showEvent(QShowEvent* event) {
    // 520 to 680 wide and as tall as the content, within the window's screen, sized before the
    // base class places it so it never grows past the screen's edge; the body scrolls beyond.
    fitAndPlaceDialog(this, parentWidget(), QSize(std::min(680, std::max(width(), 520)), sizeHint().height()));
    QDialog::showEvent(event);
}

QString CloudBackupDialog::errorText() const { return _error->isVisible() ? _error->text() : QString(); }

void CloudBackupDialog::refresh() {
    const bool enabled = !_spec.enabled || _spec.enabled();
    // While another action holds the service (the history still loading, a scheduled backup) the
    // action would only be refused as busy; it waits until the service is free.
    const bool serviceFree = _working || !_service.isBusy();
    _primary->setEnabled(!_working && enabled && serviceFree);
    _primary->setText(_working ? cloudDialogText("working") : _spec.actionLabel);
    _cancel->setEnabled(!_working);
    _close->setEnabled(!_working);
}

void CloudBackupDialog::setWorking(bool working) {
    _working = working;
    // The content takes no pointer input and no focus while the action runs.
    for (int i = 0; i < _content->count(); ++i) {
        if (QWidget* widget = _content->itemAt(i)->widget()) widget->setEnabled(!working);
    }
    _progress->setVisible(working);
    if (working) _progress->refresh();
    refresh();
}

void CloudBackupDialog::save() {
    if (_working || (_spec.enabled && !_spec.enabled())) return;
    if (_service.isBusy()) {
        refresh();  // the button shows it waits; it comes back when the service is free
        return;
    }
    std::function<void()> work;
    try {
        work = _spec.action ? _spec.action() : std::function<void()>();
    } catch (...) {
        _error->setText(LocalizationScope::text(cloudBackupCopy(LocalizationScope::current())
                                                    .text(cloudBackupTextKeyForCode(cloudBackupFailureCode(std::current_exception())))));
        _error->show();
        return;
    }
    _error->clear();
    _error->hide();
    setWorking(true);
    QPointer<CloudBackupDialog> self(this);
    runInBackground(
        this,
        [work] {
            if (work) work();
        },
        [self] {
            if (!self) return;
            self->_working = false;
            self->accept();
        },
        [self](std::exception_ptr failure) {
            const std::string code = cloudBackupFailureCode(failure);
            SupportLogger::error("CloudBackupPanel", "dialogAction", "CloudBackupFailure(" + code + ")");
            if (!self) return;
            self->setWorking(false);
            self->_error->setText(
                LocalizationScope::text(cloudBackupCopy(LocalizationScope::current()).text(cloudBackupTextKeyForCode(code))));
            self->_error->show();
        });
}

void CloudBackupDialog::reject() {
    if (_working) return;
    QDialog::reject();
}

void CloudBackupDialog::closeEvent(QCloseEvent* event) {
    if (_working) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace shelvora

#include "moc_cloud_backup_dialog.cpp"
