#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/domain/collection/collection_material_type_preset.h"

// Small readers the material type tests share.
namespace shelvora::testing {

inline const CollectionMaterialTypePreset& builtInMaterialType(const std::string& key) {
    for (const auto& type : builtInCollectionMaterialTypes()) {
        if (type.key == key) return type;
    }
    throw std::runtime_error("no built-in " + key);
}

// The "key" of every field of a list, in order.
inline std::vector<std::string> materialFieldKeys(const nlohmann::ordered_json& list) {
    std::vector<std::string> keys;
    for (const auto& field : list) keys.push_back(field["key"].get<std::string>());
    return keys;
}

// The field of a list with that key (throws when there is none).
inline const nlohmann::ordered_json& materialFieldNamed(const nlohmann::ordered_json& list, const std::string& key) {
    for (const auto& field : list) {
        if (field["key"] == key) return field;
    }
    throw std::runtime_error("no field " + key);
}

}  // namespace shelvora::testing
