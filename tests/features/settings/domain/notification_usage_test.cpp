#include "features/settings/domain/notification_usage.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace notification_management;

TEST(NotificationUsageTest, TheStatusLineTakesTheFirstRuleThatApplies) {
    struct Case {
        Map entry;
        UsageStatus status;
        bool metered;
    };
    const Case cases[] = {
        // The provider keeps the count: nothing metered, whatever else the entry says.
        {{{"channel", "email"}, {"providerManaged", true}, {"available", false}, {"unlimited", false},
          {"used", 9}, {"warning", "exhausted"}},
         UsageStatus::ProviderManaged, false},
        // The in-app channel of local mode.
        {{{"channel", "app"}, {"providerManaged", false}, {"available", false}, {"unlimited", true}},
         UsageStatus::CloudOnly, false},
        {{{"channel", "app"}, {"unlimited", true}}, UsageStatus::Unlimited, false},
        {{{"channel", "sms"}, {"unlimited", false}, {"remaining", 12}}, UsageStatus::Remaining, true},
        // "available" false on a metered channel still shows the cloud-only text, with the figures.
        {{{"channel", "sms"}, {"available", false}}, UsageStatus::CloudOnly, true},
    };
    for (const Case& c : cases) {
        const UsageCardReading card = readUsageEntry(c.entry);
        EXPECT_EQ(card.status, c.status) << c.entry.dump();
        EXPECT_EQ(card.metered, c.metered) << c.entry.dump();
    }
    EXPECT_EQ(readUsageEntry(cases[0].entry).warning, UsageWarning::None);
    EXPECT_EQ(readUsageEntry(cases[0].entry).title, "EMAIL");
}

TEST(NotificationUsageTest, FiguresShowTheDataAsGivenAndAbsentNumbersAsZero) {
    const UsageCardReading card = readUsageEntry(Map{{"channel", "sms"}, {"unlimited", false}, {"free", 100},
                                                     {"purchased", 2.5}, {"used", "7"}});
    EXPECT_EQ(card.remaining, "0");
    EXPECT_EQ(card.free, "100");
    EXPECT_EQ(card.purchased, "2.5");
    EXPECT_EQ(card.used, "7");
    EXPECT_EQ(readUsageEntry(Map{{"channel", "sms"}}).used, "0");
}

TEST(NotificationUsageTest, TheBarIsUsedOverTheAllowanceOfAtLeastOne) {
    struct Case {
        Map entry;
        double fill;
    };
    const Case cases[] = {
        {{{"used", 30}, {"free", 100}, {"purchased", 50}}, 0.2},
        {{{"used", 5}, {"free", 0}}, 1.0},
        {{{"used", 0}, {"free", 10}}, 0.0},
        {{{"used", 500}, {"free", 10}, {"purchased", 10}}, 1.0},
        {{{"used", "3"}, {"free", "6"}}, 0.5},
        {{{"used", -4}, {"free", 10}}, 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(readUsageEntry(c.entry).fill, c.fill) << c.entry.dump();
}

TEST(NotificationUsageTest, AnyWarningButExhaustedMeansRunningLow) {
    EXPECT_EQ(readUsageEntry(Map{{"warning", "exhausted"}}).warning, UsageWarning::Exhausted);
    EXPECT_EQ(readUsageEntry(Map{{"warning", "low"}}).warning, UsageWarning::RunningLow);
    EXPECT_EQ(readUsageEntry(Map{{"warning", 1}}).warning, UsageWarning::RunningLow);
    EXPECT_EQ(readUsageEntry(Map{{"warning", nullptr}}).warning, UsageWarning::None);
    EXPECT_EQ(readUsageEntry(Map{{"unlimited", true}, {"warning", "exhausted"}}).warning, UsageWarning::None);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
