#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace shelvora {

// The byte offsets in UTF-8 `text` where its user-perceived characters (extended grapheme
// clusters, ICU root rules, with Indic conjuncts kept whole) begin, followed by text.size(): a
// Bengali conjunct or an Arabic letter with its marks is one character. An ill-formed byte counts
// as a character of its own.
std::vector<std::size_t> graphemeBoundaries(std::string_view text);
// How many user-perceived characters `text` has.
std::size_t graphemeCount(std::string_view text);
// The first `count` user-perceived characters of `text` (all of it when it has fewer).
std::string_view graphemePrefix(std::string_view text, std::size_t count);

}  // namespace shelvora
