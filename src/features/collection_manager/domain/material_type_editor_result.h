#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// What the material type editor hands back on Save. The texts are as typed (untrimmed); the
// configurations are normalised.
struct MaterialTypeEditorResult {
    std::string name;
    std::string description;
    std::string iconKey;
    std::string nature;
    std::string recordFlow;
    std::string format;
    std::string identifiers;
    std::string workflow;
    std::string behavior;  // tags separated by commas
    std::vector<std::string> fieldGroups;
    nlohmann::ordered_json dataFields;
    nlohmann::ordered_json copyFields;
    nlohmann::ordered_json categoryConfig;
    nlohmann::ordered_json catalogingConfig;
    nlohmann::ordered_json advancedConfig;
    bool showInCataloging = false;
};

}  // namespace shelvora
