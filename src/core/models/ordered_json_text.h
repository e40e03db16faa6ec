#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shelvora {

// The text form of a loosely typed value of an ordered JSON answer: a string as it is, other
// values as JSON writes them, nothing for null (jsonText for maps that keep their key order).
inline std::optional<std::string> orderedJsonText(const nlohmann::ordered_json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

// object[key] as text; nothing when the object lacks the key or holds null there.
inline std::optional<std::string> orderedJsonText(const nlohmann::ordered_json& object, std::string_view key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    return orderedJsonText(*it);
}

// object[first], or object[second] when the first is absent or null.
inline std::optional<std::string> orderedJsonText(const nlohmann::ordered_json& object, std::string_view first,
                                                  std::string_view second) {
    if (auto value = orderedJsonText(object, first)) return value;
    return orderedJsonText(object, second);
}

// True for true, the number 1 and anything whose text form is "1".
inline bool orderedJsonFlag(const nlohmann::ordered_json& object, std::string_view key) {
    if (!object.is_object()) return false;
    const auto it = object.find(key);
    if (it == object.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    return orderedJsonText(*it) == "1";
}

}  // namespace shelvora
