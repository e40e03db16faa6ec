#include "features/settings/presentation/database_backup_parts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/errors/errors.h"
#include "core/localization/database_backup_texts.h"
#include "core/localization/service_message_localizer.h"
#include "core/theme/app_theme.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {
namespace {

using LocalizationScope::text;

QFrame* confirmationDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setObjectName(QStringLiteral("backupDivider"));
    return line;
}

// One row of the confirmation: label above, the value as selectable text ("—" when empty).
QWidget* confirmationRow(const QString& label, const QString& value, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(2);
    auto* caption = new QLabel(label, row);
    AppTheme::setTextRole(caption, TextRole::BodyMedium);
    auto* shown = new QLabel(value.trimmed().isEmpty() ? QStringLiteral("—") : value, row);
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    shown->setStyleSheet(QStringLiteral("font-weight: 700;"));
    layout->addWidget(caption);
    layout->addWidget(shown);
    return row;
}

void backupDialogButtons(QDialog* dialog, QVBoxLayout* layout, const QString& cancel, const QString& accept,
                         ButtonVariant acceptVariant) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancelButton = new QPushButton(cancel, dialog);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    AppTheme::setButtonVariant(cancelButton, ButtonVariant::Secondary);
    auto* acceptButton = new QPushButton(accept, dialog);
    acceptButton->setObjectName(QStringLiteral("acceptButton"));
    AppTheme::setButtonVariant(acceptButton, acceptVariant);
    acceptButton->setDefault(true);
    buttons->addWidget(cancelButton);
    buttons->addWidget(acceptButton);
    layout->addLayout(buttons);
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(acceptButton, &QPushButton::clicked, dialog, &QDialog::accept);
}

}  // namespace

BackupProgressCard::BackupProgressCard(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("backupProgressCard"));
    AppTheme::setCard(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    _step = new QLabel(this);
    _step->setStyleSheet(QStringLiteral("font-weight: 700;"));
    _bar = new QProgressBar(this);
    _bar->setTextVisible(false);
    _bar->setFixedHeight(8);
    auto* line = new QHBoxLayout;
    _status = new QLabel(this);
    _status->setObjectName(QStringLiteral("backupProgressStatus"));
    _cancel = new QPushButton(this);
    _cancel->setObjectName(QStringLiteral("backupProgressCancel"));
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    line->addWidget(_status, 1);
    line->addWidget(_cancel);
    layout->addWidget(_step);
    layout->addWidget(_bar);
    layout->addLayout(line);
    connect(_cancel, &QPushButton::clicked, this, &BackupProgressCard::cancelRequested);
}

void BackupProgressCard::showProgress(const BackupProgress& progress, bool canCancel, const DatabaseBackupTexts& texts) {
    _step->setText(QString::fromStdString(progress.step));
    const auto fraction = progress.fraction();
    QString status;
    if (progress.totalFiles > 0) {
        status = QString::number(progress.processedFiles) + QStringLiteral(" / ") +
                 QString::number(progress.totalFiles) + QLatin1Char(' ') + text(texts.files) + QStringLiteral(" · ");
    }
    status += text(texts.working);
    if (fraction) {
        _bar->setRange(0, 1000);
        _bar->setValue(static_cast<int>(std::lround(*fraction * 1000)));
        status += QLatin1Char(' ') + QString::number(std::lround(*fraction * 100)) + QLatin1Char('%');
    } else {
        _bar->setRange(0, 0);  // indeterminate
    }
    _status->setText(status);
    _cancel->setText(text(texts.cancelBackup));
    _cancel->setVisible(canCancel);
}

QString BackupProgressCard::statusText() const { return _status->text(); }

BackupConfirmationDialog::BackupConfirmationDialog(const DatabaseBackupTexts& texts, const QString& type,
                                                   const QString& location, const QString& retention, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("backup-now-dialog"));
    setWindowTitle(text(texts.backupNow));
    setMaximumWidth(520);
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    auto* head = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(text(texts.backupNow), this);
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    auto* subtitle = new QLabel(text(texts.confirmSubtitle), this);
    AppTheme::setTextRole(subtitle, TextRole::BodyMedium);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    head->addLayout(titles, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(text(texts.close));
    close->setAutoRaise(true);
    head->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(head);
    layout->addSpacing(8);
    layout->addWidget(confirmationRow(text(texts.backupType), type, this));
    layout->addWidget(confirmationDivider(this));
    layout->addWidget(confirmationRow(text(texts.backupLocation), location, this));
    layout->addWidget(confirmationDivider(this));
    layout->addWidget(confirmationRow(text(texts.keep), retention, this));
    layout->addSpacing(12);
    backupDialogButtons(this, layout, text(texts.cancel), text(texts.startBackup), ButtonVariant::Primary);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
}

BackupDeleteDialog::BackupDeleteDialog(const DatabaseBackupTexts& texts, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("backup-delete-dialog"));
    setWindowTitle(text(texts.deleteBackup));
    setMinimumWidth(420);
    setMaximumWidth(480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    auto* title = new QLabel(text(texts.deleteBackup), this);
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    auto* question = new QLabel(text(texts.deleteQuestion), this);
    question->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(question);
    layout->addSpacing(12);
    backupDialogButtons(this, layout, text(texts.cancel), text(texts.deleteBackup), ButtonVariant::Error);
}

QString backupFailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const StateError& error) {
        // The store's own sentence, as the librarian reads it (no "Bad state:" prefix), in the
        // screen's language where the message catalogue has it.
        return QString::fromStdString(
            ServiceMessageLocalizer::localize(LocalizationScope::current().language(), error.what()));
    } catch (...) {
        return QString::fromStdString(describeFailure(failure));
    }
}

}  // namespace shelvora

#include "moc_database_backup_parts.cpp"
