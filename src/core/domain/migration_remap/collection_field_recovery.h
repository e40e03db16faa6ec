#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shelvora {

// Recovery of catalogue data fields that a legacy migration left out: a field may only be filled
// while it is missing, has never been set by a remap, and does not contradict what the catalogue
// record shows elsewhere.
class CollectionFieldRecovery {
public:
    using Json = nlohmann::ordered_json;

    // Only "local_metadata_json.dataFields.<group>.<key>" of library catalogues.
    static bool allows(std::string_view table, std::string_view field);
    // Why the proposed value may not be recovered, or nothing when it may. The baseline and the
    // canonical value are value maps when given.
    static std::optional<std::string> blockedReason(const std::optional<Json>& baseline,
                                                    const std::optional<Json>& canonical, const Json& current,
                                                    std::string_view field, const Json& proposed,
                                                    std::string_view table);
    // The record prepared for recovery: flagged, its source values reduced to recoverable fields
    // and its source fields to those that remain.
    static Json project(const Json& record);
};

}  // namespace shelvora
