#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// The bounds of a catalogue record's own values, from the one table of bounds, checked by every
// write of a record (add, edit, import row by row or in bulk, MARC) and by the import preview.
namespace shelvora::collection {

struct CatalogFieldRefusal {
    std::string group;     // "basic", "publication" or "classification"
    std::string fieldKey;  // "publisher"
    std::string sentence;  // "Publisher cannot exceed 255 characters."
};

// The first value of the data groups longer than its bound; none when all fit.
std::optional<CatalogFieldRefusal> catalogFieldRefusal(const nlohmann::ordered_json& dataFields);

// Throws StateError with the sentence of the first value too long.
void requireCatalogFieldBounds(const nlohmann::ordered_json& dataFields);

}  // namespace shelvora::collection
