#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shelvora {

// The rows of an uploaded holiday CSV file, every field as text.
//
// The bytes are read as UTF-8 (malformed sequences become U+FFFD) after a leading byte-order
// mark. A first line "sep=X" names the delimiter and is skipped; otherwise the delimiter is the
// one of comma, semicolon, tab and vertical bar that the first ten lines use most steadily, comma
// when none occurs. Fields may be quoted with double quotes ("" inside is one quote); a quote
// inside an unquoted field is kept as text, and text after a closing quote joins the field. Any
// line ending is accepted, and a line whose fields are all empty yields no row.
//
// Throws FormatError when a quoted field is never closed, rather than swallowing the rest of
// the file into one field.
std::vector<std::vector<std::string>> readHolidayCsvRows(std::string_view bytes);

}  // namespace shelvora
