#pragma once

#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora::desk_renewal {

using Json = nlohmann::ordered_json;

struct EligibilityOutcome {
    Json eligibility;         // the policy answer with its items merged over the queued loans
    std::vector<Json> queue;  // every loan with "renewAllowed", "renewReason", dates and selection
};

// Lays the renew-mode policy answer over the queued loans (matched by copy id). A loan the answer
// does not name, or does not allow, is blocked and unselected.
EligibilityOutcome applyRenewEligibility(const Json& answer, const std::vector<Json>& queue);

// After the policy could not be asked: every loan blocked and unselected.
std::vector<Json> blockAllRenewals(std::vector<Json> queue);

}  // namespace shelvora::desk_renewal
