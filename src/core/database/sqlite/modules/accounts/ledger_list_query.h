#pragma once

#include <optional>
#include <string>

namespace shelvora {

// Filters of a paged ledger list (records or transactions). Absent values filter nothing; dates
// compare as "YYYY-MM-DD" text and both bounds are inclusive; the search finds text anywhere in the
// list's text columns. A page holds at most kMaxPageSize rows.
struct LedgerListQuery {
    static constexpr long long kMaxPageSize = 1000;
    std::optional<std::string> dateFrom;
    std::optional<std::string> dateTo;
    std::optional<std::string> libraryId;
    // Records only.
    std::optional<std::string> status;
    std::string search;
    long long limit = 50;
    long long offset = 0;
};

}  // namespace shelvora
