#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// Value rules shared by every operation of the collection repository: JSON-safe payloads, the
// query forms of filters, reading page answers and the copy-validation failure.
namespace shelvora::collection_repository {

using Json = nlohmann::ordered_json;

// A copy-table save that the server or the store refused, naming the copy row and field it
// concerns where the message lets us tell.
class CollectionCopyValidationException : public std::runtime_error {
public:
    CollectionCopyValidationException(const std::string& message, std::optional<int> rowIndex,
                                      std::optional<std::string> field,
                                      std::map<std::string, std::vector<std::string>> fieldErrors = {})
        : std::runtime_error(message),
          rowIndex(rowIndex),
          field(std::move(field)),
          fieldErrors(std::move(fieldErrors)) {}

    std::optional<int> rowIndex;
    std::optional<std::string> field;
    std::map<std::string, std::vector<std::string>> fieldErrors;
};

// Byte arrays become Base64 text, maps lose "bytes" (an image given only as bytes gains a
// "dataUrl"), lists and maps are converted element by element.
Json jsonSafeValue(const Json& value);
// jsonSafeValue of a map; an empty map for anything else.
Json jsonSafeItem(const Json& value);
// jsonSafeValue would give the value back unchanged: it holds no byte array and no map with "bytes".
bool jsonSafeAsIs(const Json& value);
// "png", "webp", "gif" (any letter case) to their types; anything else "image/jpeg".
std::string imageMimeType(const std::string& extension);

// A non-map value's trimmed text; a map's first non-blank category, code, name, label or value.
std::string collectionCategoryValue(const Json& value);
// Keys trimmed, blanks and repeats dropped, joined with ",".
std::string materialTypeKeysParam(const std::vector<std::string>& keys);

// The failure a refused copy-table save stands for: the field its message names and the first
// copy row whose value under that field appears in the message (as a whole token when any row's
// does, else as any part of it).
CollectionCopyValidationException copyValidationException(
    const std::string& message, const Json& rows, std::map<std::string, std::vector<std::string>> fieldErrors = {});

// Trimmed text, "-" when empty, cut to 80 characters followed by "..." when longer.
std::string diagnosticText(const std::string& value);
std::string diagnosticText(const Json& value);

// The value's text read as a decimal integer; 0 when it does not read.
long long readCount(const Json& value);
// The same with a fallback for values that do not read.
long long readCountOr(const Json& value, long long fallback);
// The answer's "items": every map entry copied, others dropped.
Json pageItems(const Json& answer);
// The text of a scalar value (trimmed); "" for null, lists and maps.
std::string textOf(const Json& value);
// The text, or none when it is empty.
std::optional<std::string> nonEmptyText(const std::string& text);
// map[key]; null when absent or not a map.
const Json& field(const Json& map, const char* key);
// Ids trimmed with blanks dropped; with `unique` also repeats (first kept).
std::vector<std::string> cleanIds(const std::vector<std::string>& ids, bool unique);

}  // namespace shelvora::collection_repository
