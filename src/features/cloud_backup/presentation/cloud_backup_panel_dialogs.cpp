// The panel's dialog flows: the recovery key (create, enter, view), the stored key behind the
// administrator's password, and the restore of a backup in the drive up to the restart screen.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/utils/date_formatter.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/copy_icon_button.h"
#include "core/widgets/required_field_label.h"
#include "core/widgets/screen_stack.h"
#include "features/cloud_backup/crypto/cloud_backup_recovery_key.h"
#include "features/cloud_backup/data/cloud_backup_failure.h"
#include "features/cloud_backup/data/cloud_backup_service.h"
#include "features/cloud_backup/data/local_restore_flow.h"
#include "features/cloud_backup/presentation/cloud_backup_dialog.h"
#include "features/cloud_backup/presentation/cloud_backup_panel.h"
#include "features/settings/presentation/local_restore_dialogs.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

constexpr const char* kCloudDialogsSource = "CloudBackupPanel";
constexpr const char* kCloudRestartRoute = "/cloud-restore-restart";
// A copied recovery key leaves the clipboard after this long, unless something else was copied.
constexpr int kCloudKeyClipboardMs = 60000;

std::optional<CloudBackupRecoveryKey> cloudDialogParsedKey(const QString& text) {
    try {
        return CloudBackupRecoveryKey::parse(text.toStdString());
    } catch (...) {
        return std::nullopt;
    }
}

// A recovery key field: left to right whatever the language, no suggestions, 2 to 4 lines.
QPlainTextEdit* cloudDialogKeyField(const char* id, QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field_limits::limitField(field, "Recovery key", field_bounds::TextKind::Notes);
    field->setObjectName(QString::fromLatin1(id));
    field->setLayoutDirection(Qt::LeftToRight);
    field->setTabChangesFocus(true);
    field->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    field->setWordWrapMode(QTextOption::WrapAnywhere);
    const int line = field->fontMetrics().lineSpacing();
    field->setMinimumHeight(line * 2 + 16);
    field->setMaximumHeight(line * 4 + 16);
    return field;
}

QWidget* cloudDialogLabelled(const QString& label, QWidget* field, QWidget* trailing = nullptr) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new RequiredFieldLabel(label, true, box));
    auto* row = new QHBoxLayout;
    field->setParent(box);
    row->addWidget(field, 1);
    if (trailing) {
        trailing->setParent(box);
        row->addWidget(trailing, 0, Qt::AlignTop);
    }
    layout->addLayout(row);
    return box;
}

QLabel* cloudDialogLine(const QString& text, const char* id = nullptr) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    if (id) label->setObjectName(QString::fromLatin1(id));
    return label;
}

// Copies the key and takes it off the clipboard again after a minute if it is still there.
CopyIconButton* cloudDialogCopyButton(const QString& keyText, const QString& copy, const QString& copied) {
    auto* button = new CopyIconButton(keyText, {.tooltip = copy, .copiedTooltip = copied});
    button->setObjectName(QStringLiteral("cloud-backup-key-copy"));
    QObject::connect(button, &QToolButton::clicked, qApp, [keyText] {
        QTimer::singleShot(kCloudKeyClipboardMs, qApp, [keyText] {
            QClipboard* clipboard = QGuiApplication::clipboard();
            if (clipboard && clipboard->text() == keyText) clipboard->clear();
        });
    });
    return button;
}

}  // namespace

