#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/entry_form_schema.h"

// The values of the catalogue edit dialog: what it opens with, the fingerprint that decides
// whether anything changed, the required-field check and the cover value of an ISBN lookup.
namespace shelvora {

struct SessionCollectionRow;

// The record's material type: the first whose key equals the row's type key or whose name equals
// its type name, else the first offered, else the built-in book.
CollectionMaterialTypePreset catalogEditMaterialType(const SessionCollectionRow& row,
                                                     const std::vector<CollectionMaterialTypePreset>& types);

// One stored group as a map. A bare text stored for "category" becomes {"category": text} when it
// is not blank; anything else that is not a map gives an empty group.
nlohmann::ordered_json catalogEditSectionValues(const nlohmann::ordered_json& stored, const std::string& sectionKey);

// {"dataFields": {section: {field: value}}} with exactly the fields of the sections: the stored
// value, else the row's image for the basic image field, else the row's title for the basic
// title, else the field's starting value.
nlohmann::ordered_json catalogEditValues(const SessionCollectionRow& row, const EntrySections& sections);

// Maps with their keys in ascending order, texts trimmed, lists element by element, anything else
// as it is: blanks around a text and key order are no change, "5" and 5 differ.
nlohmann::json catalogEditStableJson(const nlohmann::ordered_json& value);
std::string catalogEditFingerprint(const nlohmann::ordered_json& values);

// The label (else the key) of every required field left empty, in form order.
std::vector<std::string> missingRequiredCatalogFields(const EntrySections& sections, const nlohmann::ordered_json& values);

// The basic group's cover field: the first of "coverImage", "itemImage", "artworkImage",
// "primaryImage" the group holds; none when it holds none of them.
std::optional<std::string> catalogEditImageFieldKey(const nlohmann::ordered_json& basicGroup);
// Whether an image value holds anything: a map with a non-blank value, or non-blank text.
bool catalogEditHasImage(const nlohmann::ordered_json& value);
// The image value of a looked-up cover address; null unless it is an https address (covers are
// taken only over HTTPS).
nlohmann::ordered_json catalogEditCoverValue(const std::string& url);

}  // namespace shelvora
