#include "features/settings/presentation/local_restore_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/backup_snapshot.h"
#include "core/localization/restore_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/restart_card.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/status_icons.h"
#include "features/cloud_backup/crypto/cloud_backup_crypto_exception.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using LocalizationScope::text;
constexpr const char* kRestoreLogSource = "PortableBackup";
constexpr const char* kRestartRoute = "/restore-restart";

const RestoreTexts& activeRestoreTexts() { return restoreTexts(LocalizationScope::current().language()); }

// The dialogs' title row: the title and a close button.
QHBoxLayout* restoreDialogHead(QDialog* dialog, const QString& title, const RestoreTexts& t) {
    auto* head = new QHBoxLayout;
    auto* label = new QLabel(title, dialog);
    label->setWordWrap(true);
    AppTheme::setTextRole(label, TextRole::TitleLarge);
    head->addWidget(label, 1);
    auto* x = new QToolButton(dialog);
    x->setObjectName(QStringLiteral("closeButton"));
    x->setText(QStringLiteral("✕"));
    x->setToolTip(text(t.close));
    x->setAutoRaise(true);
    QObject::connect(x, &QToolButton::clicked, dialog, &QDialog::reject);
    head->addWidget(x, 0, Qt::AlignTop);
    return head;
}

QLabel* restoreErrorLine(QWidget* parent) {
    auto* error = new QLabel(parent);
    error->setObjectName(QStringLiteral("restoreError"));
    error->setWordWrap(true);
    error->setTextFormat(Qt::PlainText);
    error->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::error).name()));
    error->hide();
    return error;
}

// A running step: its text over an indeterminate bar, and an optional stop button.
QWidget* restoreProgressBlock(const QString& step, QPushButton* stop, QWidget* parent) {
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("restoreProgress"));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(6);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(step, block);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    row->addWidget(label, 1);
    if (stop) row->addWidget(stop);
    auto* bar = new QProgressBar(block);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    layout->addLayout(row);
    layout->addWidget(bar);
    block->hide();
    return block;
}

QString restoreLineText(const QString& label, const QString& value) { return label + QStringLiteral(": ") + value; }

std::string restoreFailureCode(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const PortableBackupException& error) {
        return error.code();
    } catch (const CloudBackupKeyFormatError&) {
        return "invalid_recovery_key";
    } catch (const std::exception& error) {
        return std::string("portable_restore_failed (") + typeid(error).name() + ")";
    } catch (...) {
        return "unknown";
    }
}

}  // namespace

QString restoreFailureText(const std::exception_ptr& failure, const RestoreTexts& t) {
    try {
        std::rethrow_exception(failure);
    } catch (const CloudBackupKeyFormatError&) {
        return text(t.invalidKey);
    } catch (const PortableBackupException& error) {
        const std::string& code = error.code();
        if (code == "portable_recovery_key_required") return text(t.keyRequired);
        if (code == "portable_recovery_key_invalid") return text(t.keyWrong);
        if (code == "portable_cancelled") return text(t.cancelled);
        if (code == "portable_busy") return text(t.busy);
        if (code == "portable_restore_already_pending") return text(t.alreadyPending);
        if (code == "portable_schema_newer") return text(t.newerBackup);
        if (code == "portable_schema_foreign") return text(t.foreignSchema);
        if (code == "portable_archive_not_ours") return text(t.notOurs);
        return text(t.invalidBackup);
    } catch (const std::filesystem::filesystem_error&) {
        return text(t.fileAccess);
    } catch (const nlohmann::json::exception&) {
        return text(t.invalidBackup);
    } catch (const std::runtime_error& error) {
        // The zip reader's own refusals ("zip: Not a zip archive", ...).
        if (std::string_view(error.what()).starts_with("zip: ")) return text(t.invalidBackup);
        return text(t.failed);
    } catch (...) {
        return text(t.failed);
    }
}

// --- Check ---------------------------------------------------------------------------------------

