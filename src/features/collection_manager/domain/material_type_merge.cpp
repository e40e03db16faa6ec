#include "features/collection_manager/domain/material_type_merge.h"

#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/material_field_normalizers.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

SharedJsonObject normalizedCopyFields(const std::string& key, const SharedJsonObject& saved) {
    Json normalized = normalizeBuiltInCopyFieldOrder(key, saved ? *saved : Json());
    if (normalized.is_null()) return nullptr;
    return std::make_shared<const Json>(std::move(normalized));
}

}  // namespace

std::vector<CollectionMaterialTypePreset> mergeCollectionMaterialTypes(
    const std::vector<CollectionMaterialTypePreset>& savedTypes) {
    std::map<std::string, const CollectionMaterialTypePreset*> savedByKey;
    for (const auto& saved : savedTypes) savedByKey[saved.key] = &saved;

    std::vector<CollectionMaterialTypePreset> merged;
    for (const auto& builtIn : builtInCollectionMaterialTypes()) {
        const auto found = savedByKey.find(builtIn.key);
        if (found == savedByKey.end()) {
            CollectionMaterialTypePreset type = builtIn;
            type.copyFields = normalizedCopyFields(builtIn.key, builtIn.copyFields);
            merged.push_back(std::move(type));
            continue;
        }
        const CollectionMaterialTypePreset& saved = *found->second;
        CollectionMaterialTypePreset::Changes changes;
        changes.id = saved.id;
        changes.description = saved.description;
        changes.iconKey = saved.iconKey;
        changes.identifiers = saved.identifiers;
        changes.workflow = saved.workflow;
        changes.behavior = saved.behavior;
        changes.fieldGroups = saved.fieldGroups;
        changes.dataFields = saved.dataFields;
        changes.categoryConfig = saved.categoryConfig;
        changes.catalogingConfig = saved.catalogingConfig;
        changes.advancedConfig = saved.advancedConfig;
        changes.userDefined = false;
        changes.protectedPreset = true;
        CollectionMaterialTypePreset type = builtIn.copyWith(changes);
        // Set outright: an absent normalised set leaves the built-in without one.
        type.copyFields = normalizedCopyFields(builtIn.key, saved.copyFields);
        merged.push_back(std::move(type));
    }
    for (const auto& saved : savedTypes) {
        if (!isBuiltInMaterialTypeKey(saved.key)) merged.push_back(saved);
    }
    return merged;
}

std::vector<CollectionMaterialTypePreset> activeCollectionMaterialTypes(
    const std::vector<CollectionMaterialTypePreset>& savedTypes, const std::vector<std::string>& visibleKeys) {
    const std::set<std::string> visible(visibleKeys.begin(), visibleKeys.end());
    std::vector<CollectionMaterialTypePreset> active;
    for (auto& type : mergeCollectionMaterialTypes(savedTypes)) {
        if (visible.count(type.key)) active.push_back(std::move(type));
    }
    return active;
}

}  // namespace shelvora
