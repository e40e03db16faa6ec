#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Builders of field definitions (data fields and copy columns), shared by the built-in profiles and
// the normalisers. Flags are written as in the profile tables: "R" required, "S" searchable, "H"
// hidden, "LV" locked visible, "LR" locked required, separated by blanks.
namespace shelvora::material_fields {

using Json = nlohmann::ordered_json;

// A data field: key, label, visible, required, searchable, order, type[, defaultValue]. A null
// defaultValue is left out.
Json dataField(const std::string& key, const std::string& label, int order, const std::string& type = "Text",
               const std::string& flags = "", const Json& defaultValue = nullptr);

// A copy column: key, label, visible, required, searchable[, lockedVisible][, lockedRequired], order,
// type[, defaultValue][, options]. Options are the key's default list unless given; extra entries
// (file settings) are appended after them.
Json copyField(const std::string& key, const std::string& label, int order, const std::string& type = "Text",
               const std::string& flags = "", const Json& defaultValue = nullptr, const Json& options = nullptr,
               const Json& extras = nullptr);

// The default choices of a Dropdown copy column by key; null when the key has none.
Json defaultCopyFieldOptions(const std::string& key);

// The elements with "order" set to their position from 1.
Json numbered(const std::vector<Json>& fields);

}  // namespace shelvora::material_fields
