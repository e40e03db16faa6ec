#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// The replacement copy asked for when a lost or damaged loan is settled with a new copy: which
// copy fields are asked (the material type's built-in profile with its saved definitions laid
// over it), their choices and labels, and the copy map the request carries. Pure functions of the
// return row; nothing is cached.
namespace shelvora {

// The five fields always asked first.
inline constexpr const char* kFixedReplacementCopyKeys[] = {"accessionNumber", "barcode", "qrCode", "rfidUid",
                                                           "shelfLocation"};

// {"standard", "custom", ...} of the row's "materialType" ("book" when absent).
nlohmann::ordered_json effectiveReplacementCopyDefinitions(const nlohmann::ordered_json& row);

// The visible definitions sorted by "order" (stable); the six fallbacks when none is visible, and
// always a "status" definition.
std::vector<nlohmann::ordered_json> replacementCopyFields(const nlohmann::ordered_json& row);

// The row's "replacementCopyTemplate", else {"shelfLocation", "status": "available"}, with the
// row's "libraryId" (or the template's; null when neither has one).
nlohmann::ordered_json replacementCopyTemplate(const nlohmann::ordered_json& row);

// "type" as trimmed lower-case text, "text" when absent.
std::string normalizedCopyFieldType(const nlohmann::ordered_json& definition);

// The (value, label) choices of a dropdown: its "options", else the defaults of its key.
std::vector<std::pair<std::string, std::string>> replacementFieldOptions(const nlohmann::ordered_json& definition);

// "purchasePrice" -> "Purchase Price", "lending_restriction" -> "Lending Restriction".
std::string copyFieldLabel(const std::string& key);

// The values the dialog starts with, by kind.
struct ReplacementCopyValues {
    nlohmann::ordered_json texts = nlohmann::ordered_json::object();
    nlohmann::ordered_json flags = nlohmann::ordered_json::object();
    nlohmann::ordered_json files = nlohmann::ordered_json::object();
};
ReplacementCopyValues initialReplacementCopyValues(const std::vector<nlohmann::ordered_json>& visibleDefinitions,
                                                   const nlohmann::ordered_json& copyTemplate);

// Whether the visible required definitions all have a value (the five fixed texts by key, then
// flags, files, texts). A flag is never blank.
bool replacementCopyRequiredFieldsComplete(const std::vector<nlohmann::ordered_json>& visibleDefinitions,
                                           const nlohmann::ordered_json& fixedTexts,
                                           const ReplacementCopyValues& values);

// The copy map of the request: the template, null copy ids, the five fixed texts trimmed, status
// "available", then `otherValues` over them.
nlohmann::ordered_json buildReplacementCopyPayload(const nlohmann::ordered_json& copyTemplate,
                                                   const nlohmann::ordered_json& fixedTexts,
                                                   const nlohmann::ordered_json& otherValues);

// The other values as the dialog passes them: texts trimmed, then flags, then files as held.
nlohmann::ordered_json replacementCopyOtherValues(const ReplacementCopyValues& values);

}  // namespace shelvora
