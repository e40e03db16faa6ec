#pragma once

#include <QDialog>
#include <QWidget>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "features/cloud_backup/data/local_restore_flow.h"
#include "features/cloud_backup/data/recovery_copies.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace shelvora {

struct RestoreTexts;

// What the Database page needs to restore a backup file; tests and the gallery replace parts.
struct LocalRestoreOptions {
    // None: the page offers no restore.
    std::shared_ptr<LocalRestoreBackend> backend;
    // Answers a backup file or nothing. Unset: the system file picker.
    std::function<std::optional<QString>(QWidget* parent, const QString& title, const QString& filter)> chooseArchive;
    // Starts the application anew and ends this run; throws when it cannot.
    std::function<void()> restartApplication;
    // Shows the restart screen in place of everything else. Unset: the root screen stack's only
    // screen (or a window of its own where there is no stack).
    std::function<void(QWidget* restartScreen)> showRestartScreen;
    // The code the review asks to type. Unset: six random digits from the secure source.
    std::function<int()> confirmationCode;
    // The copies that restores set aside beside the data. None: the page lists none.
    std::shared_ptr<RecoveryCopies> recoveryCopies;
};

// The text of a failed check or staging, as the dialogs show it.
QString restoreFailureText(const std::exception_ptr& failure, const RestoreTexts& texts);

// Checks a chosen backup file: the file, the recovery key (needed only for a backup of another
// computer), then "Check backup", which extracts and checks the whole file off the UI thread and
// can be cancelled. Accepted once a preview is ready; a failure stays in the dialog.
class RestoreCheckDialog : public QDialog {
    Q_OBJECT
public:
    RestoreCheckDialog(std::shared_ptr<LocalRestoreBackend> backend, QString archive,
                       std::function<std::optional<QString>(QWidget*)> chooseAnother, QWidget* parent = nullptr);

    const std::optional<PortableRestorePreview>& preview() const { return _preview; }
    bool isWorking() const { return _working; }
    QString errorText() const;
    void startCheck();
    void cancelCheck();
    void reject() override;

private:
    void setWorking(bool working);
    void refresh();
    void showError(const QString& message);

    std::shared_ptr<LocalRestoreBackend> _backend;
    QString _archive;
    std::function<std::optional<QString>(QWidget*)> _chooseAnother;
    std::optional<PortableRestorePreview> _preview;
    std::shared_ptr<std::atomic<bool>> _cancelled;
    bool _working = false;
    QLabel* _file = nullptr;
    QPushButton* _another = nullptr;
    QPlainTextEdit* _key = nullptr;
    QWidget* _progress = nullptr;
    QPushButton* _stop = nullptr;
    QLabel* _error = nullptr;
    QPushButton* _close = nullptr;
    QPushButton* _check = nullptr;
};

// What a checked backup holds, and a code to type before "Restore and restart" stages it.
class RestoreReviewDialog : public QDialog {
    Q_OBJECT
public:
    RestoreReviewDialog(std::shared_ptr<LocalRestoreBackend> backend, PortableRestorePreview preview, int code,
                        std::function<QString(const std::string& isoDate)> dateText, QWidget* parent = nullptr);

    QString code() const { return _code; }
    bool isWorking() const { return _working; }
    QString errorText() const;
    QLineEdit* confirmationField() const { return _confirmation; }
    QPushButton* restoreButton() const { return _restore; }
    void startRestore();
    void reject() override;

private:
    void setWorking(bool working);
    void refresh();

    std::shared_ptr<LocalRestoreBackend> _backend;
    PortableRestorePreview _preview;
    QString _code;
    bool _working = false;
    QLineEdit* _confirmation = nullptr;
    QWidget* _progress = nullptr;
    QLabel* _error = nullptr;
    QPushButton* _close = nullptr;
    QPushButton* _restore = nullptr;
};

// Everything of the application once a restore is staged: a card that says so and one button,
// which restarts the application. A failed restart is shown and the button comes back.
class RestoreRestartScreen : public QWidget {
    Q_OBJECT
public:
    explicit RestoreRestartScreen(std::function<void()> restartApplication, QWidget* parent = nullptr);

    bool isRestarting() const { return _restarting; }
    QPushButton* restartButton() const { return _button; }
    void restart();

private:
    void setRestarting(bool restarting);

    std::function<void()> _restartApplication;
    bool _restarting = false;
    QPushButton* _button = nullptr;
};

// Runs the whole restore from a page: pick the file (unless given), check, review, then the
// restart screen. A preview that is not restored is discarded.
void startLocalRestore(QWidget* page, const LocalRestoreOptions& options, std::optional<QString> archive,
                       std::function<QString(const std::string& isoDate)> dateText);

}  // namespace shelvora
