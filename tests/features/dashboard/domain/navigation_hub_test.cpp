#include "features/dashboard/domain/navigation_hub.h"

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

HubPermission holding(std::set<std::string> keys) {
    return [keys = std::move(keys)](std::string_view key) { return keys.count(std::string(key)) > 0; };
}

std::vector<std::string> titles(NavigationHubMode mode, const HubPermission& can) {
    std::vector<std::string> shown;
    for (const auto& item : navigationHubItems(mode, navigationHubTexts(AppLanguage::English), can)) {
        shown.emplace_back(item.title);
    }
    return shown;
}

TEST(NavigationHubTest, CardsFollowTheirOwnPermissionKeys) {
    struct Case {
        std::set<std::string> keys;
        NavigationHubMode mode;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        // The circulation card has its own key, not the sidebar entry's.
        {{"circulation.view"}, NavigationHubMode::Search, {"Search circulation"}},
        {{"menu.circulation_manager.view"}, NavigationHubMode::Search, {}},
        {{"visitors.reports.view"}, NavigationHubMode::Reports, {"Visitor Manager reports"}},
        {{"reading_rooms.view"}, NavigationHubMode::Search, {"Search reading room"}},
        {{"reading_rooms.view"}, NavigationHubMode::Reports, {"Reading Room reports"}},
        {{"ill.view", "menu.member_reports.view"}, NavigationHubMode::Reports,
         {"Member reports", "Interlibrary Loans reports"}},
    };
    for (const auto& c : cases) EXPECT_EQ(titles(c.mode, holding(c.keys)), c.expected);

    const HubPermission everything = [](std::string_view) { return true; };
    EXPECT_EQ(titles(NavigationHubMode::Search, everything).size(), 8u);
    EXPECT_EQ(titles(NavigationHubMode::Reports, everything).size(), 8u);
}

TEST(NavigationHubTest, VisitorReportCardsOfferTheModulesTheUserMaySee) {
    const auto texts = navigationHubTexts(AppLanguage::English);
    const auto onlyVisitors = navigationHubItems(NavigationHubMode::Reports, texts, holding({"visitors.reports.view"}));
    ASSERT_EQ(onlyVisitors.size(), 1u);
    EXPECT_EQ(onlyVisitors[0].target, (NavigationTarget{"VisitorReportsPage", "visitors", {"visitors"}}));

    const auto both = navigationHubItems(NavigationHubMode::Reports, texts,
                                         holding({"visitors.reports.view", "reading_rooms.view"}));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1].target, (NavigationTarget{"VisitorReportsPage", "reading_room", {"visitors", "reading_room"}}));

    EXPECT_THROW(additionalReportHubItem({"payroll", "payroll", "x"}, texts, holding({})), std::invalid_argument);
}

TEST(NavigationHubTest, ModeAndCardWidth) {
    EXPECT_EQ(navigationHubModeOf("reports"), NavigationHubMode::Reports);
    for (const char* mode : {"search", "", "Reports"}) EXPECT_EQ(navigationHubModeOf(mode), NavigationHubMode::Search);
    EXPECT_EQ(navigationHubCardWidth(1000), 238);  // four a row
    EXPECT_EQ(navigationHubCardWidth(999), 491);   // two a row
    EXPECT_EQ(navigationHubCardWidth(600), 292);
    EXPECT_EQ(navigationHubCardWidth(599), 599);   // one a row
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
