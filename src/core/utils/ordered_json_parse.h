#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace shelvora {

// `ordered_json::parse(text, nullptr, false)`: the same value, or a discarded value when the text
// is not one JSON value. The library's own parse finds each new key among the keys already read
// and copies every earlier member whenever an object grows; this one gathers each object's members
// first and places them once, so large objects read in linear time. A key met twice keeps its
// first place and its last value, as with the library.
nlohmann::ordered_json parseOrderedJson(std::string_view text);

}  // namespace shelvora
