#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace shelvora::catalog_values {

// The most words an inverted-index abstract yields; positions beyond them are ignored, so an
// answer cannot make the text (or the index) grow without bound.
inline constexpr std::size_t kMaxInvertedIndexWords = 5000;

// object[key], or null when the value is not an object or has no such key.
const nlohmann::ordered_json& member(const nlohmann::ordered_json& object, const char* key);

// The object elements of a list, at most `limit` of them (no more than a service was asked for,
// whatever its answer holds); nothing for a value that is not a list.
std::vector<const nlohmann::ordered_json*> objectElements(const nlohmann::ordered_json& list, std::size_t limit);

// Adds a map of texts to a list unless every text in it is blank.
void appendUnlessBlank(nlohmann::ordered_json& list, nlohmann::ordered_json entry);

// A decoded value as text: a string as it is, a number or boolean as JSON writes it, nothing for
// null, JSON text for lists and maps.
std::string textForm(const nlohmann::ordered_json& value);

// Provider values made fit for a record (see the .cpp for the rules by kind of value). Never fail.
std::string cleanText(const nlohmann::ordered_json& value);
std::string cleanString(std::string_view text);
// The words of an inverted index (word -> positions) in position order, joined by blanks.
std::string invertedIndexToText(const nlohmann::ordered_json& value);
// Cleaned, non-empty texts of a list (Open Library author ids dropped), or of a single value.
std::vector<std::string> stringList(const nlohmann::ordered_json& value);
// The first value whose cleaned text is not empty, cleaned.
std::string firstText(const std::vector<std::string>& values);
// The first list that is not empty.
std::vector<std::string> firstList(const std::vector<std::vector<std::string>>& lists);
// The first run of four digits ("c1999." gives 1999), else empty.
std::string extractYear(std::string_view text);
std::string digitsOnly(std::string_view text);
// Upper-cased, keeping only 0 to 9 and X.
std::string digitsAndX(std::string_view text);

}  // namespace shelvora::catalog_values
