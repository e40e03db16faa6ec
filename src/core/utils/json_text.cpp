#include "core/utils/json_text.h"

#include <nlohmann/json.hpp>

namespace shelvora {

std::optional<std::string> jsonText(const nlohmann::json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::string> jsonText(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    return jsonText(*it);
}

}  // namespace shelvora
