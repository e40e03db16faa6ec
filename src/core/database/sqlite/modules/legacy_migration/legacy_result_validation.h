#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::legacy_store {

// Nine counts of broken relationships in the library ("failures") and "valid" when all are 0.
// Each count is one pass over the library's rows with a lookup by key per row.
nlohmann::ordered_json validateLegacyResult(sqlite::Connection& db, const std::string& tenantId,
                                            const std::string& libraryId);

}  // namespace shelvora::legacy_store
