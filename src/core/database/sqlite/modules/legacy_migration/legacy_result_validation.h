#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::legacy_store {

// Nine counts of broken relationships in the library ("failures") and "valid" when all are 0.
// A count of rows whose parent is missing reads the linking column's values in key order and
// reads whole rows only for the values that name no parent.
nlohmann::ordered_json validateLegacyResult(sqlite::Connection& db, const std::string& tenantId,
                                            const std::string& libraryId);

}  // namespace shelvora::legacy_store
