#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/models/library.h"
#include "features/dashboard/domain/notification_inbox_state.h"
#include "features/dashboard/presentation/dashboard_screen.h"

namespace shelvora {

class AppConfig;
class ScanDeskHeader;
class ShellHeader;

// The header parameters a workspace page passes; the defaults are a plain page header.
struct MainPageHeaderOptions {
    std::function<void()> onBack;           // none: the back button closes the page's window
    std::function<void()> onLibraryChanged;  // after a library was picked (already active)
    bool scanDeskMode = false;
    std::string deskMode = "issue";
    std::function<void(const std::string& mode)> onDeskModeChanged;
    std::function<void()> onDeskSettings;
    bool showDeskSettings = false;
    std::function<void()> onGuide;

    // Services; unset: the application's (through the dashboard options' defaults).
    std::function<std::shared_ptr<LibraryService>()> library;
    std::function<DashboardInboxPort()> inbox;
    HeaderPreferenceControls::PreferencesProvider preferences;
    // Profile menu entries; unset: the dashboard the page was opened from handles them.
    std::function<void()> onEditProfile;
    std::function<void()> onLogout;
};

// The top bar of every workspace page: back button, organization mark, library selector, bell,
// theme and language controls and profile menu; or, for the circulation desk, the scan-desk form.
// It keeps its own copy of the organizations and libraries (the workspace header lists only the
// session's libraries for non-administrators), loaded once it is first shown.
class MainPageHeader : public QWidget {
    Q_OBJECT
public:
    MainPageHeader(AppConfig& config, MainPageHeaderOptions options = {}, QWidget* parent = nullptr);

    ShellHeader* normalHeader() const { return _header; }
    ScanDeskHeader* scanDeskHeader() const { return _scanDesk; }
    const std::vector<Library>& libraries() const { return _libraries; }
    bool isContextLoaded() const { return _contextLoaded; }

    // Reloads the organizations and libraries (the scan-desk selector does it each time it opens).
    void loadOrganizationContext();
    void selectLibrary(const std::string& libraryId);
    void setDeskMode(const std::string& mode);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void loadNotifications(bool markSeen);
    DashboardScreen* dashboard() const;
    DashboardInboxPort inboxPort() const;

    AppConfig& _config;
    MainPageHeaderOptions _options;
    ShellHeader* _header = nullptr;
    ScanDeskHeader* _scanDesk = nullptr;
    std::vector<Tenant> _tenants;
    std::vector<Library> _libraries;
    std::optional<std::filesystem::path> _logoFile;
    bool _libraryMenuOpen = false;
    bool _loadStarted = false;
    bool _contextLoaded = false;
    NotificationInboxState _inbox;
};

}  // namespace shelvora
