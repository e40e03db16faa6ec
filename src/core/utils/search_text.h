#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shelvora {

// Longest search a list or lookup takes: longer text is cut here, so a pasted page can neither hold
// the store's lock for seconds nor exceed SQLite's LIKE pattern limit.
inline constexpr std::size_t kMaxSearchCharacters = 500;
inline constexpr std::size_t kMaxSearchWords = 32;

// Search text as the stores take it: control characters (NUL included) dropped, white space runs
// kept as typed, cut after `kMaxSearchCharacters` characters (never inside a UTF-8 sequence) and
// after `kMaxSearchWords` words.
std::string boundedSearchText(std::string_view text);

}  // namespace shelvora
