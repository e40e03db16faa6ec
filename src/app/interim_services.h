#pragma once

#include "core/config/app_config_dependencies.h"

namespace shelvora {

// Stand-ins for the services AppConfig owns, for as long as this build has no scheduled backups
// or cloud backups. They start nothing and hold nothing.

class IdleBackupService final : public BackupService {
public:
    void initialize() override {}
};

class IdleCloudBackupService final : public CloudBackupService {};

}  // namespace shelvora
