#include "core/database/legacy_migration/legacy_organization_zone.h"

#include "core/database/legacy_migration/legacy_source_readers.h"
#include "core/database/sqlite/modules/legacy_migration_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/timezone_utils.h"

namespace shelvora::legacy_migration {

std::string legacyOrganizationZone(const nlohmann::ordered_json& targetState) {
    const std::string stored =
        targetState.is_object() ? legacyText(targetState.value("timezone", nlohmann::ordered_json())) : std::string();
    return stored.empty() ? "UTC" : TimezoneUtils::normalizeTimezone(stored);
}

std::string legacyOrganizationZone(SqliteDatabase& store, const std::string& tenantId, const std::string& libraryId) {
    return legacyOrganizationZone(store.legacyMigration().getLegacyMigrationTargetState(tenantId, libraryId));
}

}  // namespace shelvora::legacy_migration
