#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "core/config/app_config_dependencies.h"

namespace shelvora {

// Stand-ins for the services AppConfig owns, for as long as this build has no service wiring,
// scheduled backups, cloud backups or organization profile store. They start nothing and hold
// nothing.

class IdleBackendManager final : public BackendManager {
public:
    void initialize(const BackendSettings&) override {}
    void rebuildServices(const BackendSettings&) override {}
};

class IdleBackupService final : public BackupService {
public:
    void initialize() override {}
};

class IdleCloudBackupService final : public CloudBackupService {};

// No organization profile is kept yet: reads find none, and a save fails rather than pretend
// that the profile was stored.
class UnavailableBusinessProfileStore final : public BusinessProfileStore {
public:
    std::optional<nlohmann::json> getUserInfo() override { return std::nullopt; }
    void saveUserInfo(const nlohmann::ordered_json& values) override;
    std::optional<nlohmann::json> getLibraryInfo() override { return std::nullopt; }
    void saveLibraryInfo(const nlohmann::ordered_json& values) override;
};

}  // namespace shelvora
