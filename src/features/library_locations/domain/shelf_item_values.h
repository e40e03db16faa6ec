#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/localization/app_language.h"

// How one copy on a shelf reads in the shelf items table and its export files.
namespace shelvora::shelf_items {

using Json = nlohmann::ordered_json;

// One column of the table and the export: the row key and its header.
struct ShelfItemsColumn {
    std::string key;
    std::string label;
};

// "title", "materialType", "accessionNumber", "category" and "status" with their headers.
std::vector<ShelfItemsColumn> shelfItemsColumns(AppLanguage language);

// The shown text of `key`: known statuses and material types by name, a missing accession number
// as the barcode, anything blank as "N/A".
std::string shelfItemValue(const Json& item, std::string_view key, AppLanguage language);

// The first non-blank of the item's cover fields, trimmed; empty when none is set.
std::string shelfItemCoverSource(const Json& item);

// "shelf-items-<code>.<format>", the code reduced to letters, digits, "_" and "-" ("shelf" when
// nothing is left).
std::string shelfItemsFileName(std::string_view code, std::string_view format);

// The dialog's title: "View Items - <code>", and " / <name>" when the location has a name.
std::string shelfItemsTitle(std::string_view code, std::string_view name, AppLanguage language);

}  // namespace shelvora::shelf_items
