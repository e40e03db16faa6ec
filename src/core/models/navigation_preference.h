#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// The sidebar's view for one user: every menu entry ("all") or only the chosen ones ("quick").
struct NavigationPreference {
    static constexpr const char* kViewAll = "all";
    static constexpr const char* kViewQuick = "quick";

    std::string view = kViewAll;
    // The menu entries of the quick view, in the user's order, without repeats or empty ids.
    std::vector<std::string> quickIds;

    // A stored value as the sidebar reads it. Anything but an object gives the default. "view" is
    // "quick" only when it is exactly that; the ids come from "quickIds", else "quick_ids": text
    // items only, trimmed, empty ones and repeats (after the first) dropped.
    static NavigationPreference fromJson(const nlohmann::ordered_json& value);
    // {"view": ..., "quickIds": [...]} in that order.
    nlohmann::ordered_json toJson() const;

    bool operator==(const NavigationPreference&) const = default;
};

}  // namespace shelvora
