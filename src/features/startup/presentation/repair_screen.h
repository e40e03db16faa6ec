#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/database/store_open_failure.h"
#include "core/services/environment_service.h"
#include "core/widgets/window_control.h"

class QDialog;
class QScrollArea;

namespace shelvora {

// What the repair screen does outside itself.
struct RepairOptions {
    WindowControl window = WindowControl::application();
    // Hands a link to the system's browser; false when the system did not open it.
    std::function<bool(const QUrl& link)> openUrl;
    // Ends the application with the exit code.
    std::function<void(int exitCode)> exitApplication;
};

// Shown by the splash in its own place when the machine lacks something the application needs:
// the three requirements, each met or missing, how to fix a missing one, the installer link where
// there is one, and the choice to close the application or run the start-up again. It shows the
// status it was given; only a new start-up checks the machine again.
//
// Opened with a local database that did not open instead, it explains that failure in the user's
// language, says what the user can do and offers to copy a plain-text report for support; a
// re-check cannot help there (the opening is not repeated on this run), so only closing is offered.
class RepairScreen : public QWidget {
    Q_OBJECT
public:
    // Microsoft's permanent download links of the installers.
    static constexpr const char* kVcRedistDownloadUrl = "https://aka.ms/vs/17/release/vc_redist.x64.exe";
    static constexpr const char* kWebView2DownloadUrl = "https://go.microsoft.com/fwlink/p/?LinkId=2124703";

    enum class Requirement { VcRedist, WebView2, WritePermissions };

    explicit RepairScreen(EnvironmentStatus status, RepairOptions options = {}, QWidget* parent = nullptr);
    explicit RepairScreen(StoreOpenFailure failure, RepairOptions options = {}, QWidget* parent = nullptr);

    const EnvironmentStatus& status() const { return _status; }
    const std::optional<StoreOpenFailure>& storeFailure() const { return _storeFailure; }

    // The requirement's row ("requirement.vcRedist", ...), with the buttons "howToFixButton" and
    // "downloadButton" when it is missing.
    QWidget* row(Requirement requirement) const;
    static QString rowName(Requirement requirement);

    // Opens the installer link; logs and rethrows a failure ("Dependency download could not be
    // opened." when the system did not open it).
    void launchUrl(const QUrl& link);
    // The help dialog of a requirement (non-modal for the event loop; "Got it" closes it).
    QDialog* showHowToFix(Requirement requirement);
    void closeApplication();
    void recheckSystem();
    // Puts the plain-text report of the database failure on the clipboard and says so.
    void copyDetails();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct RequirementInfo {
        Requirement requirement;
        QString title;
        QString description;
        QString howToFix;
        bool met;
        std::optional<QUrl> link;
    };

    std::vector<RequirementInfo> requirements() const;
    void setUp();
    void build();
    QWidget* buildButtons(QWidget* parent);
    QWidget* buildIssueTile(const RequirementInfo& info, QWidget* parent);
    void updateTitle();

    EnvironmentStatus _status{true, true, true};
    std::optional<StoreOpenFailure> _storeFailure;
    RepairOptions _options;
    QScrollArea* _scroll = nullptr;
    bool _builtDark = false;
};

}  // namespace shelvora
