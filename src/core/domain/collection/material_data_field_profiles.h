#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

// The built-in data-field profiles of the material types and the two steps every default set
// passes through (the classification group and the entry layout of the basic group). Every call
// builds new objects.
namespace shelvora {

// {"basic", "publication", "custom", "classification"} of a key: its profile, else the generic
// set of the record flow and nature; then the classification and entry layout steps.
nlohmann::ordered_json defaultMaterialTypeDataFields(const std::string& recordFlow, const std::string& nature,
                                                     const std::string& key);

// The set of a key without a profile ("custom" and the organization's own keys).
nlohmann::ordered_json genericMaterialTypeDataFields(const std::string& recordFlow, const std::string& nature);
// The seven classification fields with the visibility of the nature.
nlohmann::ordered_json defaultClassificationFields(const std::string& recordFlow, const std::string& nature);
// Moves classification fields out of "basic" into "classification" over the seven defaults.
nlohmann::ordered_json withClassificationFields(const nlohmann::ordered_json& set, const std::string& recordFlow,
                                                const std::string& nature);
// Orders "basic" for the entry form (image, identifiers, title ..., edition and volume, the rest,
// department) and takes edition and volume out of "publication".
nlohmann::ordered_json withEntryBasicLayout(const nlohmann::ordered_json& set);

}  // namespace shelvora
