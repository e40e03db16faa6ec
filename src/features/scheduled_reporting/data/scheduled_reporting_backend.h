#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/config/app_settings.h"

namespace shelvora {

class AppConfig;
class SecureApiClient;
class SqliteDatabase;

// What scheduled reporting reads anew at every use: the application state, the local store and
// the REST client, and the per-user folder its report files live under.
struct ScheduledReportingBackend {
    std::function<AppMode()> mode;
    std::function<std::optional<std::string>()> tenantId;
    std::function<std::string()> currentUserKey;
    std::function<std::optional<std::string>()> activeLibraryId;
    std::function<bool(std::string_view key)> hasPermission;
    std::function<std::string()> timezone;
    std::function<std::string()> dateTimeFormat;
    std::function<std::string()> timeFormat;
    // The organization's own name, which reports carry in their heading.
    std::function<std::optional<std::string>()> establishmentName;
    std::function<SqliteDatabase&()> localDatabase;
    std::function<std::shared_ptr<SecureApiClient>()> cloudApi;
    std::function<std::filesystem::path()> applicationSupportDirectory;

    static ScheduledReportingBackend forAppConfig(AppConfig& config);
};

}  // namespace shelvora
