#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

class AppLocalizations;

// The shown labels of catalogue fields and the choices of "Dropdown" and "Multi Select" fields.
// Category choices are stored by their code.

struct EntryChoice {
    std::string value;
    std::string label;
    bool operator==(const EntryChoice&) const = default;
};

// A built-in key's label in the current language (a configured label is then not used); else the
// configured label, else the key.
std::string collectionFieldLabel(const AppLocalizations& localizations, const nlohmann::ordered_json& field);
// The localized title of a section key ("basic", "publication", ...); the key itself otherwise.
std::string entrySectionTitle(const AppLocalizations& localizations, const std::string& sectionKey);
// The configured choices (a list, or one text split at commas and line breaks), else the default
// choices of the field's key (or of a label naming a condition).
std::vector<std::string> fieldOptions(const nlohmann::ordered_json& field);
std::vector<std::string> defaultOptionsForField(const nlohmann::ordered_json& field);
// The select items of a field: category maps become code-valued items.
std::vector<EntryChoice> fieldOptionItems(const nlohmann::ordered_json& field, const AppLocalizations& localizations);
// How a plain choice shows: a built-in choice in the current language, any other as stored.
std::string choiceLabel(const std::string& value, const AppLocalizations& localizations);
EntryChoice categoryOptionItem(const nlohmann::ordered_json& option, const AppLocalizations& localizations);
std::string localizedCategoryOptionName(const nlohmann::ordered_json& option, const AppLocalizations& localizations);

}  // namespace shelvora
