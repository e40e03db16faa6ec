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

// The error of a record the file ends inside of: it fails alone, the records before it import.
inline constexpr std::string_view kMarcRecordCutOff = "marc_record_cut_off";
// The warning of a record holding local fields (tags with letters), kept but not mapped.
inline constexpr std::string_view kMarcLocalFieldsKept = "marc_local_fields_kept";
// The warning of a record whose malformed local field was dropped.
inline constexpr std::string_view kMarcLocalFieldDropped = "marc_local_field_dropped";

// A tag of three ASCII letters or digits other than "000".
bool isMarcFieldTag(std::string_view tag);
// A field tag holding a letter: a local field, which is always a data field.
bool isMarcLocalTag(std::string_view tag);

// Builds every entry of both formats: checks the record's leader (type of record, deleted
// records), warns of a missing title field, and keeps each error once, in the order first raised.
// `offset` (when not negative) is where the record starts in the file, kept in "source".
MarcRecordEntry buildMarcRecordEntry(int recordIndex, std::optional<nlohmann::ordered_json> record,
                                     std::string_view rawBytes, std::string_view format,
                                     std::string_view encoding, std::vector<std::string> errors,
                                     long long offset = -1, std::vector<std::string> warnings = {});

}  // namespace shelvora