RestoreCheckDialog::RestoreCheckDialog(std::shared_ptr<LocalRestoreBackend> backend, QString archive,
                                       std::function<std::optional<QString>(QWidget*)> chooseAnother, QWidget* parent)
    : QDialog(parent), _backend(std::move(backend)), _archive(std::move(archive)), _chooseAnother(std::move(chooseAnother)) {
    const auto& t = activeRestoreTexts();
    setObjectName(QStringLiteral("restore-check-dialog"));
    setWindowTitle(text(t.checkTitle));
    setMinimumWidth(480);
    setMaximumWidth(680);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    layout->addLayout(restoreDialogHead(this, text(t.checkTitle), t));
    auto* intro = new QLabel(text(t.checkIntro), this);
    intro->setWordWrap(true);
    AppTheme::setTextRole(intro, TextRole::BodyMedium);
    layout->addWidget(intro);

    auto* fileCaption = new QLabel(text(t.backupFile), this);
    fileCaption->setStyleSheet(QStringLiteral("font-weight: 600;"));
    layout->addWidget(fileCaption);
    auto* fileRow = new QHBoxLayout;
    _file = new QLabel(this);
    _file->setObjectName(QStringLiteral("restoreArchive"));
    _file->setTextFormat(Qt::PlainText);
    _file->setLayoutDirection(Qt::LeftToRight);
    _file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fileRow->addWidget(_file, 1);
    _another = new QPushButton(text(t.chooseAnother), this);
    _another->setObjectName(QStringLiteral("restoreChooseAnother"));
    AppTheme::setButtonVariant(_another, ButtonVariant::Text);
    _another->setVisible(bool(_chooseAnother));
    fileRow->addWidget(_another);
    layout->addLayout(fileRow);
    connect(_another, &QPushButton::clicked, this, [this] {
        if (_working || !_chooseAnother) return;
        if (auto chosen = _chooseAnother(this)) {
            _archive = *chosen;
            _error->hide();
            refresh();
        }
    });

    auto* keyCaption = new QLabel(text(t.recovery), this);
    keyCaption->setStyleSheet(QStringLiteral("font-weight: 600;"));
    layout->addWidget(keyCaption);
    _key = new QPlainTextEdit(this);
    field_limits::limitField(_key, "Recovery key", field_bounds::TextKind::Notes);
    _key->setObjectName(QStringLiteral("restoreRecoveryKey"));
    // A key reads left to right in every language, its placeholder too.
    _key->setLayoutDirection(Qt::LeftToRight);
    _key->viewport()->setLayoutDirection(Qt::LeftToRight);
    QTextOption keyDirection = _key->document()->defaultTextOption();
    keyDirection.setTextDirection(Qt::LeftToRight);
    keyDirection.setAlignment(Qt::AlignLeft);
    _key->document()->setDefaultTextOption(keyDirection);
    // Isolated left to right: the placeholder is drawn in the dialog's direction, which would
    // otherwise move the trailing "-…" to the front in Arabic.
    _key->setPlaceholderText(QStringLiteral("\u2066SRK1-XXXXX-XXXXX-…\u2069"));
    _key->setTabChangesFocus(true);
    _key->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    const int line = _key->fontMetrics().lineSpacing();
    _key->setMinimumHeight(line * 2 + 16);
    _key->setMaximumHeight(line * 4 + 16);
    keyCaption->setBuddy(_key);
    layout->addWidget(_key);
    auto* hint = new QLabel(text(t.recoveryHint), this);
    hint->setWordWrap(true);
    AppTheme::setTextRole(hint, TextRole::LabelSmall);
    layout->addWidget(hint);
    connect(_key, &QPlainTextEdit::textChanged, this, [this] {
        if (!_working) _error->hide();
    });

    _stop = new QPushButton(text(t.cancel), this);
    _stop->setObjectName(QStringLiteral("restoreStop"));
    AppTheme::setButtonVariant(_stop, ButtonVariant::Text);
    connect(_stop, &QPushButton::clicked, this, &RestoreCheckDialog::cancelCheck);
    _progress = restoreProgressBlock(text(t.checking), _stop, this);
    layout->addWidget(_progress);
    _error = restoreErrorLine(this);
    layout->addWidget(_error);

    layout->addSpacing(6);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    _close = new QPushButton(text(t.cancel), this);
    _close->setObjectName(QStringLiteral("restoreCancel"));
    AppTheme::setButtonVariant(_close, ButtonVariant::Secondary);
    _check = new QPushButton(text(t.inspect), this);
    _check->setObjectName(QStringLiteral("restoreCheck"));
    AppTheme::setButtonVariant(_check, ButtonVariant::Primary);
    _check->setAutoDefault(false);
    _close->setAutoDefault(false);
    buttons->addWidget(_close);
    buttons->addWidget(_check);
    layout->addLayout(buttons);
    connect(_close, &QPushButton::clicked, this, &RestoreCheckDialog::reject);
    connect(_check, &QPushButton::clicked, this, &RestoreCheckDialog::startCheck);
    refresh();
}

QString RestoreCheckDialog::errorText() const { return _error->isHidden() ? QString() : _error->text(); }

