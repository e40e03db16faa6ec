#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

// A new advanced configuration: default status, numbering patterns (the accession pattern by
// record flow), retention, copy tracking, and classification off for natures "Asset" and "Media".
nlohmann::ordered_json defaultMaterialTypeAdvancedConfig(const std::string& recordFlow, const std::string& nature);
// A new cataloguing configuration: method "simple" with the three MARC switches off.
nlohmann::ordered_json defaultMaterialTypeCatalogingConfig();

}  // namespace shelvora
