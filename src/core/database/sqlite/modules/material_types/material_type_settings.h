#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

// The organization's material-type settings row (default key and keys offered for cataloguing),
// on the caller's connection and transaction.
namespace shelvora::material_types {

// The organization's row; a missing one is first inserted with "book" and the seed keys (insert
// or ignore, so a second first read in another process keeps the one row).
sqlite::Row readOrSeedSettings(sqlite::Connection& db, const std::string& tenantId);

// Writes the settings: the default when it is an allowed key, else "book"; the visible keys that
// are allowed, trimmed, without repeats, with the default appended. Answers the written row.
sqlite::Row writeSettings(sqlite::Connection& db, const std::string& tenantId, const std::string& defaultKey,
                          const std::vector<std::string>& visibleKeys);

// The keys appended to or removed from a list, without repeats.
std::vector<std::string> withKey(std::vector<std::string> keys, const std::string& key);
std::vector<std::string> withoutKey(std::vector<std::string> keys, const std::string& key);

}  // namespace shelvora::material_types
