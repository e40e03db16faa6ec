#pragma once

#include <QFrame>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "features/cloud_backup/data/cloud_backup_objects.h"
#include "features/cloud_backup/domain/cloud_backup_settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace shelvora {

class CloudBackupDialog;
class CloudBackupProgressBlock;
class DataCursorPagination;
class LocalCloudBackupService;
class SmallDataTable;
template <typename T>
class AppSelectField;

// The Database page's cloud backup section for the administrator of a local installation: the
// drive and the backup options, the account, the recovery key, manual backups with their
// progress, the backups in the drive and the restore of one of them. All work is the service's;
// the panel edits a copy of its settings, starts its operations off the UI thread, follows its
// changes (a scheduled backup shows here too) and turns failure codes into texts.
class CloudBackupPanel : public QFrame {
    Q_OBJECT
public:
    struct Options {
        // The date and time in the user's patterns and zone. Unset: the default patterns in UTC.
        std::function<QString(std::chrono::system_clock::time_point)> dateText;
        // Shows the restart screen in place of everything else. Unset: the root screen stack's
        // only screen (or a window of its own where there is no stack).
        std::function<void(QWidget* restartScreen)> showRestartScreen;
        // The code the restore review asks to type. Unset: six digits from the secure source.
        std::function<int()> confirmationCode;
    };

    explicit CloudBackupPanel(LocalCloudBackupService& service, Options options = {}, QWidget* parent = nullptr);
    ~CloudBackupPanel() override;

    LocalCloudBackupService& service() const { return _service; }

    // Derived state
    bool busy() const;
    bool connected() const;
    bool allowed() const;  // not busy and the service allows access
    std::optional<CloudBackupSettings> values() const;
    bool valid() const;
    bool dirty() const;
    bool isLoading() const { return _loading; }
    int page() const { return _page; }
    const std::vector<CloudBackupObject>& backups() const { return _backups; }
    const std::vector<std::optional<std::string>>& pageTokens() const { return _pageTokens; }

    // The texts of the table, and the text of a failure or failure code.
    QString t(std::string_view key) const;
    QString codeText(const std::string& code) const;
    QString errorText(const std::exception_ptr& failure) const;

    // Leaving the page: `leave` runs at once when nothing is unsaved, after "Continue" when the
    // settings are unsaved, and never while an operation runs.
    void requestLeave(std::function<void()> leave);

    // The panel's actions (buttons, shortcuts and tests).
    void initialize();
    void save();
    void backup();
    void history(std::optional<int> page, bool reset = false);
    void recovery(bool useExisting);
    void viewKey();
    void restore(const CloudBackupObject& object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void buildReady(QVBoxLayout* column);
    void refresh();
    void refreshHistory();
    void sizeFields();
    void resetEdits();
    void connectAccount();
    void disconnectAccount();
    // Runs one panel action off the UI thread; at most one at a time, none while busy.
    void perform(std::function<void()> work, std::optional<std::string> successKey,
                 std::function<void()> onSuccess = {});
    void notify(const QString& message, bool error = false);
    QString dateText(std::chrono::system_clock::time_point instant) const;
    int rowHeight() const;
    // Asks for the administrator's password, then reads the stored key; `onKey` gets its text.
    void readStoredKey(std::function<void(const QString& keyText)> onKey);
    void showRestartScreen();

    LocalCloudBackupService& _service;
    Options _options;
    int _listener = 0;

    std::optional<CloudBackupSettings> _edited;
    bool _loading = true;
    bool _working = false;
    bool _leaveConfirmed = false;
    bool _uploadCompleted = false;
    std::optional<QString> _loadError;
    std::vector<CloudBackupObject> _backups;
    std::vector<std::optional<std::string>> _pageTokens{std::nullopt};
    int _page = 0;
    std::optional<std::string> _nextPageToken;
    std::string _historyShape;  // what the shown table and pager were built for

    QVBoxLayout* _root = nullptr;
    QWidget* _body = nullptr;
    AppSelectField<std::string>* _provider = nullptr;
    QLineEdit* _interval = nullptr;
    QLineEdit* _retention = nullptr;
    QCheckBox* _full = nullptr;
    QCheckBox* _automatic = nullptr;
    QPushButton* _save = nullptr;
    QPushButton* _cancelEdits = nullptr;
    QLabel* _saveFirst = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _connect = nullptr;
    QPushButton* _disconnect = nullptr;
    QLabel* _keyReady = nullptr;
    QPushButton* _viewKey = nullptr;
    QPushButton* _createKey = nullptr;
    QPushButton* _importKey = nullptr;
    QLabel* _lastSuccess = nullptr;
    QLabel* _errorLine = nullptr;
    QLabel* _retentionWarning = nullptr;
    QPushButton* _backupNow = nullptr;
    CloudBackupProgressBlock* _progress = nullptr;
    QWidget* _completed = nullptr;
    QLabel* _completedLabel = nullptr;
    QPushButton* _refresh = nullptr;
    QVBoxLayout* _historyHost = nullptr;
    SmallDataTable* _table = nullptr;
    DataCursorPagination* _pager = nullptr;
};

}  // namespace shelvora
