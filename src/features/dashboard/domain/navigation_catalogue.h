#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/navigation_preference.h"

namespace shelvora {

class AppConfig;
class AppLocalizations;

// The collapsible groups of the sidebar, in display order.
enum class NavigationGroup {
    CollectionManager,
    CirculationManager,
    MemberManager,
    AccountsManager,
    VisitorManager,
    AdvancedManager,
    Settings,
    Help,
    About,
};
inline constexpr std::size_t kNavigationGroupCount = 9;

// What a row or destination opens: a workspace page by its type name and the view, tab, module
// or mode it starts on; a help link ("HelpLink", view "guide"...); the software information
// dialog ("SoftwareInformation"). `sections` lists the parts a page may show (visitor reports).
struct NavigationTarget {
    std::string page;
    std::string view;
    std::vector<std::string> sections;

    bool operator==(const NavigationTarget&) const = default;
};

enum class NavigationRowKind { Item, GroupHeader, GroupEntry };

// One row of the full sidebar.
struct NavigationRow {
    NavigationRowKind kind = NavigationRowKind::Item;
    std::string icon;
    std::string label;
    bool active = false;
    // Group headers: their group and whether it is expanded; entries: the group they belong to.
    std::optional<NavigationGroup> group;
    bool expanded = false;
    // Absent: the row does nothing when chosen (the Dashboard item; headers toggle their group).
    std::optional<NavigationTarget> target;
    std::string countKey;
};

// One destination of the quick view and the quick menu editor.
struct QuickDestination {
    std::string id;
    std::string icon;
    std::string label;
    std::optional<NavigationTarget> target;  // absent for "dashboard"
};

// Everything the catalogue depends on, read once per evaluation.
struct NavigationInputs {
    std::function<bool(std::string_view)> hasPermission;
    bool cloud = false;
    bool administrator = false;
    std::optional<std::string> role;
    // The migration remap eligibility check: absent or still checking counts as not eligible.
    bool remapEligible = false;
    std::array<bool, kNavigationGroupCount> expanded{};

    // The permissions, mode and role of the signed-in user.
    static NavigationInputs of(const AppConfig& config);
};

struct NavigationCatalogue {
    std::vector<NavigationRow> all;
    std::vector<QuickDestination> quick;
};

// The full sidebar and the quick catalogue for the user as `inputs` describe them, labelled in
// `texts`'s language. Rebuilt on every change; nothing here is stored.
NavigationCatalogue buildNavigationCatalogue(const NavigationInputs& inputs, const AppLocalizations& texts);

// Where the shell opens for the signed-in user: the overview with its permission, else the first
// page the sidebar offers, else (help and about only) the page explaining that the role has no
// menu access.
struct NavigationStart {
    enum class Kind { Dashboard, Page, NoMenuAccess };
    Kind kind = Kind::Dashboard;
    NavigationTarget target;  // Page only
    std::string title;        // Page only: the sidebar row's label
};
NavigationStart navigationStartFor(NavigationInputs inputs, const AppLocalizations& texts);

// Whether the report hub has anything to show: any of its eight permission keys.
bool canOpenReportHub(const std::function<bool(std::string_view)>& hasPermission);

// The chosen quick ids, or the default six when none are chosen.
std::vector<std::string> effectiveQuickIds(const NavigationPreference& preference);

// The badge count key of a quick destination ("" when it has none).
std::string_view quickCountKey(std::string_view quickId);

// The quick view's rows: the destinations among the effective ids, in catalogue order.
std::vector<QuickDestination> quickViewDestinations(const std::vector<QuickDestination>& catalogue,
                                                    const NavigationPreference& preference);

}  // namespace shelvora

namespace shelvora {

// The web address of a help link ("guide", "support", "community", "contact"); "" for others.
std::string navigationHelpUrl(std::string_view name);
// The online guide's address: the deployment's (SHELVORA_GUIDE_URL) when it is an https address,
// else the product's own guide.
std::string productGuideHost(const char* configured);
// A page of the online guide: the guide's host followed by `path`, which starts with "/docs/".
std::string productGuidePageUrl(std::string_view path);

}  // namespace shelvora
