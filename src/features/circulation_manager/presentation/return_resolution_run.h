#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

class CirculationDeskState;

// Resolves the rows one after another: asks the condition when a row has none, returns plainly
// what comes back in order with nothing due, and otherwise opens the resolution dialog. Service
// calls run on workers while the page stays responsive. Answers the run's wire map
// ({"success", "failed", "items", "completedTransactionIds", "cancelled"}); `rows` receive fresh
// loan data after a refusal that calls for it.
nlohmann::ordered_json resolveReturnsSequentially(std::vector<nlohmann::ordered_json>& rows, CirculationDeskState& desk);

// "ok", "lost" or "damaged"; nothing when cancelled or the page is gone.
std::optional<std::string> chooseReturnCondition(const nlohmann::ordered_json& row, CirculationDeskState& desk);

// The records views' lost-item flows: settle a loss ("collected", "settled_externally", "waived"),
// or check in a found item after a confirmation.
void resolveLostItem(const nlohmann::ordered_json& row, const std::string& resolution, CirculationDeskState& desk);
void recoverLostItem(const nlohmann::ordered_json& row, CirculationDeskState& desk);

}  // namespace shelvora
