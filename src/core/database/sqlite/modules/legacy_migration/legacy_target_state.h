#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/database/legacy_migration/legacy_target_lookup.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

// What the library migrated into holds already: the freshness counts and the organization's
// types, plans and material types, and the conversion's probes against its records.
namespace shelvora::legacy_store {

using Json = nlohmann::ordered_json;

Json readTargetState(sqlite::Connection& db, const std::string& tenantId, const std::string& libraryId);

// Each probe is one lookup through an index of the store (unique codes, Member ID values, user
// ids, invoice numbers of the library).
std::unique_ptr<legacy_migration::LegacyTargetLookup> makeStoreTargetLookup(SqliteDatabase& database,
                                                                           std::string tenantId,
                                                                           std::string libraryId,
                                                                           const Json& targetState);

}  // namespace shelvora::legacy_store
