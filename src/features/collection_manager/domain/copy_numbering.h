#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "features/collection_manager/domain/entry_numbering_settings.h"

// The provisional accession numbers and barcodes the copy screens show before a save; the store
// assigns the numbers that are kept.
namespace shelvora {

// The category part of an accession number: the ASCII letters and digits of the source,
// upper-cased, at most `characters` (never more than 4) of them; empty when none are left.
std::string accessionCategoryCode(std::string_view source, int characters);

// The accession number of the copy at `offset` in the series (0 for the first): trimmed prefix,
// category code, the number padded to the total digits (never cut), trimmed postfix, the present
// parts joined by the separator as stored. Empty while generation is off.
std::string buildAccessionNumber(const EntryAccessionSettings& settings, long long offset,
                                 std::string_view categorySource);

// The category source of the copies dialog: the item's category (a map's first non-blank "code",
// "name", "label" or "value"; a plain value's text), trimmed; a category map without a usable
// entry counts as no category, which falls back to the material type name, else "GEN".
std::string copiesDialogCategorySource(const nlohmann::ordered_json& dataFields, std::string_view materialTypeName);

// The barcode of the copy at `offset` of the barcode sequence; it ignores the generation flag
// (its callers decide).
std::string buildBarcodeNumber(const EntryBarcodeSettings& settings, long long offset = 0);

}  // namespace shelvora
