#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::legacy_migration {

// The zone whose days the migration turns legacy dates into: the target state's "timezone"
// (normalized), UTC when blank. The remap reads legacy dates through this same zone, so a record
// migrated unchanged compares equal.
std::string legacyOrganizationZone(const nlohmann::ordered_json& targetState);
// The same, read from the local store's target state of the organization and library.
std::string legacyOrganizationZone(SqliteDatabase& store, const std::string& tenantId, const std::string& libraryId);

}  // namespace shelvora::legacy_migration
