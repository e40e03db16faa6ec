#include "core/services/navigation_preference_service.h"

#include <exception>

#include "core/config/app_config.h"
#include "core/services/user_preference_backend.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace {

constexpr const char* kNavigationSource = "NavigationPreferenceService";
constexpr const char* kNavigationSaveFailure = "Unable to save navigation preference.";

}  // namespace

NavigationPreferenceService::NavigationPreferenceService(AppConfig& config, UserPreferenceBackend& preferences)
    : _config(config), _preferences(preferences) {}

NavigationPreference NavigationPreferenceService::load() {
    const std::string userKey = _config.currentUserKey();
    if (userKey.empty()) return {};
    try {
        // A refused cloud read carries no value and so gives the default.
        const auto stored = _preferences.get(userKey, kPreferenceKey);
        return NavigationPreference::fromJson(stored.value.value_or(nullptr));
    } catch (const std::exception& e) {
        SupportLogger::error(kNavigationSource, "load", e.what());
    } catch (...) {
        SupportLogger::error(kNavigationSource, "load", "unknown error");
    }
    return {};
}

void NavigationPreferenceService::save(const NavigationPreference& preference) {
    const std::string userKey = _config.currentUserKey();
    if (userKey.empty()) return;
    requirePreferenceSuccess(_preferences.save(userKey, kPreferenceKey, preference.toJson()), kNavigationSaveFailure);
    SupportLogger::action(kNavigationSource, "save:" + preference.view);
}

}  // namespace shelvora
