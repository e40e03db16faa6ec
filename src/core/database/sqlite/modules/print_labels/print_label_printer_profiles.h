#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/modules/print_labels/print_label_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// Label printer calibration profiles per organization and user. A user's saved copy of a
// built-in profile is reported under the built-in's id. Steps on the caller's connection.
namespace shelvora::print_labels {

inline constexpr const char* kProfileWithoutUser = "Unable to save printer calibration without a user.";
inline constexpr const char* kProfileNotAvailable = "Printer profile is not available to this user.";

// "preset-print-label-a4-sheet", "preset-print-label-roll-gap", "preset-print-label-thermal-300".
bool isBuiltInProfileId(const std::string& id);
Json serializeProfileRow(const sqlite::Row& row);
// With a user key: the organization's shared profiles and the user's own; without one, every
// user's. One entry per reported id (the user's own row, else a shared one, wins a repeat) and
// one default: the user's own, else a shared one, else the first.
std::vector<Json> profileRows(sqlite::Connection& db, const std::string& tenantId, const std::string& userKey);
// Saves a new profile, or updates one of the user's own (a built-in id finds the user's copy of
// it); for the caller's transaction. A default clears the user's other defaults.
Json saveProfile(const SqliteDatabase& database, sqlite::Connection& db, const Json& profile,
                 const std::string& tenantId, const std::string& userKey);
// Marks the profile deleted when it is one of the given user keys' rows in the organization.
int deleteProfile(const SqliteDatabase& database, sqlite::Connection& db, const std::string& id,
                  const std::string& tenantId, const std::vector<std::string>& userKeys);

}  // namespace shelvora::print_labels
