#pragma once

#include <optional>
#include <set>
#include <vector>

namespace shelvora {

// The previous or next row (in display order, wrapping around) that has issues; none when
// currentRow is not listed or no other row has issues.
std::optional<int> adjacentImportIssueRowNumber(int currentRow, bool forward,
                                                const std::set<int>& issueRows,
                                                const std::vector<int>& rowNumbers);

}  // namespace shelvora
