#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// The category lists of the material types: the preset list of every built-in key, the default
// category configuration of a key and how a saved configuration is laid over it.
namespace shelvora {

// One (code, name) pair per value, each with "default" true, as a JSON list.
nlohmann::ordered_json materialCategoryValues(const std::vector<std::pair<const char*, const char*>>& pairs);

// The 15 educational categories shared by book, ebook, audiobook and rare_book.
const nlohmann::ordered_json& educationalMaterialCategories();
// Material key to its preset list; "custom" serves every key without an entry of its own.
const nlohmann::ordered_json& materialTypeCategoryPresets();

// {"enabled": true, "label": "Category", "values": the preset of the lower-cased key}.
nlohmann::ordered_json defaultMaterialTypeCategoryConfig(const std::string& materialKey);
// The configuration the screens use: the default with the saved entries laid over it; a saved
// list of values is kept unless it stands for the defaults. savedConfig may be null.
nlohmann::ordered_json resolveMaterialTypeCategoryConfig(const std::string& materialKey,
                                                         const nlohmann::ordered_json& savedConfig);
// Whether a saved list of values is a stock list or the preset itself.
bool shouldUseDefaultCategoryValues(const nlohmann::ordered_json& savedValues,
                                    const nlohmann::ordered_json& defaultValues);
// The comparison form of a list of values: names (else labels, else codes) folded to a-z and 0-9,
// joined by "|".
std::string categoryValuesSignature(const nlohmann::ordered_json& values);

}  // namespace shelvora
