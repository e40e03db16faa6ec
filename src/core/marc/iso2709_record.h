#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// Parses the bytes of one ISO 2709 record (MARC 21, MARC-8 or UTF-8) into {"leader", "fields"}.
// The first failed check raises FormatError whose message is its "marc_" or "marc8_" code. A
// malformed local field is dropped instead, with a warning added to `warnings`.
nlohmann::ordered_json isoRecord(std::string_view bytes, std::vector<std::string>* warnings = nullptr);

}  // namespace shelvora
