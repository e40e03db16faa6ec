#include "features/dashboard/domain/dashboard_scope_keys.h"

#include <initializer_list>

#include "core/config/app_config.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

// Stands for an absent part; a control character no stored value carries.
constexpr const char* kAbsentScopePart = "\x01none";

std::string scopePart(const std::optional<std::string>& value) { return value ? *value : kAbsentScopePart; }

std::string joinScopeParts(std::initializer_list<std::string> parts) {
    std::string key;
    bool first = true;
    for (const auto& part : parts) {
        if (!first) key += '|';
        key += part;
        first = false;
    }
    return key;
}

std::string scopeFlag(bool value) { return value ? "true" : "false"; }

}  // namespace

DashboardScopeInputs DashboardScopeInputs::of(const AppConfig& config) {
    DashboardScopeInputs inputs;
    inputs.mode = config.mode();
    inputs.tenantId = config.tenantId();
    inputs.activeLibraryId = config.activeLibraryId();
    inputs.sessionUserId = config.sessionUserId();
    inputs.sessionRole = config.sessionRole();
    inputs.userKey = config.currentUserKey();
    inputs.isAdmin = config.isAdmin();
    inputs.canRunScheduledReports =
        config.hasPermission("scheduled_reports.manage") || config.hasPermission("scheduled_reports.run");
    return inputs;
}

std::string notificationInboxScopeKey(const DashboardScopeInputs& inputs) {
    return joinScopeParts({std::string(appModeName(inputs.mode)), scopePart(inputs.tenantId), inputs.userKey});
}

std::string cloudBackupSessionKey(const DashboardScopeInputs& inputs) {
    return joinScopeParts({std::string(appModeName(inputs.mode)), scopePart(inputs.tenantId), inputs.userKey,
                           scopeFlag(inputs.isAdmin)});
}

std::string scheduledReportingScopeKey(const DashboardScopeInputs& inputs) {
    return joinScopeParts({std::string(appModeName(inputs.mode)), scopePart(inputs.tenantId),
                           scopePart(inputs.activeLibraryId), inputs.userKey});
}

bool scheduledReportRunnerEnabled(const DashboardScopeInputs& inputs) {
    return inputs.mode == AppMode::Local && !inputs.userKey.empty() && inputs.canRunScheduledReports;
}

std::string scheduledReportRunnerKey(const std::string& repositoryScopeKey, bool enabled) {
    return joinScopeParts({repositoryScopeKey, scopeFlag(enabled)});
}

bool canCheckMigrationRemap(const DashboardScopeInputs& inputs) {
    if (inputs.mode != AppMode::Local || !inputs.sessionRole) return false;
    const std::string role = toLowerAscii(*inputs.sessionRole);
    return role == "admin" || role == "owner" || role == "system_admin";
}

std::string migrationRemapScopeKey(const DashboardScopeInputs& inputs) {
    return joinScopeParts({std::string(appModeName(inputs.mode)), scopePart(inputs.activeLibraryId),
                           scopePart(inputs.sessionUserId), inputs.userKey, scopePart(inputs.sessionRole), "windows"});
}

}  // namespace shelvora
