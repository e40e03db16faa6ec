#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::legacy_store {

// Opens another connection to the file of the store's connection that reads its committed rows.
using ReaderOpening = std::function<sqlite::Connection()>;

// Nine counts of broken relationships in the library ("failures") and "valid" when all are 0.
// A count of rows whose parent is missing reads the linking column's values in key order and
// reads whole rows only for the values that name no parent. With openReader, and outside a
// transaction of db, the counts are shared out over db and readers it opens: the caller keeps
// every writer out until it returns, so that all of them read the same rows.
nlohmann::ordered_json validateLegacyResult(sqlite::Connection& db, const std::string& tenantId,
                                            const std::string& libraryId, const ReaderOpening& openReader = {});

}  // namespace shelvora::legacy_store
