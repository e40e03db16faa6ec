#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/marc/marc_record_entry.h"

namespace shelvora {

// Parses the bytes of one ISO 2709 record (MARC 21, MARC-8 or UTF-8) into an entry holding them,
// its leader and fields. UTF-8 values stay spans of the bytes; MARC-8 ones are decoded once.
// The first failed check raises FormatError whose message is its "marc_" or "marc8_" code. A
// malformed local field is dropped instead, with a warning added to `warnings`.
MarcRecordEntry isoRecord(std::string_view bytes, std::vector<std::string>* warnings = nullptr);

}  // namespace shelvora
