#include "features/dashboard/domain/navigation_hub.h"

#include <array>
#include <stdexcept>

namespace shelvora {
namespace {

constexpr std::array<ReportHubDestination, 4> kReportHubDestinations{{
    {"visitors", "visitors", "visitors.reports.view"},
    {"readingRoom", "reading_room", "reading_rooms.view"},
    {"acquisitions", "acquisitions", "acquisitions.view"},
    {"interlibraryLoans", "ill", "ill.view"},
}};

NavigationHubItem hubItem(const NavigationHubCardTexts& texts, std::string permission, NavigationTarget target,
                          std::string icon) {
    return {texts.title, texts.description, std::move(permission), std::move(target), std::move(icon)};
}

NavigationTarget hubTarget(std::string page, std::string view = {}, std::vector<std::string> sections = {}) {
    return {std::move(page), std::move(view), std::move(sections)};
}

}  // namespace

NavigationHubMode navigationHubModeOf(std::string_view mode) {
    return mode == "reports" ? NavigationHubMode::Reports : NavigationHubMode::Search;
}

std::vector<ReportHubDestination> visibleAdditionalReportHubDestinations(const HubPermission& hasPermission) {
    std::vector<ReportHubDestination> visible;
    for (const auto& destination : kReportHubDestinations) {
        if (hasPermission(destination.permission)) visible.push_back(destination);
    }
    return visible;
}

NavigationHubItem additionalReportHubItem(const ReportHubDestination& destination, const NavigationHubTexts& texts,
                                          const HubPermission& hasPermission) {
    const std::string module(destination.reportModule);
    const std::string permission(destination.permission);
    if (destination.key == "visitors" || destination.key == "readingRoom") {
        // The visitor reports page offers the modules the user may see and starts on this one.
        std::vector<std::string> offered;
        if (hasPermission("visitors.reports.view")) offered.emplace_back("visitors");
        if (hasPermission("reading_rooms.view")) offered.emplace_back("reading_room");
        const bool visitors = destination.key == "visitors";
        return hubItem(visitors ? texts.visitorReports : texts.readingRoomReports, permission,
                       hubTarget("VisitorReportsPage", module, std::move(offered)),
                       visitors ? "contact" : "reading_room");
    }
    if (destination.key == "acquisitions") {
        return hubItem(texts.acquisitionReports, permission, hubTarget("ModuleReportsPage", module), "schedule");
    }
    if (destination.key == "interlibraryLoans") {
        return hubItem(texts.interlibraryLoanReports, permission, hubTarget("ModuleReportsPage", module), "community");
    }
    throw std::invalid_argument("destination.key");
}

std::vector<NavigationHubItem> navigationHubItems(NavigationHubMode mode, const NavigationHubTexts& texts,
                                                  const HubPermission& hasPermission) {
    std::vector<NavigationHubItem> all;
    if (mode == NavigationHubMode::Search) {
        all = {
            hubItem(texts.searchCollections, "menu.collections.view", hubTarget("CollectionsPage"), "collections"),
            hubItem(texts.searchMembers, "menu.members.view", hubTarget("MembersPage"), "members"),
            hubItem(texts.searchCirculation, "circulation.view", hubTarget("CirculationManagerPage", "history"), "circulation"),
            hubItem(texts.searchAccounts, "accounts.view", hubTarget("AccountsManagerPage", "invoice"), "invoice"),
            hubItem(texts.searchVisitors, "visitors.view", hubTarget("VisitorManagerPage", "desk"), "visitors"),
            hubItem(texts.searchReadingRoom, "reading_rooms.view", hubTarget("ReadingRoomPage", "dashboard"), "reading_room"),
            hubItem(texts.searchAcquisitions, "acquisitions.view", hubTarget("AcquisitionManagerPage", "requests"), "plan"),
            hubItem(texts.searchInterlibraryLoans, "ill.view", hubTarget("InterlibraryLoansPage", "borrowing"), "loan"),
        };
    } else {
        all = {
            hubItem(texts.collectionReports, "menu.collection_reports.view", hubTarget("ModuleReportsPage", "collection"), "register"),
            hubItem(texts.memberReports, "menu.member_reports.view", hubTarget("ModuleReportsPage", "members"), "person"),
            hubItem(texts.circulationReports, "menu.circulation_reports.view", hubTarget("ModuleReportsPage", "circulation"), "history"),
            hubItem(texts.accountsReports, "menu.accounts_reports.view", hubTarget("ModuleReportsPage", "accounts"), "analytics"),
        };
    }
    std::vector<NavigationHubItem> items;
    for (auto& item : all) {
        if (hasPermission(item.permission)) items.push_back(std::move(item));
    }
    if (mode == NavigationHubMode::Reports) {
        for (const auto& destination : visibleAdditionalReportHubDestinations(hasPermission)) {
            items.push_back(additionalReportHubItem(destination, texts, hasPermission));
        }
    }
    return items;
}

int navigationHubCardWidth(int availableWidth) {
    if (availableWidth >= 1000) return (availableWidth - 48) / 4;
    if (availableWidth >= 600) return (availableWidth - 16) / 2;
    return availableWidth;
}

}  // namespace shelvora
