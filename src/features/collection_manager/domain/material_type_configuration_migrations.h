#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

// Brings data-field configurations stored by older versions into the current arrangement before
// the normaliser rebuilds their system groups. The older shapes are recognised by their content
// each time; nothing is marked as migrated. Inputs are never changed; entries other than the
// groups handled are carried over.
namespace shelvora::material_config {

// Moves the classification fields kept in "basic" into "classification", over the default
// classification entries (an entry found in "basic" wins).
nlohmann::ordered_json migrateClassificationFields(const nlohmann::ordered_json& config,
                                                   const nlohmann::ordered_json& defaults);
// Lays out the head of "basic" (one image, isbn, title, subtitle, edition, volume, then the rest)
// and takes edition and volume out of "publication".
nlohmann::ordered_json migrateEntryBasicLayout(const nlohmann::ordered_json& config,
                                               const nlohmann::ordered_json& defaults);
// Drops "category" fields of equipment-like types and gives periodicals a language field.
nlohmann::ordered_json migrateMaterialSpecificFields(const nlohmann::ordered_json& config,
                                                     const nlohmann::ordered_json& defaults,
                                                     const std::string& recordFlow, const std::string& materialKey);

}  // namespace shelvora::material_config
