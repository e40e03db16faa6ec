#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/utils/money_amount.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(MoneyAmount, TypedAmountsBecomeMinorUnits) {
    struct Case {
        const char* typed;
        std::optional<long long> minor;
    };
    const std::vector<Case> cases{
        {"5", 500},         {"5.00", 500},    {" 5.0 ", 500},  {"0.05", 5},        {"007.10", 710},
        {"10000000000000", 1'000'000'000'000'000LL},                                  // the largest whole amount
        {"10000000000001", std::nullopt},  {"", std::nullopt}, {"-5", std::nullopt}, {"5.001", std::nullopt},
        {"5.", std::nullopt},              {".5", std::nullopt}, {"5,00", std::nullopt}, {"1e3", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseMoneyMinor(c.typed), c.minor) << c.typed;
}

TEST(MoneyAmount, MinorUnitsReadWithTwoDecimals) {
    EXPECT_EQ(moneyMinorText(500), "5.00");
    EXPECT_EQ(moneyMinorText(1550), "15.50");
    EXPECT_EQ(moneyMinorText(0), "0.00");
    EXPECT_EQ(moneyMinorText(-5), "-0.05");
    // Read back, the text gives the same amount.
    EXPECT_EQ(parseMoneyMinor(moneyMinorText(123456789)), 123456789);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
