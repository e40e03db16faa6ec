#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "core/config/app_settings.h"

class QMenu;
class QThreadPool;
class QToolButton;

namespace shelvora {

class AppConfig;
class AppConfigNotifier;
class ButtonIconSpinner;
class UserPreferenceBackend;

// The theme and language buttons of the page headers. The theme is kept per user (through
// ThemePreferenceService), the language for the whole installation (AppConfig::setLanguage);
// both save and rebuild services, so both run off the UI thread. A theme choice made while one is
// being saved is dropped; a failed save shows a notification and leaves the theme as it was.
class HeaderPreferenceControls : public QWidget {
    Q_OBJECT
public:
    // Called on a worker: the user-preference store of the current mode.
    using PreferencesProvider = std::function<UserPreferenceBackend&()>;

    // `config` and what `preferences` answers outlive the controls. `notifier` (may be null) tells
    // of AppConfig's changes; the controls then redraw and restore the theme of a new user.
    HeaderPreferenceControls(AppConfig& config, PreferencesProvider preferences, AppConfigNotifier* notifier,
                             bool compact = false, QWidget* parent = nullptr);
    ~HeaderPreferenceControls() override;

    void selectTheme(ThemeMode mode);
    void selectLanguage(const std::string& code);
    // Redraws from AppConfig and restores the user's theme when the preference scope changed.
    void configChanged();

    bool isSaving() const { return _saving; }
    QToolButton* themeButton() const { return _themeButton; }
    QToolButton* languageButton() const { return _languageButton; }
    QMenu* themeMenu() const { return _themeMenu; }
    QMenu* languageMenu() const { return _languageMenu; }
    // Where saves run (tests pass their own pool).
    void setBackgroundPool(QThreadPool* pool) { _pool = pool; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuildMenus();
    void refreshButtons();
    void restoreTheme();

    AppConfig& _config;
    PreferencesProvider _preferences;
    bool _compact;
    QThreadPool* _pool = nullptr;
    QToolButton* _themeButton = nullptr;
    QToolButton* _languageButton = nullptr;
    QMenu* _themeMenu = nullptr;
    QMenu* _languageMenu = nullptr;
    QPointer<ButtonIconSpinner> _spinner;
    bool _saving = false;
    bool _styledDark = false;
    std::optional<std::string> _restoredScope;
};

}  // namespace shelvora
