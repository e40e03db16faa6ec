#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/material_type_editor_result.h"

// Turns the editor's result into the material type that is stored, with its key rules, and the
// icon lookups every view of a type uses.
namespace shelvora::material_config {

// The ten icon keys the editor offers and the nine natures, in their order.
const std::vector<std::string>& materialTypeIconKeys();
const std::vector<std::string>& materialTypeNatures();

// "custom_" and the name's slug ("custom_material_type" when the name has no a-z or 0-9).
std::string slugifyMaterialType(std::string_view name);
// base, else base "_2", "_3", ...: the first not among availableKeys (currentKey not counted).
std::string uniqueMaterialTypeKey(const std::string& base, const std::vector<std::string>& availableKeys,
                                  const std::optional<std::string>& currentKey);

// The type the editor's result describes, or nothing when the trimmed name is empty.
// fixedKey: the key of a built-in type being saved over; id and currentKey: those of the type
// being saved over (nothing for a new type or a copy). A type saved over keeps its key, so its
// catalogue records keep matching it; only a new type or a copy gets a key made from its name.
std::optional<CollectionMaterialTypePreset> buildCustomMaterialType(const MaterialTypeEditorResult& result,
                                                                   const std::vector<std::string>& availableKeys,
                                                                   const std::optional<std::string>& fixedKey,
                                                                   const std::optional<std::string>& id,
                                                                   const std::optional<std::string>& currentKey);

// The icon key of a type: its own, else one by key and nature; "document" for no type.
std::string iconKeyForMaterialType(const CollectionMaterialTypePreset* type);

// The fourteen glyphs the icon keys share.
enum class MaterialTypeGlyph {
    Book,
    Document,
    Periodical,
    Academic,
    Media,
    Asset,
    Archive,
    Image,
    Equipment,
    Map,
    Audio,
    Disc,
    GovernmentDocument,
    ArchiveBox,
};
MaterialTypeGlyph materialTypeGlyph(std::string_view iconKey);

}  // namespace shelvora::material_config
