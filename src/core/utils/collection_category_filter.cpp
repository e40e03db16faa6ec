#include "core/utils/collection_category_filter.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "core/utils/text.h"

namespace shelvora {

std::optional<std::string> decodeCollectionCategoryFilter(
    std::optional<std::string_view> filter, std::optional<std::string_view> materialTypeKey) {
  if (!filter || filter->empty()) return std::nullopt;
  const std::string_view materialType = trimView(materialTypeKey.value_or(""));
  if (materialType.empty() || materialType == "all") {
    throw std::invalid_argument("A specific material type is required for category filtering.");
  }
  nlohmann::json decoded;
  try {
    decoded = nlohmann::json::parse(*filter);
  } catch (const nlohmann::json::parse_error& error) {
    throw FormatError(error.what());
  }
  if (!decoded.is_string()) throw FormatError("Category must be a JSON string.");
  return std::string(trimView(decoded.get_ref<const std::string&>()));
}

}  // namespace shelvora
