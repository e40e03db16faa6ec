#include "features/collection_manager/domain/material_types_page_rules.h"

#include <algorithm>

#include "core/localization/app_localizations.h"
#include "core/utils/text.h"
#include "features/collection_manager/domain/entry_helpers.h"
#include "features/collection_manager/domain/material_type_merge.h"
#include "features/collection_manager/domain/material_types_texts.h"

namespace shelvora::material_page {

Keys keysOf(const Types& types) {
    Keys keys;
    keys.reserve(types.size());
    for (const auto& type : types) keys.push_back(type.key);
    return keys;
}

bool hasKey(const Keys& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string searchTextOf(const CollectionMaterialTypePreset& type, const AppLocalizations& localizations) {
    std::string text = type.name;
    const auto add = [&text](const std::string& part) {
        text += ' ';
        text += part;
    };
    add(materialTypeNameLabel(localizations, type));
    add(type.nature);
    add(materialNatureLabel(localizations, type.nature));
    add(type.recordFlow());
    add(type.format);
    add(type.identifiers);
    add(type.workflow);
    for (const auto& tag : type.behavior) add(tag);
    return toLowerUnicode(text);
}

Types filterMaterialTypes(const Types& all, std::string_view search, std::string_view nature,
                          const AppLocalizations& localizations) {
    const std::string query = toLowerUnicode(trim(search));
    Types kept;
    for (const auto& type : all) {
        if (nature != "All" && type.nature != nature) continue;
        if (!query.empty() && searchTextOf(type, localizations).find(query) == std::string::npos) continue;
        kept.push_back(type);
    }
    return kept;
}

Keys visibleKeysAfterToggle(const CollectionMaterialTypeSettings& settings, const std::string& key) {
    if (hasKey(settings.visibleKeys, key)) return withoutKey(settings.visibleKeys, key);
    Keys keys = settings.visibleKeys;
    keys.push_back(key);
    return keys;
}

bool editorSaveIsUpdate(const std::optional<CollectionMaterialTypePreset>& edited) {
    return edited && edited->id && !trim(*edited->id).empty();
}

EditorSaveOutcome afterEditorSave(const Types& storedTypes, const CollectionMaterialTypeSettings& settings,
                                  const std::optional<CollectionMaterialTypePreset>& edited,
                                  const CollectionMaterialTypePreset& stored, bool showInCataloging, bool update) {
    EditorSaveOutcome outcome;
    if (update && edited) {
        for (const auto& type : storedTypes) outcome.storedTypes.push_back(type.key == edited->key ? stored : type);
    } else {
        outcome.storedTypes = storedTypes;
        outcome.storedTypes.push_back(stored);
    }
    Keys visible;
    for (const auto& key : settings.visibleKeys) {
        const std::string& next = edited && key == edited->key ? stored.key : key;
        if (!hasKey(visible, next)) visible.push_back(next);
    }
    if (showInCataloging) {
        if (!hasKey(visible, stored.key)) visible.push_back(stored.key);
    } else {
        visible = withoutKey(visible, stored.key);
        if (edited) visible = withoutKey(visible, edited->key);
    }
    std::string defaultKey = edited && settings.defaultKey == edited->key ? stored.key : settings.defaultKey;
    if (!hasKey(visible, defaultKey)) visible.push_back(defaultKey);
    outcome.settings = settings.copyWith(std::move(defaultKey), std::move(visible));
    return outcome;
}

Types withoutKey(const Types& types, const std::string& key) {
    Types kept;
    for (const auto& type : types) {
        if (type.key != key) kept.push_back(type);
    }
    return kept;
}

Keys withoutKey(const Keys& keys, const std::string& key) {
    Keys kept;
    for (const auto& each : keys) {
        if (each != key) kept.push_back(each);
    }
    return kept;
}

Keys availableKeysOf(const Types& storedTypes) { return keysOf(mergeCollectionMaterialTypes(storedTypes)); }

std::string overviewFieldGroupLabel(const AppLocalizations& localizations, std::string_view key) {
    for (std::string_view named : {"physical", "digital", "periodical", "preservation"}) {
        if (key == named) return fieldGroupLabel(localizations, key);
    }
    return fieldGroupLabel(localizations, "bibliographic");
}

}  // namespace shelvora::material_page
