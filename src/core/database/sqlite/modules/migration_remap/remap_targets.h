#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/migration_remap/remap_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::remap {

// A JSON value bound as an SQL value: maps and lists as their JSON text.
sqlite::Value bindable(const Json& value);

// The row of a known table with that id, or nothing (also for an unknown or missing table).
std::optional<Json> rowById(sqlite::Connection& db, const std::string& table, const Json& id);

// The one mapping of a legacy row to a target table in the run's legacy migration; nothing when
// there is none or more than one.
std::optional<Json> rootMapping(sqlite::Connection& db, const Json& run, const std::string& sourceTable,
                                const std::string& sourceKey, const std::string& targetTable);

// The migrated record a staged record describes: {"row", "target_id", "mapping"[, "derived"]}, or
// {"reason"[, "target_id"]} with "missing_target", "scope_conflict", "unproven_identity" or
// "ambiguous_match". Never raises for what it finds.
Json resolveTarget(sqlite::Connection& db, const Json& run, const Json& record);

// Whether the row lies inside the run's organization and library (not deleted; a member or
// catalogue shared with another library is outside).
bool inScope(sqlite::Connection& db, const Json& run, const std::string& table, const Json& row);

}  // namespace shelvora::remap
