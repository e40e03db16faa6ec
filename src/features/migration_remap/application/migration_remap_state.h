#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// Everything the remap screen shows, as one copy taken from the coordinator. Maps that are not
// set yet are JSON null.
struct MigrationRemapState {
    using Json = nlohmann::ordered_json;

    // "loading", "refreshing", "selecting", "preparing", "staging", "analyzing", "applying",
    // "exporting"; empty while idle.
    std::string phase;
    // The code of the last failed operation, without a "remap_" prefix.
    std::optional<std::string> error;
    Json eligibility = nullptr;
    Json run = nullptr;
    Json sourceHeader = nullptr;
    std::optional<std::string> sourcePath;
    bool legacySourcePrepared = false;
    // "<source table>:<target table>" to target field to chosen legacy column.
    Json mappingChoices = Json::object();

    std::vector<Json> items;
    long long page = 1;
    long long perPage = 25;
    long long total = 0;
    std::optional<std::string> status;
    std::string entity = "collection";

    std::set<std::string> selected;
    std::set<std::string> excluded;
    bool allMatching = false;
    long long selectableTotal = 0;

    Json preview = nullptr;
    long long appliedCount = 0;
    long long alreadyAppliedCount = 0;
    bool applyCompleted = false;

    long long processed = 0;
    long long recordCount = 0;

    bool busy() const { return !phase.empty(); }
    // With all matching, the selectable total less the exclusions (never below 0); else the
    // number of selected ids.
    long long selectedCount() const;
    // The findings' page count: at least 1, at most 1,000,000.
    long long findingsPageCount() const;
};

}  // namespace shelvora
