#pragma once

#include <optional>
#include <string>
#include <vector>

// The cached copy count of a periodical holding's current issue. The migration that adds the
// cache fills it with this rule; the catalogue store recomputes it with the same rule whenever it
// refreshes a periodical's summary.
namespace shelvora::migrations {

// One live copy of the holding, as stored.
struct PeriodicalIssueCopy {
    std::optional<std::string> status;        // copies.status
    std::optional<std::string> metadataJson;  // copies.copy_metadata_json (a JSON object)
    std::optional<std::string> createdAt;     // copies.created_at
};

// Copies are grouped into issues (by their issue key fields, else one issue per copy); issues whose
// every copy is archived are passed over; of the rest the newest by issue date (else by position
// in the list, later first) gives the result: its copies that arrived (no-arrival placeholders do
// not count). 0 when no issue is left. `copies` are in stored order (oldest first).
int currentPeriodicalIssueCount(const std::vector<PeriodicalIssueCopy>& copies);

}  // namespace shelvora::migrations
