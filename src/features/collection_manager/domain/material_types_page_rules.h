#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "core/domain/collection/collection_material_type_preset.h"

// The rules of the material types page without widgets: which types a search and a nature
// filter keep, and what the stored types and settings become after each of its saves.
namespace shelvora {

class AppLocalizations;

namespace material_page {

using Types = std::vector<CollectionMaterialTypePreset>;
using Keys = std::vector<std::string>;

Keys keysOf(const Types& types);
bool hasKey(const Keys& keys, std::string_view key);

// The text a search looks in: name, display label, nature, nature label, record flow, format,
// identifiers, workflow and behaviour tags, joined by blanks, in lower case.
std::string searchTextOf(const CollectionMaterialTypePreset& type, const AppLocalizations& localizations);
// The types that pass the nature filter ("All" or equal) and contain the trimmed, lower-cased
// search, in their order.
Types filterMaterialTypes(const Types& all, std::string_view search, std::string_view nature,
                          const AppLocalizations& localizations);

// The visible keys after the type's switch: without the key when visible, else with it appended.
Keys visibleKeysAfterToggle(const CollectionMaterialTypeSettings& settings, const std::string& key);

// The stored types and settings after the editor's result was stored as `stored`; `edited` is the
// type that was edited or configured (none for a new type or a copy).
struct EditorSaveOutcome {
    Types storedTypes;
    CollectionMaterialTypeSettings settings;
};
EditorSaveOutcome afterEditorSave(const Types& storedTypes, const CollectionMaterialTypeSettings& settings,
                                  const std::optional<CollectionMaterialTypePreset>& edited,
                                  const CollectionMaterialTypePreset& stored, bool showInCataloging, bool update);
// Whether storing the edited type updates a stored row (it has an id) rather than creating one.
bool editorSaveIsUpdate(const std::optional<CollectionMaterialTypePreset>& edited);

Types withoutKey(const Types& types, const std::string& key);
Keys withoutKey(const Keys& keys, const std::string& key);
// The built-in keys followed by the keys of the stored types that are not built-in.
Keys availableKeysOf(const Types& storedTypes);

// A field group's label on the overview: the four named groups, any other key "Bibliographic".
std::string overviewFieldGroupLabel(const AppLocalizations& localizations, std::string_view key);

}  // namespace material_page
}  // namespace shelvora