void CloudBackupPanel::recovery(bool useExisting) {
    if (!allowed()) return;
    SupportLogger::action(kCloudDialogsSource, useExisting ? "openImportKey" : "openCreateKey");
    auto* keyField = cloudDialogKeyField("cloud-backup-key-field", nullptr);
    auto* confirmField = cloudDialogKeyField("cloud-backup-key-confirm", nullptr);
    auto* saved = new QCheckBox(t("confirmSaved"));
    saved->setObjectName(QStringLiteral("cloud-backup-key-saved"));
    CopyIconButton* copyButton = nullptr;
    if (!useExisting) {
        const QString text = QString::fromStdString(CloudBackupRecoveryKey::generate().exportText());
        keyField->setPlainText(text);
        keyField->setReadOnly(true);
        copyButton = cloudDialogCopyButton(text, t("copy"), t("copied"));
    }
    const auto matches = [keyField, confirmField, saved] {
        if (!saved->isChecked()) return false;
        const auto key = cloudDialogParsedKey(keyField->toPlainText());
        const auto confirmation = cloudDialogParsedKey(confirmField->toPlainText());
        return key && confirmation && key->exportText() == confirmation->exportText();
    };
    LocalCloudBackupService* service = &_service;
    auto* dialog = new CloudBackupDialog(
        _service,
        {.title = t(useExisting ? "importKey" : "createKey"),
         .actionLabel = t("confirmSaved"),
         .action =
             [service, keyField, confirmField] {
                 const auto key = CloudBackupRecoveryKey::parse(keyField->toPlainText().toStdString());
                 const std::string confirmation = confirmField->toPlainText().toStdString();
                 return std::function<void()>([service, key, confirmation] { service->saveRecoveryKey(key, confirmation); });
             },
         .enabled = matches},
        this);
    dialog->setObjectName(QStringLiteral("cloud-backup-key-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->content()->addWidget(cloudDialogLine(t("keyWarning")));
    dialog->content()->addWidget(cloudDialogLabelled(t("recovery"), keyField, copyButton));
    dialog->content()->addWidget(cloudDialogLabelled(t("keyConfirm"), confirmField));
    dialog->content()->addWidget(saved);
    for (QPlainTextEdit* field : {keyField, confirmField}) {
        connect(field, &QPlainTextEdit::textChanged, dialog, &CloudBackupDialog::refresh);
    }
    connect(saved, &QCheckBox::toggled, dialog, &CloudBackupDialog::refresh);
    dialog->refresh();
    QPointer<CloudBackupPanel> self(this);
    connect(dialog, &QDialog::finished, this, [self](int result) {
        if (!self) return;
        if (result == QDialog::Accepted) self->notify(self->t("keyReady"));
        self->refresh();
    });
    dialog->open();
}

void CloudBackupPanel::readStoredKey(std::function<void(const QString& keyText)> onKey) {
    if (busy() && !_working) return;
    auto* password = new QLineEdit;
    field_limits::limitField(password, "Password", field_bounds::TextKind::Name);
    password->setObjectName(QStringLiteral("cloud-backup-password"));
    password->setEchoMode(QLineEdit::Password);
    auto keyText = std::make_shared<std::string>();
    LocalCloudBackupService* service = &_service;
    auto* dialog = new CloudBackupDialog(
        _service,
        {.title = t("recovery"),
         .actionLabel = t("acknowledge"),
         .action =
             [service, password, keyText] {
                 const std::string typed = password->text().toStdString();
                 return std::function<void()>([service, typed, keyText] {
                     *keyText = service->recoveryKeyForDisplay(typed).exportText();
                 });
             },
         .enabled = [password] { return !password->text().isEmpty(); }},
        this);
    dialog->setObjectName(QStringLiteral("cloud-backup-password-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->content()->addWidget(cloudDialogLine(t("passwordPrompt")));
    dialog->content()->addWidget(cloudDialogLabelled(t("password"), password));
    connect(password, &QLineEdit::textChanged, dialog, &CloudBackupDialog::refresh);
    connect(password, &QLineEdit::returnPressed, dialog, &CloudBackupDialog::save);
    dialog->refresh();
    QPointer<CloudBackupPanel> self(this);
    connect(dialog, &QDialog::finished, this, [self, keyText, onKey](int result) {
        if (!self || result != QDialog::Accepted || keyText->empty()) return;
        onKey(QString::fromStdString(*keyText));
        std::fill(keyText->begin(), keyText->end(), '\0');
    });
    dialog->open();
}

void CloudBackupPanel::viewKey() {
    if (!allowed()) return;
    SupportLogger::action(kCloudDialogsSource, "viewKey");
    QPointer<CloudBackupPanel> self(this);
    readStoredKey([self](const QString& keyText) {
        if (!self) return;
        auto* dialog = new CloudBackupDialog(
            self->_service,
            {.title = self->t("recovery"), .actionLabel = self->t("done"), .action = [] { return std::function<void()>(); }},
            self.data());
        dialog->setObjectName(QStringLiteral("cloud-backup-view-key-dialog"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->content()->addWidget(cloudDialogLine(self->t("keyWarning")));
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* key = new QLabel(keyText, row);
        key->setObjectName(QStringLiteral("cloud-backup-key-text"));
        key->setLayoutDirection(Qt::LeftToRight);
        key->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        key->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        key->setWordWrap(true);
        key->setStyleSheet(QStringLiteral("font-family: monospace; font-size: 15px;"));
        auto* copy = cloudDialogCopyButton(keyText, self->t("copy"), self->t("copied"));
        copy->setParent(row);
        rowLayout->addWidget(key, 1);
        rowLayout->addWidget(copy, 0, Qt::AlignTop);
        dialog->content()->addWidget(row);
        dialog->open();
    });
}

void CloudBackupPanel::restore(const CloudBackupObject& object) {
    if (!allowed() || dirty()) return;
    SupportLogger::action(kCloudDialogsSource, "openCloudRestore");
    auto* keyField = cloudDialogKeyField("cloud-backup-restore-key", nullptr);
    auto preview = std::make_shared<std::optional<PortableRestorePreview>>();
    LocalCloudBackupService* service = &_service;
    auto* check = new CloudBackupDialog(
        _service,
        {.title = t("restore"),
         .actionLabel = t("inspect"),
         .action =
             [service, keyField, object, preview] {
                 const auto key = CloudBackupRecoveryKey::parse(keyField->toPlainText().toStdString());
                 return std::function<void()>([service, key, object, preview] {
                     // A copy checked in an earlier attempt goes before the next one is made.
                     if (*preview) {
                         service->discardRestore(**preview);
                         preview->reset();
                     }
                     *preview = service->prepareRestore(object, key);
                 });
             },
         .enabled = [keyField] { return cloudDialogParsedKey(keyField->toPlainText()).has_value(); }},
        this);
    check->setObjectName(QStringLiteral("cloud-backup-restore-check"));
    check->setAttribute(Qt::WA_DeleteOnClose);
    check->content()->addWidget(cloudDialogLine(t("restoreKey")));
    check->content()->addWidget(cloudDialogLabelled(t("recovery"), keyField));
    connect(keyField, &QPlainTextEdit::textChanged, check, &CloudBackupDialog::refresh);
    if (_service.hasRecoveryKey()) {
        auto* useDevice = new QPushButton(t("useDeviceKey"));
        useDevice->setObjectName(QStringLiteral("cloud-backup-use-device-key"));
        useDevice->setAutoDefault(false);
        AppTheme::setButtonVariant(useDevice, ButtonVariant::Text);
        QPointer<QPlainTextEdit> field(keyField);
        QPointer<CloudBackupPanel> owner(this);
        connect(useDevice, &QPushButton::clicked, check, [owner, field] {
            if (!owner) return;
            owner->readStoredKey([field](const QString& keyText) {
                if (field) field->setPlainText(keyText);
            });
        });
        check->content()->addWidget(useDevice, 0, Qt::AlignLeading);
    }
    check->refresh();

    QPointer<CloudBackupPanel> self(this);
    // Whatever ends the flow short of a staged restore drops the checked copy.
    const auto discard = [service, preview] {
        if (!*preview || service->restartRequired()) return;
        const PortableRestorePreview staged = **preview;
        preview->reset();
        runInBackground(qApp, [service, staged] { service->discardRestore(staged); }, [] {},
                        [](std::exception_ptr failure) {
                            SupportLogger::error(kCloudDialogsSource, "discardRestore",
                                                 "CloudBackupFailure(" + cloudBackupFailureCode(failure) + ")");
                        });
    };
    connect(check, &QDialog::finished, this, [self, preview, discard, service](int result) {
        if (result != QDialog::Accepted || !*preview || !self) {
            discard();
            return;
        }
        const RestorePreviewSummary summary = RestorePreviewSummary::of(**preview);
        const int code = self->_options.confirmationCode
                             ? self->_options.confirmationCode()
                             : static_cast<int>(QRandomGenerator::system()->bounded(900000)) + 100000;
        const QString codeText = QString::number(code);
        auto* confirmation = new QLineEdit;
        field_limits::limitField(confirmation, "Confirmation", field_bounds::TextKind::Name);
        confirmation->setObjectName(QStringLiteral("cloud-backup-restore-confirmation"));
        confirmation->setLayoutDirection(Qt::LeftToRight);
        confirmation->setInputMethodHints(Qt::ImhDigitsOnly);
        const PortableRestorePreview staged = **preview;
        auto* review = new CloudBackupDialog(
            self->_service,
            {.title = self->t("restorePreview"),
             .actionLabel = self->t("restoreRestart"),
             .action = [service, staged] { return std::function<void()>([service, staged] { service->scheduleRestore(staged); }); },
             .enabled = [confirmation, codeText] { return confirmation->text().trimmed() == codeText; },
             .destructive = true},
            self.data());
        review->setObjectName(QStringLiteral("cloud-backup-restore-review"));
        review->setAttribute(Qt::WA_DeleteOnClose);
        auto* content = review->content();
        content->addWidget(cloudDialogLine(self->t("restoreWarning")));
        content->addWidget(cloudDialogLine(self->t("organization") + QStringLiteral(": ") +
                                               QString::fromStdString(summary.organizationName),
                                           "cloud-backup-restore-organization"));
        content->addWidget(cloudDialogLine(self->t("libraries") + QStringLiteral(": ") +
                                               QString::number(summary.libraryIds.size()),
                                           "cloud-backup-restore-libraries"));
        for (const std::string& name : summary.libraryNames) content->addWidget(cloudDialogLine(QString::fromStdString(name)));
        if (const auto created = DateFormatter::readIsoTimestamp(summary.createdAt); created && !summary.createdAt.empty()) {
            content->addWidget(cloudDialogLine(self->t("date") + QStringLiteral(": ") + self->dateText(created->instant),
                                               "cloud-backup-restore-date"));
        }
        content->addWidget(cloudDialogLine(self->t("backupType") + QStringLiteral(": ") +
                                               self->t(summary.fullBackup ? "full" : "databaseOnly"),
                                           "cloud-backup-restore-type"));
        auto* codeLabel = new QLabel(codeText);
        codeLabel->setObjectName(QStringLiteral("cloud-backup-restore-code"));
        codeLabel->setLayoutDirection(Qt::LeftToRight);
        codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        codeLabel->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 700; letter-spacing: 4px;"));
        content->addWidget(codeLabel, 0, Qt::AlignLeading);
        content->addWidget(cloudDialogLabelled(self->t("confirmation"), confirmation));
        QObject::connect(confirmation, &QLineEdit::textChanged, review, &CloudBackupDialog::refresh);
        review->refresh();
        QObject::connect(review, &QDialog::finished, self.data(), [self, discard](int answer) {
            if (answer == QDialog::Accepted && self) {
                SupportLogger::log("CloudBackup: restore staged from the cloud backup panel; restart required");
                self->showRestartScreen();
                return;
            }
            discard();
        });
        review->open();
    });
    check->open();
}

void CloudBackupPanel::showRestartScreen() {
    LocalCloudBackupService* service = &_service;
    auto restart = [service] { service->restartAfterRestore(); };
    if (_options.showRestartScreen) {
        _options.showRestartScreen(new RestoreRestartScreen(restart));
        return;
    }
    if (ScreenStack* stack = ScreenStack::of(this)) {
        // The only screen left: nothing of the application stays reachable behind it.
        stack->setRoute(QString::fromLatin1(kCloudRestartRoute), [restart] { return new RestoreRestartScreen(restart); });
        stack->showRoute(QString::fromLatin1(kCloudRestartRoute));
        return;
    }
    auto* screen = new RestoreRestartScreen(restart);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->resize(window()->size());
    screen->show();
    window()->hide();
}

}  // namespace shelvora
