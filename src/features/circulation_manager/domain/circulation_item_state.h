#pragma once

#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// Helpers of the desk queue, whose rows are maps of lookup results.
namespace shelvora {

// The rows without the copy (compared trimmed and in lower case). A blank id, or the word null,
// gives the list back unchanged.
std::vector<nlohmann::ordered_json> removeCirculationQueueItem(const std::vector<nlohmann::ordered_json>& rows,
                                                               std::string_view copyId);

// Whether a queued copy is on loan: not for a reservation; otherwise when it names an active
// transaction id or type.
bool circulationItemHasActiveLoan(const nlohmann::ordered_json& row);

}  // namespace shelvora
