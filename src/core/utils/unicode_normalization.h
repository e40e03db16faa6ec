#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shelvora {

// UTF-8 text in Unicode normal form C (composed letters: "e" + U+0301 becomes "é"), so text
// decoded from older character sets compares equal to the same text typed by a person. Text that
// is not well-formed UTF-8 is answered unchanged.
std::string toNfc(std::string_view text);

// The number of Unicode code points of UTF-8 text (an ill-formed byte counts as one).
std::size_t utf8CodePointCount(std::string_view text);

}  // namespace shelvora
