#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace shelvora {

// The characters of UTF-8 `text` that `keep` accepts, in their order and spelling. `keep` sees
// each code point, or -1 for an ill-formed byte sequence, which it keeps or drops like any other.
std::string keepCodePoints(std::string_view text, const std::function<bool(int32_t)>& keep);

}  // namespace shelvora
