#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// How spreadsheet import headers, cells and identifiers are read: the normal forms columns and
// accession numbers are compared by, the header aliases of the copy-related fields and the
// numbered accession columns (Accession 1, Copy 2 Accession Number...).
namespace shelvora {

// An empty object with room for `keys` keys. An ordered object keeps its keys in a vector whose
// entries are copied whole, values too, each time it grows (the keys are const), so objects built
// key by key for every row are given their room first.
inline nlohmann::ordered_json collectionImportObject(std::size_t keys) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object.get_ref<nlohmann::ordered_json::object_t&>().reserve(keys);
    return object;
}

// Room for `more` keys besides those the object has (it must be an object). Its values are moved
// into the larger room, only the keys copied.
void reserveCollectionImportKeys(nlohmann::ordered_json& object, std::size_t more);

// Adds a key the object does not have yet, without looking for it.
inline void appendCollectionImportKey(nlohmann::ordered_json& object, std::string key, nlohmann::ordered_json value) {
    object.get_ref<nlohmann::ordered_json::object_t&>().emplace_back(std::move(key), std::move(value));
}

// A cell of an import row as text: strings as they are, numbers and booleans as JSON writes them,
// nothing for null; lists and maps as their JSON text.
std::string collectionImportCellText(const nlohmann::ordered_json& value);

// Trimmed, lower-cased, with only a-z, 0-9 and characters at or above U+0080 kept, minus general
// punctuation (U+2000..U+206F), CJK punctuation (U+3000..U+303F) and the Arabic comma, semicolon and
// question mark: Bengali and Arabic headers keep their letters.
std::string normalizeCollectionImportColumn(std::string_view header);

// Trimmed, every run of white space removed, upper-cased: the form accession numbers are compared by.
std::string normalizeCollectionImportIdentifier(std::string_view text);

// The text split at runs of ",", ";", "|", CR and LF; parts trimmed, empty parts dropped.
std::vector<std::string> splitCollectionImportAccessions(std::string_view text);

// The value trimmed, backslashes read as "/", the part after the last "/", trimmed, lower-cased:
// how archive entries and the cover and file cells of rows are matched.
std::string collectionImportBasename(std::string_view value);

// Whether the name ends with ".png", ".jpg", ".jpeg", ".webp", ".gif" or ".bmp" (any case).
bool isCollectionImportImageFile(std::string_view name);

// One field of the alias table and the normalised headers that name it, in table order.
struct CollectionImportColumnAlias {
    std::string_view field;
    std::vector<std::string_view> headers;
};
const std::vector<CollectionImportColumnAlias>& collectionImportColumnAliases();

// Whether a normalised header is a numbered accession column ("accession1", "accessionno2",
// "copy3accessionnumber").
bool isNumberedAccessionColumn(std::string_view normalizedHeader);

// The row's numbered accession headers (as written), ordered by their first number, then as text.
std::vector<std::string> numberedAccessionColumns(const nlohmann::ordered_json& sourceRow);
// The same as positions in a row's headers.
std::vector<std::size_t> numberedAccessionColumnPositions(const std::vector<std::string>& headers);

}  // namespace shelvora
