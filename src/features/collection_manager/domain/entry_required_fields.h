#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/entry_form_schema.h"

namespace shelvora {

class AppLocalizations;

// What counts as an empty entry value, and the two checks of required fields that run after every
// change of the add-item form: the missing list that gates the save and the issue list whose
// entries jump to their field.

struct EntryRequiredIssue {
    std::string label;     // shown text
    std::string focusKey;  // "data:<section>:<key>" or "copy-row:<index>:<key>"
    std::string fieldKey;
    std::optional<int> copyIndex;  // from 0, for a copy field
    bool operator==(const EntryRequiredIssue&) const = default;
};

// None, blank text, a list of empty values, a map without a picture or name whose values are all
// empty. false and 0 are values.
bool isEmptyEntryValue(const nlohmann::ordered_json& value);

// A digital item's one copy is its shared copy values: they are checked as copy 1.
nlohmann::ordered_json digitalAccessValidationValues(const CollectionMaterialTypePreset& type,
                                                     const nlohmann::ordered_json& values);

// One text per empty required field, with the configured labels: data fields in form order, then
// "Copy <n>: <label>" row by row.
std::vector<std::string> missingRequiredFields(const EntrySections& schema, const nlohmann::ordered_json& values);
// The same fields as issues with localized labels and focus keys.
std::vector<EntryRequiredIssue> entryRequiredIssues(const EntrySections& schema, const nlohmann::ordered_json& values,
                                                    const AppLocalizations& localizations);

// The focus key of a required data field.
std::string entryDataFocusKey(const std::string& sectionKey, const std::string& fieldKey);

}  // namespace shelvora
