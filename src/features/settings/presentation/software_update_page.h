#pragma once

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "core/models/software_release_info.h"
#include "core/widgets/async_task.h"
#include "features/settings/presentation/software_update_backend.h"

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace shelvora {

class BrandButton;
class BusySpinner;
class ButtonIconSpinner;
class SoftwareReleaseNotesList;
class SoftwareUpdateProgress;

struct SoftwareUpdatePageOptions {
    // The service the page keeps for its lifetime, created at its first check. None: the
    // product's service.
    SoftwareUpdateBackendFactory createBackend;
};

// The "Software Update" workspace page: checks for a new build when it opens and shows the
// current and latest versions, the release notes, and the choices to check again, update later
// or update now.
class SoftwareUpdatePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardMaxWidth = 880;
    // Shown for a version the page does not know.
    static constexpr const char* kNoValue = "—";

    explicit SoftwareUpdatePage(SoftwareUpdatePageOptions options = {}, QWidget* parent = nullptr);

    bool isChecking() const { return _checking; }
    bool isInstalling() const { return _installing; }
    bool isPostponing() const { return _postponing; }
    const std::optional<SoftwareReleaseInfo>& release() const { return _release; }
    // The last failure of a check or an installation.
    const std::optional<std::string>& error() const { return _error; }
    std::optional<double> progress() const { return _progress; }

    // Asks the release service again.
    void check();
    // Asks for confirmation, then downloads and starts the installer of the known release.
    void install();
    // Puts an optional update off until the next sign-in and closes the page.
    void postpone();

signals:
    // Back, or the update was put off: whoever opened the page closes it (with deleteLater, since
    // the signal may come from one of the page's own buttons).
    void closeRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::shared_ptr<SoftwareUpdateBackend> backend();
    void startInstall();
    void build();
    void restyle();
    void refresh();
    QWidget* valueRow(const QString& objectName, QLabel** label, QLabel** value, QWidget* parent);

    SoftwareUpdatePageOptions _options;
    std::shared_ptr<SoftwareUpdateBackend> _backend;
    std::optional<SoftwareReleaseInfo> _release;
    std::optional<std::string> _error;
    bool _checking = true;
    bool _installing = false;
    bool _postponing = false;
    std::optional<double> _progress;
    bool _dark = false;
    RequestSequence _checks;
    RequestSequence _installs;

    QToolButton* _back = nullptr;
    QFrame* _card = nullptr;
    QLabel* _tile = nullptr;
    QLabel* _title = nullptr;
    BusySpinner* _checkingSpinner = nullptr;
    QLabel* _currentLabel = nullptr;
    QLabel* _currentValue = nullptr;
    QLabel* _errorLabel = nullptr;
    QLabel* _upToDateLabel = nullptr;
    QWidget* _releaseSection = nullptr;
    QLabel* _latestLabel = nullptr;
    QLabel* _latestValue = nullptr;
    QLabel* _whatsNewHeading = nullptr;
    QFrame* _notesFrame = nullptr;
    QVBoxLayout* _notesLayout = nullptr;
    SoftwareReleaseNotesList* _notes = nullptr;
    SoftwareUpdateProgress* _progressView = nullptr;
    QPushButton* _checkButton = nullptr;
    QPushButton* _laterButton = nullptr;
    ButtonIconSpinner* _laterSpinner = nullptr;
    BrandButton* _updateButton = nullptr;
    QLabel* _updateIcon = nullptr;
    BusySpinner* _updateSpinner = nullptr;
    QLabel* _updateText = nullptr;
};

}  // namespace shelvora
