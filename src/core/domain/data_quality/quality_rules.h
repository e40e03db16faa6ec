#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// The review's six categories, in the order of the scan summary and of the page's filter.
inline constexpr std::array<std::string_view, 6> kQualityCategories = {
    "duplicate_members",  "duplicate_bibliography", "invalid_identifiers",
    "missing_covers",     "inconsistent_names",     "unlinked_copies"};

bool isQualityCategory(std::string_view category);

// The finding specs one scanned row produces ("members", "catalog" or "copies"; any other kind
// yields none), in the order the rules run. Each spec holds "category", "rule", "key_hash",
// "confidence", "severity", "minimum_count", "require_variants", "first_variant_hash",
// "evidence_json", "entity_key" and "entity". Pure: no storage, no clock.
std::vector<nlohmann::ordered_json> qualityFindingSpecs(std::string_view kind, const nlohmann::ordered_json& row);

// The comparison form of a text: white-space runs of every script as one blank, trimmed,
// lower-cased with the language-independent mapping.
std::string qualityComparison(std::string_view text);

// The normalised ISBN-13 of a valid ISBN-10 or ISBN-13 (hyphens and white space ignored).
std::optional<std::string> qualityIsbn(std::string_view text);

// Whether the text is an ISSN whose check character holds (hyphens, white space and a lower-case
// "x" accepted).
bool qualityValidIssn(std::string_view text);

// SHA-256 of the UTF-8 bytes as 64 lower-case hexadecimal digits.
std::string qualityHash(std::string_view text);

// A copy of a JSON object, or of the object a non-empty JSON text holds; anything else, including
// text that is not a JSON object, gives an empty object: one damaged record must not stop a
// review whose purpose is to find damaged records.
nlohmann::ordered_json qualityMap(const nlohmann::ordered_json& value);

}  // namespace shelvora
