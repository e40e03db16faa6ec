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

// The sentence of the first copy value longer than its bound in a list of copy rows (or one row):
// identifiers and the shelf location are names, every other text a copy keeps is a note.
std::optional<std::string> copyRowsRefusal(const nlohmann::ordered_json& copyRows);
// Throws StateError with it.
void requireCopyRowBounds(const nlohmann::ordered_json& copyRows);

}  // namespace shelvora::collection
