#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

// The canonical shape of a material type's small settings maps: the category configuration
// ({"enabled", "label", "values"} with rows {"code", "name", "default"}), the cataloguing
// configuration (method and the three MARC flags) and the advanced configuration (copy tracking,
// classification, numbering). Pure; never fails; inputs are never changed.
namespace shelvora {
class AppLocalizations;
}

namespace shelvora::material_config {

// Trimmed, upper-cased, only A-Z and 0-9, at most four characters.
std::string sanitizeCategoryCode(std::string_view text);
// One row from a stored map or plain value; index is its 0-based position.
nlohmann::ordered_json normalizeCategoryRow(const nlohmann::ordered_json& value, int index);
// The rows of a stored list; an empty list for anything else.
nlohmann::ordered_json normalizeCategoryRows(const nlohmann::ordered_json& values);
// The configuration over the category preset of materialKey ("custom" for keys without one); a
// stored stock list, or one naming the preset's categories, gives the preset rows.
nlohmann::ordered_json normalizeCategoryConfig(const nlohmann::ordered_json& saved, const std::string& materialKey);
// The name a row shows: the built-in name of its code in the user's language for an unedited
// preset row, else its stored name.
std::string localizedCategoryName(const AppLocalizations& localizations, const nlohmann::ordered_json& row);

// Method "advanced" only when stored exactly so, else "simple"; the flags follow the method.
nlohmann::ordered_json normalizeCatalogingConfig(const nlohmann::ordered_json& saved);
// The defaults of the record flow and nature with every given entry over them; copy tracking
// "countOnly" only when given exactly so; classification off only for the boolean false.
nlohmann::ordered_json normalizeAdvancedConfig(const nlohmann::ordered_json& given, const std::string& recordFlow,
                                               const std::string& nature);

}  // namespace shelvora::material_config
