#include "core/widgets/pagination_rules.h"

#include <algorithm>
#include <charconv>

namespace shelvora::PaginationRules {

int clampedPage(int page, int lastPage) { return std::clamp(page, 0, pageCount(lastPage) - 1); }

std::optional<int> jumpTarget(std::string_view typed, int lastPage) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!typed.empty() && blank(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && blank(typed.back())) typed.remove_suffix(1);
    if (typed.empty()) return std::nullopt;
    if (typed.front() == '+') typed.remove_prefix(1);
    long long number = 0;
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), number);
    // A number too large for the type is still a page beyond the last one.
    if (error == std::errc::result_out_of_range && end == typed.data() + typed.size() && typed.front() != '-') {
        return pageCount(lastPage) - 1;
    }
    if (error != std::errc() || end != typed.data() + typed.size() || number < 1) return std::nullopt;
    return static_cast<int>(std::min<long long>(number - 1, pageCount(lastPage) - 1));
}

}  // namespace shelvora::PaginationRules
