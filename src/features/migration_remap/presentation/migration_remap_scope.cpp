#include "features/migration_remap/presentation/migration_remap_scope.h"

#include "core/utils/text.h"

namespace shelvora {

MigrationRemapScope MigrationRemapScope::of(const AppConfig& config) {
    MigrationRemapScope scope;
    scope.mode = config.mode();
    const bool local = scope.mode == AppMode::Local;
    scope.tenantId = local ? kLocalOrganization : config.tenantId().value_or("");
    scope.libraryId = config.activeLibraryId().value_or("");
    // The store knows staff by id; the e-mail that currentUserKey may fall back to names nobody.
    scope.actorId = config.sessionUserId().value_or("");
    const std::string role = toLowerAscii(config.sessionRole().value_or(""));
    scope.administrator = local && !scope.actorId.empty() &&
                          (role == "admin" || role == "owner" || role == "system_admin");
    scope.key = std::string(appModeName(scope.mode)) + "|" + config.tenantId().value_or("") + "|" + scope.libraryId +
                "|" + scope.actorId + "|" + config.currentUserKey() + "|" + config.sessionRole().value_or("");
    return scope;
}

}  // namespace shelvora
