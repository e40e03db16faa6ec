#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/return_resolution.h"

namespace shelvora {

// The outcome of resolving several returns one after another. A run stops at its first failure
// or cancellation; rows resolved before it stay resolved.
struct SequentialReturnResult {
    // Per attempted row: {"status": "success", "item", "result"}, {"status": "failed", "error"},
    // or {"status": "failed"} alone for a row without a transaction id.
    std::vector<nlohmann::ordered_json> items;
    std::vector<std::string> completedTransactionIds;
    int failed = 0;
    bool cancelled = false;
    // The error that stopped the run, for callers that branch on its type.
    std::exception_ptr error;

    // {"success", "failed", "items", "completedTransactionIds", "cancelled"}.
    nlohmann::ordered_json toJson() const;
};

// The four steps a run delegates. Each is called on the caller's thread, one at a time.
struct SequentialReturnSteps {
    // The request for the row, or nothing to cancel the run.
    std::function<std::optional<ReturnResolutionRequest>(nlohmann::ordered_json& row, std::size_t index)> buildRequest;
    // Applies the request; answers the service result.
    std::function<nlohmann::ordered_json(const ReturnResolutionRequest& request)> submit;
    std::function<void(const nlohmann::ordered_json& row, std::size_t index, const nlohmann::ordered_json& result,
                       const ReturnResolutionRequest& request)>
        onResolved;
    // Called once, for the row whose step failed.
    std::function<void(const nlohmann::ordered_json& row, std::size_t index, std::exception_ptr error)> onFailure;
};

// Resolves the rows strictly in order. `rows` are the caller's own maps: a step may write fresh
// loan fields into them.
SequentialReturnResult runSequentialReturnResolutions(std::vector<nlohmann::ordered_json>& rows,
                                                      const SequentialReturnSteps& steps);

// The text form of an error carried by a run ("error" of a failed item, log lines).
std::string returnRunErrorText(std::exception_ptr error);

}  // namespace shelvora
