#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

// A page count between 1 and 100,000 as decimal digits, read from a number or from a
// pagination statement ("xii, 345 p. ; 24 cm" gives 345); else an empty text.
std::string normalizeCatalogPageCount(const nlohmann::ordered_json& value);
std::string normalizeCatalogPageCount(const std::string& text);

// The first value with a valid page count, as normalised; else an empty text.
std::string firstValidCatalogPageCount(const std::vector<std::string>& values);

}  // namespace shelvora
