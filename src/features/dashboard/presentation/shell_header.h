#pragma once

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/models/dashboard_notification_item.h"
#include "core/models/library.h"
#include "core/widgets/header_preference_controls.h"
#include "features/dashboard/domain/header_layout_rules.h"
#include "features/dashboard/presentation/shell_header_texts.h"

class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;

namespace shelvora {

class AppConfig;
class AppConfigNotifier;

// The signed-in user's role as the header names it: the library's own name for a staff role, the
// built-in roles in the interface language.
std::string shellRoleLabel(const AppConfig& config);

// What the header shows; the page that owns it keeps it and hands it over after each change.
struct ShellHeaderState {
    Tenant tenant;
    Library activeLibrary;
    std::vector<Library> libraries;
    std::optional<std::filesystem::path> logoFile;
    bool libraryMenuOpen = false;
    std::vector<DashboardNotificationItem> inboxItems;
    bool inboxLoading = false;
    bool inboxError = false;
    int unread = 0;
};

// What the header's controls ask of the page.
struct ShellHeaderActions {
    std::function<void()> onMenu;  // dashboard form, narrow windows
    std::function<void()> onBack;  // workspace form
    std::function<void(bool open)> onLibraryMenuOpen;
    std::function<void(const std::string& libraryId)> onSelectLibrary;
    std::function<void()> onInboxOpened;
    std::function<void()> onInboxRetry;
    std::function<void()> onEditProfile;
    std::function<void()> onLogout;
    HeaderPreferenceControls::PreferencesProvider preferences;
    AppConfigNotifier* notifier = nullptr;
};

// The bar at the top of the dashboard and of every workspace page: a menu or back button, the
// organization mark, the library selector (organization over library), the notification bell with
// its inbox, the theme and language controls and the profile menu. Its row follows the window's
// width (desktop from 1024; compact below 520 or 560 by form).
class ShellHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 80;

    ShellHeader(AppConfig& config, ShellHeaderForm form, ShellHeaderActions actions, QWidget* parent = nullptr);

    void setState(const ShellHeaderState& state);
    const ShellHeaderState& state() const { return _state; }
    // Lays the row out for a window this wide (the header follows its window by itself).
    void arrangeFor(int windowWidth);
    const ShellHeaderLayout& currentLayout() const { return _layout; }

    QToolButton* menuButton() const { return _menuButton; }
    QToolButton* backButton() const { return _backButton; }
    QWidget* organizationMark() const { return _mark; }
    QToolButton* librarySelector() const { return _selector; }
    QMenu* libraryMenu() const { return _libraryMenu; }
    QToolButton* bellButton() const { return _bell; }
    QLabel* badge() const { return _badge; }
    QMenu* inboxMenu() const { return _inboxMenu; }
    QToolButton* profileButton() const { return _profile; }
    QMenu* profileMenu() const { return _profileMenu; }
    HeaderPreferenceControls* preferenceControls() const { return _preferences; }

    // The menus' entries as built from the state now (the menus fill themselves when they open).
    void fillLibraryMenu();
    void fillInboxMenu();
    void fillProfileMenu();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void elideSelectorNames();
    void refresh();
    void refreshLogo();
    void refreshProfileTrigger();
    void rebuildPreferences();
    QString displayName() const;

    AppConfig& _config;
    ShellHeaderForm _form;
    ShellHeaderActions _actions;
    ShellHeaderState _state;
    ShellHeaderLayout _layout;
    int _windowWidth = -1;
    WindowWidthWatch* _windowWatch = nullptr;

    QWidget* _row = nullptr;
    QHBoxLayout* _rowLayout = nullptr;
    QToolButton* _menuButton = nullptr;
    QToolButton* _backButton = nullptr;
    QWidget* _mark = nullptr;
    QToolButton* _selector = nullptr;
    QLabel* _tenantName = nullptr;
    QLabel* _libraryName = nullptr;
    QLabel* _chevron = nullptr;
    QMenu* _libraryMenu = nullptr;
    QToolButton* _bell = nullptr;
    QLabel* _badge = nullptr;
    QMenu* _inboxMenu = nullptr;
    HeaderPreferenceControls* _preferences = nullptr;
    bool _preferencesCompact = false;
    QToolButton* _profile = nullptr;
    QLabel* _avatar = nullptr;
    QLabel* _rolePill = nullptr;
    QMenu* _profileMenu = nullptr;
};

}  // namespace shelvora
