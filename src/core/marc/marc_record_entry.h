#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// One record of a MARC file as the reader yields it: "recordIndex", "record" (leader and fields,
// or null), "source" (format, encoding, raw bytes in Base64, their SHA-256, mapping version),
// "warnings" and "errors", in that order. Stored as JSON, so the key order is kept.
using MarcRecordEntry = nlohmann::ordered_json;

inline constexpr std::string_view kMarcFormatIso2709 = "iso2709";
inline constexpr std::string_view kMarcFormatMarcXml = "marcxml";
inline constexpr std::string_view kMarcEncodingMarc8 = "marc-8";
inline constexpr std::string_view kMarcEncodingUtf8 = "utf-8";

// Builds every entry of both formats: checks the record's leader (type of record, deleted
// records), warns of a missing title field, and keeps each error once, in the order first raised.
MarcRecordEntry buildMarcRecordEntry(int recordIndex, std::optional<nlohmann::ordered_json> record,
                                     std::string_view rawBytes, std::string_view format,
                                     std::string_view encoding, std::vector<std::string> errors);

}  // namespace shelvora
