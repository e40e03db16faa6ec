#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace shelvora {

// The organization-wide accession mode with the revision of its stored setting (0 when nothing is
// stored yet); every change names the revision it was based on.
struct CollectionAccessionModeState {
    std::string tenantId;
    std::string mode = "manual";
    std::int64_t revision = 0;

    bool operator==(const CollectionAccessionModeState&) const = default;
};

// Exactly "auto" gives "auto"; anything else (AUTO in capitals, blank, "manual") gives "manual".
inline std::string normalizeAccessionMode(std::string_view mode) { return mode == "auto" ? "auto" : "manual"; }

}  // namespace shelvora
