#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/iso_time.h"

namespace shelvora {

// One row of the run log report_runs: what was run, by whom, for which libraries and how it went.
struct ReportRunEntry {
    std::string tenantId;
    std::string userId;
    std::string module;
    std::string reportKey;
    // "view", "preview", or the export format ("excel", "csv", "pdf", "word").
    std::string action;
    nlohmann::ordered_json configuration = nlohmann::ordered_json::object();
    std::int64_t durationMs = 0;
    std::string outcome = "succeeded";
    std::int64_t rowCount = 0;
};

namespace ReportRunLog {

// The library a run is logged under: the one entry of the configuration's "library_ids" when it
// holds exactly one, else its "library_id" as text, else none.
std::optional<std::string> loggedLibrary(const nlohmann::ordered_json& configuration);

// Appends the row with a new time-ordered id; generated, created and updated at `now`.
void insert(sqlite::Connection& db, const ReportRunEntry& entry, SystemTime now);

}  // namespace ReportRunLog
}  // namespace shelvora
