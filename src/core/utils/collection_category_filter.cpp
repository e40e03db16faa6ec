#include "core/utils/collection_category_filter.h"

#include <cctype>

#include <nlohmann/json.hpp>

namespace shelvora {

namespace {

std::string_view trim(std::string_view text) {
  const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string> decodeCollectionCategoryFilter(
    std::optional<std::string_view> filter, std::optional<std::string_view> materialTypeKey) {
  if (!filter || filter->empty()) return std::nullopt;
  const std::string_view materialType = trim(materialTypeKey.value_or(""));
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
  return std::string(trim(decoded.get_ref<const std::string&>()));
}

}  // namespace shelvora
