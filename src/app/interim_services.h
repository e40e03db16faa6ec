#pragma once

#include "core/config/app_config_dependencies.h"

namespace shelvora {

// Stand-in for the cloud backup service AppConfig owns, for as long as this build has no cloud
// backups. It starts nothing and holds nothing.

class IdleCloudBackupService final : public CloudBackupService {};

}  // namespace shelvora
