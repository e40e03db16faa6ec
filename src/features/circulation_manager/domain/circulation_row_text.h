#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace shelvora {

// The trimmed text of row[key]; "" when the row has no such key or it is null.
std::string circulationRowText(const nlohmann::ordered_json& row, const char* key);

}  // namespace shelvora
