#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::legacy_store {

using ClearProgress = std::function<void(int done, int total, const std::string& stage)>;

// Deletes the library's loans, copies and library catalogues (with the organization and catalogue
// records only they referred to) and the members that belong to no other library, on the
// caller's transaction. Answers the rows deleted per existing table. Throws when anything is left.
nlohmann::ordered_json clearLegacyTarget(sqlite::Connection& db, const std::string& tenantId,
                                         const std::string& libraryId, const ClearProgress& onProgress,
                                         const std::function<void(std::string_view)>& crashPoint);

}  // namespace shelvora::legacy_store
