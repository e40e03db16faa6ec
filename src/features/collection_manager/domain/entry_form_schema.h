#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/domain/collection/collection_material_type_preset.h"

// The entry form schema of a material type: its ordered sections of field maps, its standard copy
// fields and its copy tracking mode, and the blank values of a new item. The add-item and edit
// forms, the copies dialog, the collections page and the import screens all build their field
// lists here, so section keys, field-map keys and value shapes are fixed.
namespace shelvora {

inline constexpr const char* kCopyTrackingCountOnly = "countOnly";
inline constexpr const char* kCopyTrackingDetailed = "detailed";

struct EntrySection {
    std::string key;  // "basic", "publication", "classification", "additional" or "category"
    std::vector<nlohmann::ordered_json> fields;
};

struct EntrySections {
    std::vector<EntrySection> sections;
    std::vector<nlohmann::ordered_json> standardCopyFields;
    std::string copyTrackingMode = kCopyTrackingDetailed;

    bool countOnly() const { return copyTrackingMode == kCopyTrackingCountOnly; }
    const EntrySection* section(const std::string& key) const;
};

struct MaterialTypeEntryOptions {
    std::string copyTrackingMode = kCopyTrackingDetailed;
    bool classificationEnabled = true;
};

// Field maps of a list (anything else skipped), copied, without blank keys, stably sorted by order
// (an integer or a text holding one; anything else sorts as 999).
std::vector<nlohmann::ordered_json> normalizeEntryFieldRows(const nlohmann::ordered_json& list);
// The same without the fields whose "visible" is exactly false.
std::vector<nlohmann::ordered_json> normalizeEntryFields(const nlohmann::ordered_json& list);
// The defaults of a group with the six overridable keys of the configured fields laid over them;
// a group without defaults shows its configured fields.
std::vector<nlohmann::ordered_json> normalizeEntrySystemFields(const nlohmann::ordered_json& configured,
                                                               const nlohmann::ordered_json& defaults);
// {"basic", "classification", "publication", "additional"}, each a list of field maps.
nlohmann::ordered_json normalizeEntryFieldGroups(const nlohmann::ordered_json& own,
                                                 const nlohmann::ordered_json& defaults);
// {"standard": the merged standard copy fields without "branch" and "collection"}.
nlohmann::ordered_json normalizeEntryCopyFields(const nlohmann::ordered_json& own,
                                                const nlohmann::ordered_json& defaults);

MaterialTypeEntryOptions materialTypeEntryOptions(const CollectionMaterialTypePreset& type);
// The full schema (the catalogue edit form and the other screens).
EntrySections buildEntrySections(const CollectionMaterialTypePreset& type);
// The add-item schema: the full schema without "numberOfPages".
EntrySections buildAddItemSections(const CollectionMaterialTypePreset& type);
// {"copyCount": 1, "dataFields", "copyFields": {"standard"}, "copyRows"} of a new item.
nlohmann::ordered_json createBlankItemValues(const CollectionMaterialTypePreset& type);

}  // namespace shelvora
