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

// The members of `object` (an empty map) with room for `count` of them, for a map filled with keys
// known to be distinct, appended without the map's own search for an equal key. The room is what
// one-by-one growth would have left, so that a member added later grows the map as it would have
// rather than copying it at once.
nlohmann::ordered_json::object_t& reserveMembers(nlohmann::ordered_json& object, std::size_t count);

}  // namespace shelvora
