#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/config/app_settings.h"

namespace shelvora {

// The badge counts of the sidebar entries, by count key ("members", "service_requests", ...).
struct NavigationCounts {
    std::map<std::string, std::int64_t> counts;

    // The map's "counts" (absent or null: no counts). A "counts" that is not a map, or a count
    // that is not a number, throws std::invalid_argument; fractions are dropped.
    static NavigationCounts fromJson(const nlohmann::ordered_json& map);
    // {"counts": {...}}
    nlohmann::ordered_json toJson() const;

    bool operator==(const NavigationCounts&) const = default;
};

// "<mode>|<organization>|<user key>|<library or null>": counts that arrive for a scope that is
// no longer current are dropped by comparing these keys.
std::string navigationCountScopeKey(AppMode mode, std::string_view organizationId, std::string_view userKey,
                                    const std::optional<std::string>& libraryId);

// The badge text: 999 -> "999", 1999 -> "1.99k", 2500000 -> "2.5m" (truncated, never rounded up).
std::string compactNavigationCount(std::int64_t count);

}  // namespace shelvora
