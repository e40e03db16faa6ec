#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shelvora::public_page {

using Map = nlohmann::ordered_json;

// A copy through JSON text, sharing nothing with the original.
Map deepCopy(const Map& value);
// The text of a draft value, "" when absent; colours are shown upper-cased as they are stored.
std::string textAt(const Map& draft, std::string_view section, std::string_view key);
// The draft with one value set: a copy whose section is a copy with that key set. Colour keys
// ("primary_color", "accent_color") are stored upper-cased.
Map withValue(const Map& draft, std::string_view section, std::string_view key, Map value);
// On only for the boolean true.
bool indexable(const Map& draft);
// Whether the draft differs from the baseline: their JSON texts, key order included.
bool changed(const Map& draft, const Map& baseline);
// An address the system browser may be asked to open: scheme "https" and a host.
bool isOpenablePublicUrl(std::string_view address);
// The record's revision (0 when absent) and trimmed public address ("" when absent).
long long revisionOf(const Map& record);
std::string publicUrlOf(const Map& record);

}  // namespace shelvora::public_page
