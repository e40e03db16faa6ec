#pragma once

#include <optional>
#include <string>

#include "core/config/app_settings.h"

namespace shelvora {

class AppConfig;

// What the dashboard's scope keys are built from: a copy of the AppConfig fields they read, so
// that the keys can be compared without holding the configuration.
struct DashboardScopeInputs {
    AppMode mode = AppMode::Local;
    std::optional<std::string> tenantId;
    std::optional<std::string> activeLibraryId;
    std::optional<std::string> sessionUserId;
    std::optional<std::string> sessionRole;
    std::string userKey;  // AppConfig::currentUserKey
    bool isAdmin = false;
    // Holds "scheduled_reports.manage" or "scheduled_reports.run".
    bool canRunScheduledReports = false;

    static DashboardScopeInputs of(const AppConfig& config);
};

// Keys of the session-bound work: parts joined with "|", an absent part written as a placeholder
// no stored value has, flags as "true"/"false". A change of key restarts that work.
std::string notificationInboxScopeKey(const DashboardScopeInputs& inputs);
std::string cloudBackupSessionKey(const DashboardScopeInputs& inputs);
// The scheduled-reporting repository's own scope (mode, organization, library, user) until that
// repository exists.
std::string scheduledReportingScopeKey(const DashboardScopeInputs& inputs);
bool scheduledReportRunnerEnabled(const DashboardScopeInputs& inputs);
std::string scheduledReportRunnerKey(const std::string& repositoryScopeKey, bool enabled);
// Local mode and a management role ("admin", "owner", "system_admin", any case); no role: false.
bool canCheckMigrationRemap(const DashboardScopeInputs& inputs);
std::string migrationRemapScopeKey(const DashboardScopeInputs& inputs);

}  // namespace shelvora
