#pragma once

#include <optional>
#include <string>
#include <vector>

namespace shelvora::accounts {

// A desk period split into the whole calendar months the kept ledger totals answer and the days at
// its edges that only the ledger rows can answer. Dates are "YYYY-MM-DD" (or unset, an open end);
// months are "YYYY-MM".
struct LedgerPeriodSplit {
    // Days of the ledger: from `from` (inclusive) to `before` (exclusive) or `to` (inclusive).
    struct Days {
        std::optional<std::string> from;
        std::optional<std::string> before;
        std::optional<std::string> to;
    };
    bool hasWholeMonths = false;
    std::optional<std::string> firstMonth;  // unset: from the first month on
    std::optional<std::string> lastMonth;   // unset: up to the last month
    std::vector<Days> edges;
};

// Splits [from, to]; a bound that is not a calendar date leaves the whole period to the ledger.
LedgerPeriodSplit splitLedgerPeriod(const std::optional<std::string>& from, const std::optional<std::string>& to);

}  // namespace shelvora::accounts
