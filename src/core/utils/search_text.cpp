#include "core/utils/search_text.h"

#include <algorithm>

namespace shelvora {

namespace {

bool isSearchControl(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f; }

bool isSearchSeparator(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string boundedSearchText(std::string_view text) {
    std::string result;
    result.reserve(std::min(text.size(), kMaxSearchCharacters * 4));
    std::size_t characters = 0;
    std::size_t words = 0;
    bool inWord = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isSearchControl(byte)) continue;
        const bool startsCharacter = (byte & 0xC0) != 0x80;
        if (startsCharacter) {
            if (characters == kMaxSearchCharacters) break;
            if (isSearchSeparator(byte)) {
                inWord = false;
            } else if (!inWord) {
                if (words == kMaxSearchWords) break;
                ++words;
                inWord = true;
            }
            ++characters;
        }
        result += c;
    }
    return result;
}

}  // namespace shelvora
