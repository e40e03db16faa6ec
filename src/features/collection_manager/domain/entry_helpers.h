#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/domain/collection/collection_material_type_preset.h"

namespace shelvora {

class AppLocalizations;

// Small rules shared by the catalogue entry forms, the copies dialogs and the collections page.

// The value of a field in a new item: a bool for "Checkbox", an empty map for "Image", a list of
// texts for "Multi Select", else the default value as text ("" when none).
nlohmann::ordered_json initialFieldValue(const nlohmann::ordered_json& field);
// Whether lookups and cover fetches are offered: only for the built-in bibliographic types.
bool materialTypeSupportsCatalogDiscovery(const CollectionMaterialTypePreset& type);
// A user-defined type's own name; a built-in type's localized name by its key.
std::string materialTypeNameLabel(const AppLocalizations& localizations, const CollectionMaterialTypePreset& type);

// The map elements of a row list, copied; one copy of the fallback when none (never empty).
nlohmann::ordered_json normalizeCopyRows(const nlohmann::ordered_json& value, const nlohmann::ordered_json& fallback);
// Values whose shared copy values and copy rows name a library (existing entries win); the values
// unchanged when the library id is blank.
nlohmann::ordered_json ensureCopyRowsHaveLibrary(const nlohmann::ordered_json& values, std::string_view libraryId);
// The distinct libraries of the rows in first-seen order ("libraryId", else "library_id", else
// the fallback when a row has neither key).
std::vector<std::string> deriveLibraryIdsFromCopyRows(const nlohmann::ordered_json& rows, std::string_view fallback);

// A text split at line breaks and commas, pieces trimmed, empty ones dropped.
std::vector<std::string> splitEntryChoiceText(std::string_view text);

}  // namespace shelvora
