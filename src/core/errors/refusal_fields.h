#pragma once

#include <exception>

#include <nlohmann/json.hpp>

#include "core/errors/refusal.h"

namespace shelvora {

// A refusal caught per item of a batch travels as its English sentence with "code" and "values"
// beside it, so the screen can say it in its own language.

// Adds the error's refusal code and named values to `item`; nothing for an error without a code.
void writeRefusalFields(nlohmann::ordered_json& item, const std::exception& error);

// The named values an item carries under "values" ({"count": "3"}), as text.
RefusalValues refusalValuesAt(const nlohmann::ordered_json& item);

}  // namespace shelvora
