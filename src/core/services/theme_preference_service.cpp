#include "core/services/theme_preference_service.h"

#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <optional>

#include "core/config/app_config.h"
#include "core/services/user_preference_backend.h"
#include "core/utils/support_logger.h"

namespace shelvora {

struct ThemePreferenceService::SharedState {
    std::mutex mutex;
    std::optional<std::string> restoredScope;
    std::uint64_t revision = 0;
};

namespace {

constexpr const char* kSource = "ThemePreferenceService";
constexpr const char* kLoadFailure = "Unable to load theme preference.";
constexpr const char* kSaveFailure = "Unable to save theme preference.";

std::optional<ThemeMode> themeModeNamed(const std::string& name) {
    for (const ThemeMode mode : {ThemeMode::System, ThemeMode::Light, ThemeMode::Dark}) {
        if (themeModeName(mode) == name) return mode;
    }
    return std::nullopt;
}

std::string describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

// The shared state of one AppConfig. The registry holds it weakly; the strong reference rides in
// a listener registered on that AppConfig, so the state lives exactly as long as the AppConfig's
// listener list, and a later AppConfig at the same address finds an expired entry and starts
// afresh.
std::shared_ptr<ThemePreferenceService::SharedState> ThemePreferenceService::sharedStateOf(AppConfig& config) {
    static std::mutex registryMutex;
    static std::map<const AppConfig*, std::weak_ptr<SharedState>> registry;

    std::lock_guard lock(registryMutex);
    std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });
    if (const auto it = registry.find(&config); it != registry.end()) {
        if (auto state = it->second.lock()) return state;
    }
    auto state = std::make_shared<SharedState>();
    config.addListener([state] {});
    registry[&config] = state;
    return state;
}

ThemePreferenceService::ThemePreferenceService(AppConfig& config, UserPreferenceBackend& preferences)
    : _config(config), _preferences(preferences), _state(sharedStateOf(config)) {}

std::string ThemePreferenceService::scope() const { return scopeOf(_config); }

std::string ThemePreferenceService::scopeOf(const AppConfig& config) {
    return std::string(appModeName(config.mode())) + "|" + untrimmedCurrentUserKey(config);
}

void ThemePreferenceService::restore() {
    const std::string userKey = _config.currentUserKey();
    const std::string restoring = scope();
    if (userKey.empty()) return;
    std::uint64_t revision = 0;
    {
        std::lock_guard lock(_state->mutex);
        if (_state->restoredScope == restoring) return;
        _state->restoredScope = restoring;
        revision = _state->revision;
    }
    try {
        // A theme picked on the login screen is already shown; it becomes the user's choice.
        if (const auto picked = _config.takePendingLoginThemeMode()) {
            const std::string name(themeModeName(*picked));
            requirePreferenceSuccess(_preferences.save(userKey, kPreferenceKey, name), kSaveFailure);
            SupportLogger::action(kSource, "restore-login-selection:" + name);
            return;
        }
        const auto stored = _preferences.get(userKey, kPreferenceKey);
        requirePreferenceSuccess(stored, kLoadFailure);
        if (!stored.value || !stored.value->is_string()) return;
        const auto mode = themeModeNamed(stored.value->get<std::string>());
        if (!mode) return;
        // A theme chosen while the stored one was read, or another user's scope, wins.
        bool unchanged = false;
        {
            std::lock_guard lock(_state->mutex);
            unchanged = _state->revision == revision;
        }
        if (unchanged && scope() == restoring && *mode != _config.themeMode()) _config.setThemeMode(*mode);
    } catch (...) {
        SupportLogger::error(kSource, "restore", describe(std::current_exception()));
    }
}

void ThemePreferenceService::save(ThemeMode mode) {
    const ThemeMode previous = _config.themeMode();
    if (mode == previous) return;
    const std::string saving = scope();
    const std::string userKey = _config.currentUserKey();
    {
        std::lock_guard lock(_state->mutex);
        ++_state->revision;
    }
    try {
        _config.setThemeMode(mode);
        const std::string name(themeModeName(mode));
        if (!userKey.empty()) {
            requirePreferenceSuccess(_preferences.save(userKey, kPreferenceKey, name), kSaveFailure);
        }
        SupportLogger::action(kSource, "select:" + name);
    } catch (...) {
        if (scope() == saving) _config.setThemeMode(previous);
        SupportLogger::error(kSource, "save", describe(std::current_exception()));
        throw;
    }
}

}  // namespace shelvora
