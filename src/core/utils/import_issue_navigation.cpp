#include "core/utils/import_issue_navigation.h"

#include <algorithm>

namespace shelvora {

std::optional<int> adjacentImportIssueRowNumber(int currentRow, bool forward,
                                                const std::set<int>& issueRows,
                                                const std::vector<int>& rowNumbers) {
  const auto found = std::find(rowNumbers.begin(), rowNumbers.end(), currentRow);
  if (found == rowNumbers.end()) return std::nullopt;
  const std::size_t count = rowNumbers.size();
  const std::size_t position = static_cast<std::size_t>(found - rowNumbers.begin());
  for (std::size_t step = 1; step < count; ++step) {
    // Stepping back by `step` equals stepping forward by count - step.
    const std::size_t index = (position + (forward ? step : count - step)) % count;
    if (issueRows.count(rowNumbers[index]) != 0) return rowNumbers[index];
  }
  return std::nullopt;
}

}  // namespace shelvora
