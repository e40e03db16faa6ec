#pragma once

#include <QPointer>
#include <QString>
#include <QTime>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/services/backup_record.h"
#include "features/cloud_backup/presentation/cloud_backup_panel.h"
#include "features/settings/presentation/local_restore_dialogs.h"
#include "features/settings/presentation/recovery_key_dialog.h"

class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class BackupService;
class BackupServiceNotifier;
class BackupHistoryCard;
class BackupProgressCard;
struct DatabaseBackupTexts;

// Platform facilities of the Database page; tests and the gallery replace them.
struct DatabaseBackupPageOptions {
    // Opens a folder in the system file manager. Unset: the desktop's URL opener.
    std::function<bool(const QString& folder)> openFolder;
    // Answers a folder or nothing. Unset: the system folder picker.
    std::function<std::optional<QString>(QWidget* parent, const QString& title)> chooseFolder;
    // Answers a time or nothing. Unset: a small time dialog.
    std::function<std::optional<QTime>(QWidget* parent, QTime start)> pickTime;
    // The header's Back action. Unset: no Back button.
    std::function<void()> onBack;
    // Restoring a backup file (administrators in local mode). No backend: not offered.
    LocalRestoreOptions restore;
    // The recovery key in the backup settings (administrators in local mode). Unset: not offered.
    RecoveryKeyDialog::Reveal revealRecoveryKey;
    // The cloud backup section below the local backups (administrators in local mode). Unset: none.
    std::function<CloudBackupPanel*(QWidget* parent)> cloudBackupPanel;
};

// The workspace page of the local database backups: the schedule and the last run, manual
// backups with their progress, the settings dialog, the history and the backup folder. In cloud
// mode it only says that the data is backed up in the cloud. Built with its services, so any
// shell (or a gallery) can show it.
class DatabaseBackupPage : public QWidget {
    Q_OBJECT
public:
    DatabaseBackupPage(AppConfig& config, BackupService& service, DatabaseBackupPageOptions options = {},
                       QWidget* parent = nullptr);
    ~DatabaseBackupPage() override;

    // Test and gallery hooks.
    void toggleHistory();
    void checkDatabase();
    void openSettings();
    void confirmBackup();
    // "Restore from a backup…": the given file, or one the user picks.
    void openRestore(std::optional<QString> archive = std::nullopt);
    bool canRestore() const;
    bool historyVisible() const { return _historyVisible; }
    CloudBackupPanel* cloudBackupPanel() const { return _cloudPanel; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    QWidget* buildLocalPage();
    void refresh();
    void startBackup();
    void saveConfiguration(const BackupConfiguration& configuration);
    void openFolder(const QString& folder);
    void openMigration();
    void layOutHeader();
    void layOutSummary();
    QString dateText(std::chrono::system_clock::time_point instant) const;
    const DatabaseBackupTexts& texts() const;

    AppConfig& _config;
    BackupService& _service;
    DatabaseBackupPageOptions _options;
    BackupServiceNotifier* _notifier;
    bool _historyVisible = false;
    bool _busy = false;  // a dialog or a call of this page is open

    QVBoxLayout* _root = nullptr;
    QWidget* _body = nullptr;
    QBoxLayout* _titleRow = nullptr;
    QGridLayout* _summaryGrid = nullptr;
    std::vector<QWidget*> _tiles;
    std::vector<QLabel*> _tileValues;
    QPushButton* _backupNow = nullptr;
    QPushButton* _settings = nullptr;
    QPushButton* _history = nullptr;
    QPushButton* _folder = nullptr;
    QPushButton* _migration = nullptr;
    QPushButton* _restore = nullptr;
    QPushButton* _check = nullptr;
    bool _checking = false;
    BackupProgressCard* _progress = nullptr;
    BackupHistoryCard* _historyCard = nullptr;
    int _summaryColumns = 0;
    QPointer<CloudBackupPanel> _cloudPanel;
};

}  // namespace shelvora
