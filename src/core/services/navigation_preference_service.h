#pragma once

#include "core/models/navigation_preference.h"

namespace shelvora {

class AppConfig;
class UserPreferenceBackend;

// Keeps the sidebar's view with the user, under "navigation.sidebar". Built for one use.
class NavigationPreferenceService {
public:
    static constexpr const char* kPreferenceKey = "navigation.sidebar";

    // preferences must be the store of the current mode; both references outlive the service.
    NavigationPreferenceService(AppConfig& config, UserPreferenceBackend& preferences);

    // The user's stored view; the default (all entries, no quick ids) without a user key, when
    // nothing usable is stored, when the cloud refuses, and on any failure (which is logged).
    NavigationPreference load();
    // Stores the view for the user; nothing without a user key. Failures are thrown.
    void save(const NavigationPreference& preference);

private:
    AppConfig& _config;
    UserPreferenceBackend& _preferences;
};

}  // namespace shelvora
