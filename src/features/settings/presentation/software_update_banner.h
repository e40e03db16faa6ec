#pragma once

#include <QFrame>

#include <functional>
#include <memory>
#include <optional>

#include "core/models/software_release_info.h"
#include "core/widgets/async_task.h"
#include "features/settings/presentation/software_update_backend.h"

class QDialog;
class QGridLayout;
class QLabel;
class QPushButton;

namespace shelvora {

class BrandButton;
class PageBannerArea;
class SoftwareUpdateProgress;

// The notice after sign-in that a new build is available: the message with "What's new",
// "Update later" (not for a required update) and "Update now", and the download's progress while
// the update is being installed.
class SoftwareUpdateBanner : public QFrame {
    Q_OBJECT
public:
    // From this width the message and the buttons share one line.
    static constexpr int kSingleLineWidth = 760;
    static constexpr const char* kLogSource = "SoftwareUpdatePrompt";

    // `onClose` removes the banner; it runs after a successful "Update later".
    SoftwareUpdateBanner(std::shared_ptr<SoftwareUpdateBackend> backend, SoftwareReleaseInfo release,
                         std::function<void()> onClose, QWidget* parent = nullptr);

    const SoftwareReleaseInfo& release() const { return _release; }
    bool isInstalling() const { return _installing; }
    std::optional<double> progress() const { return _progress; }
    // Whether the buttons sit on the message's line (else on a line of their own).
    bool isSingleLine() const { return _singleLine; }

    void showNotes();
    void updateLater();
    // Asks for confirmation, then downloads and starts the installer.
    void updateNow();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void install();
    void applyLayout(bool singleLine);
    void refresh();
    void restyle();

    std::shared_ptr<SoftwareUpdateBackend> _backend;
    SoftwareReleaseInfo _release;
    std::function<void()> _onClose;
    bool _installing = false;
    std::optional<double> _progress;
    bool _singleLine = false;
    bool _dark = false;
    RequestSequence _installs;

    QGridLayout* _grid = nullptr;
    QWidget* _message = nullptr;
    QLabel* _icon = nullptr;
    QLabel* _text = nullptr;
    QWidget* _buttons = nullptr;
    QPushButton* _whatsNew = nullptr;
    QPushButton* _later = nullptr;
    BrandButton* _updateNow = nullptr;
    SoftwareUpdateProgress* _progressView = nullptr;
};

// The update check that runs once when the dashboard opens.
class SoftwareUpdatePrompt {
public:
    // Checks in the background with a new service; when the release service offers an update and
    // `context` still exists, replaces any banner in `area` with the update banner. Every failure
    // ends the notice without a word (the check logs its own). None as `createBackend`: the
    // product's service.
    static void checkAndShow(QWidget* context, PageBannerArea* area,
                             SoftwareUpdateBackendFactory createBackend = {});

    // The "What's new" dialog of `release`.
    static QDialog* showNotes(QWidget* context, const SoftwareReleaseInfo& release);
};

}  // namespace shelvora
