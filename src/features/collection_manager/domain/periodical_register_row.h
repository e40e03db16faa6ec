#pragma once

#include <nlohmann/json.hpp>

namespace shelvora {

// A copy of a periodical register row whose optional columns (volume, issue, source, vendor,
// price and the three dates) are the empty text when missing, null, blank or the text "null";
// other values are kept untrimmed. All eight columns are present in the result.
nlohmann::ordered_json normalizePeriodicalRegisterRow(const nlohmann::ordered_json& row);

}  // namespace shelvora
