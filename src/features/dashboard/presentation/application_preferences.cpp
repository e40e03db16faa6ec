#include "features/dashboard/presentation/application_preferences.h"

#include <memory>

#include "core/config/app_config.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/user_preference_backend.h"

namespace shelvora {

namespace {

class CloudDashboardPreferences final : public UserPreferenceBackend {
public:
    UserPreferenceResult get(std::string_view, std::string_view) override { return {true, std::nullopt, std::nullopt}; }
    UserPreferenceResult save(std::string_view, std::string_view, const nlohmann::ordered_json&) override {
        return {false, std::nullopt, std::nullopt};
    }
};

}  // namespace

HeaderPreferenceControls::PreferencesProvider applicationPreferences(AppConfig& config) {
    AppConfig* owner = &config;
    return [owner]() -> UserPreferenceBackend& {
        static CloudDashboardPreferences cloud;
        if (owner->mode() == AppMode::Cloud) return cloud;
        // Called on a worker; each worker keeps its own view of the store.
        thread_local std::unique_ptr<LocalUserPreferenceBackend> local;
        local = std::make_unique<LocalUserPreferenceBackend>(SqliteDatabase::instance().users());
        return *local;
    };
}

}  // namespace shelvora
