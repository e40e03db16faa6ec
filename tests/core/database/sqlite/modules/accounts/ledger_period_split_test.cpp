#include "core/database/sqlite/modules/accounts/ledger_period_split.h"

#include <gtest/gtest.h>

namespace shelvora::accounts {
namespace SHELVORA_UNIT_ID {
namespace {

using Bound = std::optional<std::string>;

std::string describe(const LedgerPeriodSplit& split) {
    std::string text = split.hasWholeMonths ? "months " + split.firstMonth.value_or("*") + ".." +
                                                  split.lastMonth.value_or("*")
                                            : "no months";
    for (const auto& days : split.edges) {
        text += "; days " + days.from.value_or("*") + (days.before ? " before " + *days.before : "") +
                (days.to ? " to " + *days.to : "");
    }
    return text;
}

TEST(LedgerPeriodSplit, WholeMonthsGoToTheTotalsAndTheEdgesToTheLedger) {
    struct Case {
        Bound from;
        Bound to;
        std::string expected;
    };
    for (const Case& c : {
             Case{{}, {}, "months *..*"},
             Case{"2026-01-01", "2026-12-31", "months 2026-01..2026-12"},
             Case{"2026-01-15", "2026-03-10",
                  "months 2026-02..2026-02; days 2026-01-15 before 2026-02-01; days 2026-03-01 to 2026-03-10"},
             Case{"2026-12-02", {}, "months 2027-01..*; days 2026-12-02 before 2027-01-01"},
             Case{{}, "2024-02-28", "months *..2024-01; days 2024-02-01 to 2024-02-28"},
             Case{{}, "2024-02-29", "months *..2024-02"},
             Case{{}, "2023-02-28", "months *..2023-02"},
             Case{"2026-01-20", "2026-01-25", "no months; days 2026-01-20 to 2026-01-25"},
             Case{"2026-01-31", "2026-02-01", "no months; days 2026-01-31 to 2026-02-01"},
             Case{"2026-01-10", "2025-12-01", "no months; days 2026-01-10 to 2025-12-01"},
             Case{"2026-1-5", {}, "no months; days 2026-1-5"},
         }) {
        EXPECT_EQ(describe(splitLedgerPeriod(c.from, c.to)), c.expected)
            << c.from.value_or("*") << " to " << c.to.value_or("*");
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::accounts
