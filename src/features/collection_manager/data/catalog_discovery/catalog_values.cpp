#include "features/collection_manager/data/catalog_discovery/catalog_values.h"

#include <cctype>
#include <charconv>
#include <map>

#include <nlohmann/json.hpp>

#include "core/utils/text.h"

namespace shelvora::catalog_values {
namespace {

using Json = nlohmann::ordered_json;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "OL123A" in any letter case: an Open Library author identifier, not a name.
bool isOpenLibraryAuthorId(std::string_view text) {
    if (text.size() < 4) return false;
    if (std::toupper(static_cast<unsigned char>(text[0])) != 'O' ||
        std::toupper(static_cast<unsigned char>(text[1])) != 'L' ||
        std::toupper(static_cast<unsigned char>(text.back())) != 'A') {
        return false;
    }
    for (std::size_t i = 2; i + 1 < text.size(); ++i) {
        if (!isDigit(text[i])) return false;
    }
    return true;
}

// A map whose values are all lists (an empty map included) reads as an inverted index.
bool looksLikeInvertedIndex(const Json& map) {
    for (const auto& entry : map) {
        if (!entry.is_array()) return false;
    }
    return true;
}

// The integer a position's text stands for, when it is one.
std::optional<long long> positionOf(const Json& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() && value.get<unsigned long long>() > 9223372036854775807ull) return std::nullopt;
        return value.get<long long>();
    }
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    long long parsed = 0;
    const char* begin = text.data();
    if (!text.empty() && text[0] == '+') ++begin;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || begin == text.data() + text.size()) {
        return std::nullopt;
    }
    return parsed;
}

}  // namespace

const Json& member(const Json& object, const char* key) {
    static const Json null;
    if (!object.is_object()) return null;
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

std::vector<const Json*> objectElements(const Json& list, std::size_t limit) {
    std::vector<const Json*> elements;
    if (!list.is_array()) return elements;
    for (const auto& element : list) {
        if (elements.size() == limit) break;
        if (element.is_object()) elements.push_back(&element);
    }
    return elements;
}

void appendUnlessBlank(Json& list, Json entry) {
    for (const auto& value : entry) {
        if (!isBlank(textForm(value))) {
            list.push_back(std::move(entry));
            return;
        }
    }
}

std::string textForm(const Json& value) {
    if (value.is_null()) return "";
    if (value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string cleanString(std::string_view text) {
    std::string out(text);
    for (const char* prefix : {"/languages/", "/authors/", "/subjects/"}) {
        if (startsWith(out, prefix)) {
            out.erase(0, std::string_view(prefix).size());
            break;
        }
    }
    std::erase_if(out, [](char c) { return c == '{' || c == '}'; });
    // One run of white space followed by a slash at the very end.
    if (!out.empty() && out.back() == '/') {
        std::size_t start = out.size() - 1;
        while (start > 0 && isAsciiSpace(out[start - 1])) --start;
        if (start < out.size() - 1) out.erase(start);
    }
    return trim(out);
}

std::string cleanText(const Json& value) {
    if (value.is_null()) return "";
    if (value.is_array()) {
        std::vector<std::string> parts;
        for (const auto& element : value) {
            std::string cleaned = cleanText(element);
            if (!cleaned.empty()) parts.push_back(std::move(cleaned));
        }
        return join(parts, ", ");
    }
    if (value.is_object()) {
        if (const auto index = value.find("InvertedIndex"); index != value.end()) return invertedIndexToText(*index);
        if (looksLikeInvertedIndex(value)) return invertedIndexToText(value);
        for (const char* key : {"name", "value", "title", "label", "key"}) {
            const auto found = value.find(key);
            if (found != value.end() && !found->is_null()) return cleanText(*found);
        }
        return "";
    }
    return cleanString(textForm(value));
}

std::string invertedIndexToText(const Json& value) {
    if (!value.is_object()) return "";
    // Ordered by position and holding only positions that occur, so a position of two billion
    // costs one entry, not a vector of that size.
    std::map<long long, std::string> words;
    for (auto entry = value.begin(); entry != value.end(); ++entry) {
        if (!entry->is_array()) continue;
        for (const auto& position : *entry) {
            const auto at = positionOf(position);
            if (!at) continue;
            const auto placed = words.find(*at);
            if (placed != words.end()) {
                placed->second = entry.key();
            } else if (words.size() < kMaxInvertedIndexWords) {
                words.emplace(*at, entry.key());
            }
        }
    }
    std::string text;
    for (const auto& [position, word] : words) {
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

std::vector<std::string> stringList(const Json& value) {
    std::vector<std::string> list;
    if (value.is_null()) return list;
    if (value.is_array()) {
        for (const auto& element : value) {
            std::string cleaned = cleanText(element);
            if (!cleaned.empty() && !isOpenLibraryAuthorId(cleaned)) list.push_back(std::move(cleaned));
        }
        return list;
    }
    std::string cleaned = cleanText(value);
    if (!cleaned.empty()) list.push_back(std::move(cleaned));
    return list;
}

std::string firstText(const std::vector<std::string>& values) {
    for (const auto& value : values) {
        std::string cleaned = cleanString(std::string_view(value));
        if (!cleaned.empty()) return cleaned;
    }
    return "";
}

std::vector<std::string> firstList(const std::vector<std::vector<std::string>>& lists) {
    for (const auto& list : lists) {
        if (!list.empty()) return list;
    }
    return {};
}

std::string extractYear(std::string_view text) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        run = isDigit(text[i]) ? run + 1 : 0;
        if (run == 4) return std::string(text.substr(i - 3, 4));
    }
    return "";
}

std::string digitsOnly(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (isDigit(c)) out += c;
    }
    return out;
}

std::string digitsAndX(std::string_view text) {
    std::string out;
    for (char c : text) {
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (isDigit(upper) || upper == 'X') out += upper;
    }
    return out;
}

}  // namespace shelvora::catalog_values
