#pragma once

#include <memory>
#include <string>

#include "core/config/app_settings.h"

namespace shelvora {

class AppConfig;
class UserPreferenceBackend;

// Keeps the theme (system, light or dark) with the user who chose it, under "interface.theme".
// Built for one use and dropped; what must outlive it (the scope last restored and the count of
// theme choices) is kept per AppConfig object and shared by every service built on that object.
class ThemePreferenceService {
public:
    static constexpr const char* kPreferenceKey = "interface.theme";

    // preferences must be the store of the current mode; both references outlive the service.
    ThemePreferenceService(AppConfig& config, UserPreferenceBackend& preferences);

    // The mode's name, "|" and the current user key as AppConfig holds it (not trimmed).
    std::string scope() const;
    static std::string scopeOf(const AppConfig& config);

    // Applies the user's stored theme, once per scope: nothing without a user key or when this
    // scope was already restored. A theme picked on the login screen is stored for the user
    // instead. A stored theme is applied only while the scope is unchanged and no theme was
    // chosen meanwhile. Failures are logged and swallowed.
    void restore();

    // Applies the chosen theme, then stores it for the user (nothing is stored without a user
    // key). Nothing happens when it is already the theme. On failure the previous theme is put
    // back (while the scope is unchanged) and the error is rethrown.
    void save(ThemeMode mode);

private:
    struct SharedState;
    static std::shared_ptr<SharedState> sharedStateOf(AppConfig& config);

    AppConfig& _config;
    UserPreferenceBackend& _preferences;
    std::shared_ptr<SharedState> _state;
};

}  // namespace shelvora
