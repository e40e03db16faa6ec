#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace shelvora {

// Whole-text match of an RE2 pattern (linear time, no recursion per character): the texts of its
// capturing groups, empty for a group that took no part; nothing when the text does not match.
std::optional<std::vector<std::string>> fullMatchGroups(const re2::RE2& pattern, std::string_view text);

}  // namespace shelvora
