#pragma once

#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

// How the copy rows of an item being entered follow the copy count and the shared copy values.
namespace shelvora::collection_entry {

using Json = nlohmann::ordered_json;

// The most copy rows an entry holds: the store saves at most this many at once.
inline constexpr std::int64_t kMaxEntryCopyRows = 1000;

// Whether the key is one of the copy identifiers (accession number, barcode, QR code, RFID),
// which a shared value fills on the first copy only.
bool isCopyIdentifierField(std::string_view key);

// Exactly `count` new rows (none for 0 or less, at most kMaxEntryCopyRows): copies of the rows
// that exist, then copies of the template; a template copied after the first position leaves out
// identifiers, ids and times.
Json resizeEntryCopies(const Json& rows, const Json& templateRow, std::int64_t count);

// New rows after the shared field `key` became `value` (`sharedValues` hold the shared values
// before the change): one row takes it; with several rows an identifier goes to the first row
// only; another field goes to every row with `overwrite`, else only to rows still holding the
// previous shared value.
Json updateSharedCopyField(const Json& rows, const Json& sharedValues, std::string_view key, const Json& value,
                           bool overwrite);

// Whether two copy values differ: texts compared trimmed, missing or null as the empty text, and
// other values as they are (the number 5 differs from the text "5").
bool copyValueDiffers(const Json& a, const Json& b);

}  // namespace shelvora::collection_entry
