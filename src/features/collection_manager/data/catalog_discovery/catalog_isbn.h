#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "features/collection_manager/domain/isbn_value.h"

namespace shelvora {

// The ISBN of a lookup: the catalogue's one ISBN value and parser, so the lookups read an ISBN
// exactly as the entry forms do.
using CatalogIsbn = IsbnValue;

inline CatalogIsbn normalizeCatalogIsbn(std::string_view value) { return parseIsbn(value); }
inline CatalogIsbn normalizeCatalogIsbnValue(const nlohmann::ordered_json& value) {
    return normalizeIsbnValue(value);
}

}  // namespace shelvora