void RestoreCheckDialog::refresh() {
    const QString name = QFileInfo(_archive).fileName();
    _file->setText(name.isEmpty() ? _archive : name);
    _file->setToolTip(_archive);
    _check->setEnabled(!_working && !_archive.isEmpty());
    _another->setEnabled(!_working);
    _key->setReadOnly(_working);
    _close->setEnabled(!_working);
    _progress->setVisible(_working);
    _stop->setEnabled(_working && !(_cancelled && _cancelled->load()));
}

void RestoreCheckDialog::setWorking(bool working) {
    _working = working;
    refresh();
}

void RestoreCheckDialog::showError(const QString& message) {
    _error->setText(message);
    _error->show();
}

void RestoreCheckDialog::startCheck() {
    if (_working || _archive.isEmpty()) return;
    _error->hide();
    _cancelled = std::make_shared<std::atomic<bool>>(false);
    setWorking(true);
    SupportLogger::action("DatabaseBackupPage", "checkRestoreBackup");
    const std::filesystem::path archive = _archive.toStdString();
    const std::string key = _key->toPlainText().toStdString();
    auto backend = _backend;
    auto cancelled = _cancelled;
    QPointer<RestoreCheckDialog> self(this);
    runInBackground(
        this,
        [backend, archive, key, cancelled] {
            return backend->check(archive, key, [cancelled] { return cancelled->load(); });
        },
        // Runs only while the dialog exists; a preview checked for a closed dialog is removed with
        // the other abandoned staging folders at the next start.
        [self](PortableRestorePreview preview) {
            if (!self) return;
            self->_preview = std::move(preview);
            self->setWorking(false);
            self->accept();
        },
        [self](std::exception_ptr failure) {
            SupportLogger::error(kRestoreLogSource, "restore check", restoreFailureCode(failure));
            if (!self) return;
            self->setWorking(false);
            self->showError(restoreFailureText(failure, activeRestoreTexts()));
            bool needsKey = false;
            try {
                std::rethrow_exception(failure);
            } catch (const PortableBackupException& error) {
                needsKey = error.code() == "portable_recovery_key_required" || error.code() == "portable_recovery_key_invalid";
            } catch (const CloudBackupKeyFormatError&) {
                needsKey = true;
            } catch (...) {
            }
            if (needsKey) self->_key->setFocus();
        });
}

void RestoreCheckDialog::cancelCheck() {
    if (!_working || !_cancelled) return;
    _cancelled->store(true);
    refresh();
}

void RestoreCheckDialog::reject() {
    // A running check is stopped first; the dialog closes once it has answered.
    if (_working) return;
    QDialog::reject();
}

// --- Review --------------------------------------------------------------------------------------

