#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/errors/errors.h"

namespace shelvora {

// A category filter is the category name as a JSON string (quotes included). Categories belong
// to material types, so a filter needs one specific material type.
// Returns none for no filter. Throws std::invalid_argument when materialTypeKey is none, blank
// or "all", and FormatError when the filter is not JSON or not a JSON string.
std::optional<std::string> decodeCollectionCategoryFilter(
    std::optional<std::string_view> filter, std::optional<std::string_view> materialTypeKey);

}  // namespace shelvora
