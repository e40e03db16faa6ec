#pragma once

#include <QDialog>
#include <QFrame>

#include <optional>

#include "core/services/backup_record.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace shelvora {

struct DatabaseBackupTexts;

// The running backup: its step, a bar (indeterminate without a fraction), the file count and
// percentage, and "Cancel backup" when the user may start backups.
class BackupProgressCard : public QFrame {
    Q_OBJECT
public:
    explicit BackupProgressCard(QWidget* parent = nullptr);
    void showProgress(const BackupProgress& progress, bool canCancel, const DatabaseBackupTexts& texts);
    QString statusText() const;
    QProgressBar* bar() const { return _bar; }

signals:
    void cancelRequested();

private:
    QLabel* _step;
    QProgressBar* _bar;
    QLabel* _status;
    QPushButton* _cancel;
};

// "Backup now": the type, folder and retention the run will use, then Start backup or Cancel.
class BackupConfirmationDialog : public QDialog {
    Q_OBJECT
public:
    BackupConfirmationDialog(const DatabaseBackupTexts& texts, const QString& type, const QString& location,
                             const QString& retention, QWidget* parent = nullptr);
};

// "Delete backup": asks before a backup file is removed.
class BackupDeleteDialog : public QDialog {
    Q_OBJECT
public:
    BackupDeleteDialog(const DatabaseBackupTexts& texts, QWidget* parent = nullptr);
};

// A failure as the page shows it: a state error's own sentence, anything else through describeFailure.
QString backupFailureText(const std::exception_ptr& failure);

}  // namespace shelvora