RestoreReviewDialog::RestoreReviewDialog(std::shared_ptr<LocalRestoreBackend> backend, PortableRestorePreview preview,
                                         int code, std::function<QString(const std::string&)> dateText, QWidget* parent)
    : QDialog(parent), _backend(std::move(backend)), _preview(std::move(preview)), _code(QString::number(code)) {
    const auto& t = activeRestoreTexts();
    const RestorePreviewSummary summary = RestorePreviewSummary::of(_preview);
    setObjectName(QStringLiteral("restore-review-dialog"));
    setWindowTitle(text(t.reviewTitle));
    setMinimumWidth(480);
    setMaximumWidth(680);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 20);
    outer->setSpacing(10);
    outer->addLayout(restoreDialogHead(this, text(t.reviewTitle), t));

    // The middle part scrolls when a backup lists many libraries.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    scroll->setWidget(body);

    auto* warning = new QLabel(text(t.restoreWarning), body);
    warning->setObjectName(QStringLiteral("restoreWarning"));
    warning->setWordWrap(true);
    const QColor error = QColor::fromRgba(AppColors::error);
    warning->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(%1, %2, %3, 22); border: 1px solid %4; border-radius: 8px; padding: 10px; }")
            .arg(error.red())
            .arg(error.green())
            .arg(error.blue())
            .arg(error.name()));
    layout->addWidget(warning);
    const auto addLine = [&](const QString& line, const char* name = nullptr) {
        auto* label = new QLabel(line, body);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        if (name) label->setObjectName(QString::fromLatin1(name));
        layout->addWidget(label);
        return label;
    };
    addLine(restoreLineText(text(t.organization), QString::fromStdString(summary.organizationName)), "restoreOrganization");
    addLine(restoreLineText(text(t.libraries), QString::number(summary.libraryIds.size())), "restoreLibraryCount");
    for (const std::string& name : summary.libraryNames) {
        QLabel* library = addLine(QStringLiteral("• ") + QString::fromStdString(name));
        library->setContentsMargins(16, 0, 0, 0);
    }
    if (!summary.createdAt.empty() && dateText) {
        const QString date = dateText(summary.createdAt);
        if (!date.isEmpty()) addLine(restoreLineText(text(t.date), date), "restoreDate");
    }
    addLine(restoreLineText(text(t.backupType), text(summary.fullBackup ? t.full : t.databaseOnly)), "restoreType");

    auto* codeLabel = new QLabel(_code, body);
    codeLabel->setObjectName(QStringLiteral("restoreCode"));
    codeLabel->setLayoutDirection(Qt::LeftToRight);
    codeLabel->setAlignment(Qt::AlignCenter);
    codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    codeLabel->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 700; letter-spacing: 6px; padding: 8px;"));
    layout->addSpacing(4);
    layout->addWidget(codeLabel);
    auto* caption = new QLabel(text(t.confirmation) + QStringLiteral(" <span style=\"color:%1\">*</span>").arg(error.name()), body);
    caption->setTextFormat(Qt::RichText);
    layout->addWidget(caption);
    _confirmation = new QLineEdit(body);
    field_limits::limitField(_confirmation, "Confirmation", field_bounds::TextKind::Name);
    _confirmation->setObjectName(QStringLiteral("restoreConfirmation"));
    _confirmation->setLayoutDirection(Qt::LeftToRight);
    _confirmation->setInputMethodHints(Qt::ImhDigitsOnly);
    _confirmation->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\s*\\d{0,6}\\s*")), _confirmation));
    caption->setBuddy(_confirmation);
    layout->addWidget(_confirmation);
    connect(_confirmation, &QLineEdit::textChanged, this, [this] {
        if (!_working) _error->hide();
        refresh();
    });
    layout->addStretch();
    outer->addWidget(scroll, 1);

    _progress = restoreProgressBlock(text(t.restoring), nullptr, this);
    outer->addWidget(_progress);
    _error = restoreErrorLine(this);
    outer->addWidget(_error);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    _close = new QPushButton(text(t.cancel), this);
    _close->setObjectName(QStringLiteral("restoreCancel"));
    AppTheme::setButtonVariant(_close, ButtonVariant::Secondary);
    _restore = new QPushButton(text(t.restoreRestart), this);
    _restore->setObjectName(QStringLiteral("restoreConfirm"));
    AppTheme::setButtonVariant(_restore, ButtonVariant::Error);
    // Only a click confirms: neither Enter in the field nor a shortcut stages a restore.
    _restore->setAutoDefault(false);
    _close->setAutoDefault(false);
    buttons->addWidget(_close);
    buttons->addWidget(_restore);
    outer->addLayout(buttons);
    connect(_close, &QPushButton::clicked, this, &RestoreReviewDialog::reject);
    connect(_restore, &QPushButton::clicked, this, &RestoreReviewDialog::startRestore);
    // Tall enough for the summary of a few libraries without scrolling.
    resize(560, 700);
    refresh();
}

QString RestoreReviewDialog::errorText() const { return _error->isHidden() ? QString() : _error->text(); }

void RestoreReviewDialog::refresh() {
    _restore->setEnabled(!_working && _confirmation->text().trimmed() == _code);
    _restore->setText(text(_working ? activeRestoreTexts().working : activeRestoreTexts().restoreRestart));
    _close->setEnabled(!_working);
    _confirmation->setReadOnly(_working);
    _progress->setVisible(_working);
}

void RestoreReviewDialog::setWorking(bool working) {
    _working = working;
    refresh();
}

void RestoreReviewDialog::startRestore() {
    if (_working || _confirmation->text().trimmed() != _code) return;
    _error->hide();
    setWorking(true);
    SupportLogger::action("DatabaseBackupPage", "scheduleRestore");
    auto backend = _backend;
    const PortableRestorePreview preview = _preview;
    QPointer<RestoreReviewDialog> self(this);
    runInBackground(
        this, [backend, preview] { backend->schedule(preview); },
        [self] {
            if (!self) return;
            self->setWorking(false);
            self->accept();
        },
        [self](std::exception_ptr failure) {
            SupportLogger::error(kRestoreLogSource, "schedule restore", restoreFailureCode(failure));
            if (!self) return;
            self->setWorking(false);
            self->_error->setText(restoreFailureText(failure, activeRestoreTexts()));
            self->_error->show();
        });
}

void RestoreReviewDialog::reject() {
    if (_working) return;
    QDialog::reject();
}

// --- Restart screen ------------------------------------------------------------------------------

