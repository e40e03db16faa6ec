#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/utils/text.h"  // decodeUtf8Lossy, which CSV readers apply first

namespace shelvora {

// Length of the line ending (LF, CR or CR LF) at `i`; 0 when there is none.
std::size_t csvLineEndingAt(std::string_view text, std::size_t i);

// The records of CSV text with a known delimiter. Fields may be quoted with double quotes (""
// inside is one quote) and then hold delimiters and line breaks; a quote inside an unquoted
// field is kept as text, and text after a closing quote joins the field. Any line ending ends a
// record, and a record whose fields are all empty is left out. Every field stays text.
//
// Throws FormatError when a quoted field is never closed, rather than swallowing the rest of the
// file into one field.
std::vector<std::vector<std::string>> readCsvRecords(std::string_view text, std::string_view delimiter);

}  // namespace shelvora
