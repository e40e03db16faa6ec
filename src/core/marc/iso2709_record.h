#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace shelvora {

// Parses the bytes of one ISO 2709 record (MARC 21, MARC-8 or UTF-8) into {"leader", "fields"}.
// The first failed check raises FormatError whose message is its "marc_" or "marc8_" code.
nlohmann::ordered_json isoRecord(std::string_view bytes);

}  // namespace shelvora