RestoreRestartScreen::RestoreRestartScreen(std::function<void()> restartApplication, QWidget* parent)
    : QWidget(parent), _restartApplication(std::move(restartApplication)) {
    const auto& t = activeRestoreTexts();
    setObjectName(QStringLiteral("restoreRestartScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    scroll->setWidget(page);
    outer->addWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);

    const RestartCard parts = RestartCard::build(page, QStringLiteral("restoreRestart"));
    parts.title->setText(text(t.restartRequired));
    parts.body->setText(text(t.restartMessage));
    _button = parts.button;
    _button->setText(text(t.restart));
    connect(_button, &QPushButton::clicked, this, &RestoreRestartScreen::restart);
    parts.centreIn(column);
}

void RestoreRestartScreen::setRestarting(bool restarting) {
    _restarting = restarting;
    _button->setEnabled(!restarting);
    _button->setText(text(restarting ? activeRestoreTexts().working : activeRestoreTexts().restart));
}

void RestoreRestartScreen::restart() {
    if (_restarting) return;
    setRestarting(true);
    QPointer<RestoreRestartScreen> self(this);
    try {
        if (!_restartApplication) throw std::runtime_error("no restart action");
        _restartApplication();
    } catch (const std::exception& error) {
        SupportLogger::error(kRestoreLogSource, "restart",
                             std::string("portable_restart_failed (") + typeid(error).name() + ")");
        if (self) showAppNotification(self, text(activeRestoreTexts().restartFailed), AppNotificationType::error);
    } catch (...) {
        SupportLogger::error(kRestoreLogSource, "restart", "portable_restart_failed (unknown)");
        if (self) showAppNotification(self, text(activeRestoreTexts().restartFailed), AppNotificationType::error);
    }
    if (self) setRestarting(false);
}

// --- The flow ------------------------------------------------------------------------------------

namespace {

std::optional<QString> systemChooseArchive(QWidget* parent, const QString& title, const QString& filter) {
    const QString file = QFileDialog::getOpenFileName(parent, title, QString(), filter);
    if (file.isEmpty()) return std::nullopt;
    return file;
}

int secureConfirmationCode() { return static_cast<int>(QRandomGenerator::system()->bounded(900000)) + 100000; }

void showRestoreRestartScreen(QWidget* page, const LocalRestoreOptions& options) {
    auto restart = options.restartApplication;
    if (options.showRestartScreen) {
        options.showRestartScreen(new RestoreRestartScreen(restart));
        return;
    }
    if (ScreenStack* stack = ScreenStack::of(page)) {
        // The only screen left: nothing of the application stays reachable behind it.
        stack->setRoute(QString::fromLatin1(kRestartRoute), [restart] { return new RestoreRestartScreen(restart); });
        stack->showRoute(QString::fromLatin1(kRestartRoute));
        return;
    }
    auto* screen = new RestoreRestartScreen(restart);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->resize(page->window()->size());
    screen->show();
    page->window()->hide();
}

}  // namespace

void startLocalRestore(QWidget* page, const LocalRestoreOptions& options, std::optional<QString> archive,
                       std::function<QString(const std::string&)> dateText) {
    if (!page || !options.backend) return;
    const auto& t = activeRestoreTexts();
    std::function<std::optional<QString>(QWidget*, const QString&, const QString&)> choose = options.chooseArchive;
    if (!choose) choose = systemChooseArchive;
    const QString title = text(t.chooseArchive);
    const QString filter = text(t.archiveFilter);
    if (!archive) archive = choose(page, title, filter);
    if (!archive) return;
    SupportLogger::action("DatabaseBackupPage", "openRestoreDialog");

    auto* check = new RestoreCheckDialog(
        options.backend, *archive, [choose, title, filter](QWidget* parent) { return choose(parent, title, filter); }, page);
    check->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> owner(page);
    QObject::connect(check, &QDialog::finished, page, [owner, check, options, dateText](int result) {
        if (result != QDialog::Accepted || !check->preview() || !owner) return;
        const PortableRestorePreview preview = *check->preview();
        const int code = options.confirmationCode ? options.confirmationCode() : secureConfirmationCode();
        auto* review = new RestoreReviewDialog(options.backend, preview, code, dateText, owner.data());
        review->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(review, &QDialog::finished, owner.data(), [owner, options, preview](int answer) {
            if (answer == QDialog::Accepted) {
                SupportLogger::log("PortableBackup: restore staged from the Database page; restart required");
                if (owner) showRestoreRestartScreen(owner, options);
                return;
            }
            // Declined: the checked copy goes; a staged restore's never does.
            auto backend = options.backend;
            if (owner) {
                runInBackground(owner.data(), [backend, preview] { backend->discard(preview); }, [] {});
            } else {
                backend->discard(preview);
            }
        });
        review->open();
    });
    check->open();
}

}  // namespace shelvora

#include "moc_local_restore_dialogs.cpp"
