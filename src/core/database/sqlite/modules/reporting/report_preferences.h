#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/iso_time.h"

// A person's report definitions as the reports workspace lists them (with their favourites,
// use and preferred configuration, and the filter options of their libraries), their saved report
// views and their per-report preferences, in local mode. Each call checks the module permission
// first; refusals are StateErrors with the sentences the screens show.
namespace shelvora::ReportPreferences {

inline constexpr std::string_view kViewNameRequired = "A saved view needs a name of at most 150 characters.";
inline constexpr std::string_view kViewChanged = "This saved view has changed. Refresh and try again.";
inline constexpr std::string_view kViewGone = "This saved view no longer exists. Refresh and try again.";
inline constexpr std::size_t kMaxViewName = 150;
inline constexpr std::size_t kMaxConfigurationBytes = 65536;

// The module's definitions, each with "is_favorite", "last_used_at", "usage_count",
// "preferred_configuration" and "filter_options".
nlohmann::ordered_json definitions(sqlite::Connection& db, const std::string& tenantId, const std::string& userId,
                                   const std::string& module);

// The person's saved views of the module, newest first, each with its decoded "configuration".
nlohmann::ordered_json savedViews(sqlite::Connection& db, const std::string& tenantId, const std::string& userId,
                                  const std::string& module);

// Stores a view ({"module", "report_key", "name", "configuration", "library_id", and "id" with
// "version" to change one}); a view of the same report and name is replaced. Answers the stored view.
nlohmann::ordered_json saveView(sqlite::Connection& db, const std::string& tenantId, const std::string& userId,
                                const nlohmann::ordered_json& view, SystemTime now);

// Removes one of the person's own saved views of the module; nobody else's view, nor one of another
// module or organization, is touched. Schedules made from the view stay and report it missing.
void deleteView(sqlite::Connection& db, const std::string& tenantId, const std::string& userId,
                const std::string& module, const std::string& viewId);

// Sets the favourite mark and the preferred configuration of one report; one left out is cleared.
void updatePreference(sqlite::Connection& db, const std::string& tenantId, const std::string& userId,
                      const std::string& module, const std::string& reportKey, std::optional<bool> isFavorite,
                      const std::optional<nlohmann::ordered_json>& preferredConfiguration, SystemTime now);

// Counts one use of the report and keeps its time.
void noteUse(sqlite::Connection& db, const std::string& tenantId, const std::string& userId,
             const std::string& reportKey, SystemTime now);

}  // namespace shelvora::ReportPreferences
