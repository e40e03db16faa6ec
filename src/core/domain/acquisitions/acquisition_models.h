#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shelvora {

// The canonical shape of an acquisition payload: map keys sorted by code point at every depth,
// texts trimmed of white space, lists kept in their order, every other value unchanged.
nlohmann::ordered_json normalizeAcquisitionValue(const nlohmann::ordered_json& value);

// The compact JSON text of the normalised map. Two payloads that differ only in key order or in
// blanks around texts give the same text; a number and the same digits as text do not. The editor
// compares it to tell a changed form, and the store hashes it to recognise a retried command.
std::string acquisitionFingerprint(const nlohmann::ordered_json& map);

// A money amount typed by staff ("12", " 12.5 ", "007.10") in minor units: digits with at most two
// decimals, no sign or separators, a whole part of at most 10^13. None for anything else.
std::optional<long long> acquisitionMinorAmount(std::string_view text);

}  // namespace shelvora
