#pragma once

#include <optional>
#include <string_view>

namespace shelvora::PaginationRules {

// The pager's view of the page's numbers: at least one page, the current page within them.
inline int pageCount(int lastPage) { return lastPage > 1 ? lastPage : 1; }
int clampedPage(int page, int lastPage);

// The page index (from 0) a typed page number asks for: the trimmed text read as a whole number
// of at least 1, clamped to the last page. Nothing for anything else (the text stays).
std::optional<int> jumpTarget(std::string_view typed, int lastPage);

inline constexpr int kNarrowWidth = 600;
inline constexpr int kCompactHeight = 52;

}  // namespace shelvora::PaginationRules
