#pragma once

#include "core/database/sqlite/sqlite_connection.h"

// Whether a staged import row carries import errors of its own, stored on the row at append, so
// that the errors-only page, its count and its order come from one partial index instead of
// reading every payload.
namespace shelvora::collection {

inline constexpr const char* kImportErrorFlagColumn = "has_import_errors";
// The condition of the errors-only page; the partial index has exactly this condition.
inline constexpr const char* kImportErrorRowCondition = "(status = 'failed' OR has_import_errors = 1)";

// Adds the flag column (filled once from the stored payloads) and the partial index on the
// import rows table when they are missing; does nothing without the table. All or nothing.
void ensureImportErrorFlag(sqlite::Connection& db);

}  // namespace shelvora::collection
