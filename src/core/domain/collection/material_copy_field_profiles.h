#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// The built-in copy-field profiles of the material types: the columns of a type's copy table.
// Every call builds new objects.
namespace shelvora {

// {"standard", "custom"} of a key: its profile, else the generic set of the record flow and
// nature (digital access for nature "Digital", the serial columns for a periodical set, else the
// physical columns).
nlohmann::ordered_json defaultMaterialTypeCopyFields(const std::string& recordFlow, const std::string& nature,
                                                     const std::string& key);
nlohmann::ordered_json genericMaterialTypeCopyFields(const std::string& recordFlow, const std::string& nature);
// The file extensions a digital copy of the key may have.
std::vector<std::string> digitalFileExtensionsFor(const std::string& key);

}  // namespace shelvora
