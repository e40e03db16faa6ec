#pragma once

#include <string>

#include "core/config/app_config.h"

namespace shelvora {

// Who asks the remap for which library, read from the application state: local mode only, the
// organization "local-organization", the active library and the signed-in staff member's id.
// The key joins what may change under an open page (mode, organization, library, user, role);
// a new key means the page's work belongs to another context.
struct MigrationRemapScope {
    static constexpr const char* kLocalOrganization = "local-organization";

    AppMode mode = AppMode::Local;
    std::string tenantId;
    std::string libraryId;
    std::string actorId;
    std::string key;
    bool administrator = false;

    static MigrationRemapScope of(const AppConfig& config);

    // Local mode, an administrator role and a signed-in staff id: only they may use the remap.
    bool accessAllowed() const { return administrator; }
    // Access and an active library: the remap may be asked.
    bool canLoad() const { return administrator && !libraryId.empty(); }
};

}  // namespace shelvora
