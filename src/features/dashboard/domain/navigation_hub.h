#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/localization/navigation_hub_texts.h"
#include "features/dashboard/domain/navigation_catalogue.h"

namespace shelvora {

// The hub's two modes: where to search, or which module's reports to open. Any mode text but
// "reports" is the search mode.
enum class NavigationHubMode { Search, Reports };
NavigationHubMode navigationHubModeOf(std::string_view mode);

// A report module of the reports mode beyond the four core ones, shown by its own permission.
struct ReportHubDestination {
    std::string_view key;
    std::string_view reportModule;
    std::string_view permission;
};

// One card: what it says, the page it opens (a page and its first view; the visitor reports page
// also takes which of its two modules it may offer) and its icon.
struct NavigationHubItem {
    std::string_view title;
    std::string_view description;
    std::string permission;
    NavigationTarget target;
    std::string icon;
};

using HubPermission = std::function<bool(std::string_view)>;

// The destinations whose permission passes, in their fixed order.
std::vector<ReportHubDestination> visibleAdditionalReportHubDestinations(const HubPermission& hasPermission);

// The card of one further report destination. Throws std::invalid_argument("destination.key") for
// a key that is not one of the four.
NavigationHubItem additionalReportHubItem(const ReportHubDestination& destination, const NavigationHubTexts& texts,
                                          const HubPermission& hasPermission);

// The permitted cards of the mode, in order (computed on every build, from the permissions of
// the moment).
std::vector<NavigationHubItem> navigationHubItems(NavigationHubMode mode, const NavigationHubTexts& texts,
                                                  const HubPermission& hasPermission);

// The width of a card for the available width: four a row from 1000, two from 600, else one.
int navigationHubCardWidth(int availableWidth);

}  // namespace shelvora
