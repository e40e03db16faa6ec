#pragma once

#include <string>
#include <vector>

#include "core/domain/collection/collection_material_type_preset.h"

namespace shelvora {

// The built-ins in built-in order, each with the organization's saved configuration of it laid
// over it (the later of two saved types of one key wins), then the organization's own types in
// their order. Built-in copy-field sets pass through normalizeBuiltInCopyFieldOrder.
std::vector<CollectionMaterialTypePreset> mergeCollectionMaterialTypes(
    const std::vector<CollectionMaterialTypePreset>& savedTypes);

// The merged types whose key is among visibleKeys, in merged order.
std::vector<CollectionMaterialTypePreset> activeCollectionMaterialTypes(
    const std::vector<CollectionMaterialTypePreset>& savedTypes, const std::vector<std::string>& visibleKeys);

}  // namespace shelvora
