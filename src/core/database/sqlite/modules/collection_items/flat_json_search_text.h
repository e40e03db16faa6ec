#pragma once

#include <string>
#include <string_view>

// The search text of the common copy metadata, a flat JSON object, read without building a parser:
// its scalar values in document order, strings trimmed, blank ones and nulls left out, joined by
// blanks, exactly as the full reading gives them.
namespace shelvora::collection {

// Writes the search text of `text` (already trimmed) to `out` and answers true when `text` is an
// object whose values are strings without escapes, plain integers, booleans or nulls, under keys
// without escapes, none repeated. Anything else (nesting, escapes, fractions, a repeated key, a
// malformed text) answers false and leaves the reading to the full parser.
bool readFlatJsonSearchText(std::string_view text, std::string& out);

}  // namespace shelvora::collection
