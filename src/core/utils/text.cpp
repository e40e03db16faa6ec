#include "core/utils/text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_set>

namespace shelvora {
bool isAsciiSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view trimView(std::string_view text) {
    while (!text.empty() && isAsciiSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isAsciiSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string trim(std::string_view text) { return std::string(trimView(text)); }

bool isUnicodeSpace(char32_t c) { return c == 0xFEFF || u_isUWhiteSpace(static_cast<UChar32>(c)); }

std::string_view trimUnicodeSpace(std::string_view s) {
    const char* p = s.data();
    int32_t start = 0;
    int32_t end = static_cast<int32_t>(s.size());
    while (start < end) {
        int32_t i = start;
        UChar32 c;
        U8_NEXT(p, i, end, c);
        if (c < 0 || !isUnicodeSpace(static_cast<char32_t>(c))) break;
        start = i;
    }
    while (end > start) {
        int32_t i = end;
        UChar32 c;
        U8_PREV(p, start, i, c);
        if (c < 0 || !isUnicodeSpace(static_cast<char32_t>(c))) break;
        end = i;
    }
    return s.substr(start, end - start);
}

std::string toLowerAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string toUpperAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), isAsciiSpace);
}

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

std::vector<std::string> distinctTrimmed(const std::vector<std::string>& values) {
    std::vector<std::string> result;
    std::unordered_set<std::string> seen;
    for (const auto& value : values) {
        std::string text = trim(value);
        if (!text.empty() && seen.insert(text).second) result.push_back(std::move(text));
    }
    return result;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }
bool endsWith(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

namespace {
bool textIsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Shifts the letters from..from+25 by `by`, whatever the C library's locale says.
std::string textShiftAsciiLetters(std::string_view text, char from, int by) {
    std::string out(text);
    for (char& c : out) {
        if (c >= from && c <= from + 25) c = static_cast<char>(c + by);
    }
    return out;
}
}  // namespace

// ASCII text changes case only in A-Z and a-z, the same in every locale's root rules; ICU is
// left for the rest (imports lower-case a few cells of every row).
std::string toLowerUnicode(std::string_view text) {
    if (textIsAscii(text)) return textShiftAsciiLetters(text, 'A', 'a' - 'A');
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

std::string toUpperUnicode(std::string_view text) {
    if (textIsAscii(text)) return textShiftAsciiLetters(text, 'a', 'A' - 'a');
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toUpper(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

std::string decodeUtf8Lossy(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // ICU indexes with 32-bit integers; larger input is read in pieces cut at a character start.
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        std::size_t piece = std::min<std::size_t>(bytes.size() - offset, 1u << 30);
        if (offset + piece < bytes.size()) {
            std::size_t start = piece;
            while (start > 0 && U8_IS_TRAIL(data[offset + start])) --start;
            if (start > 0) piece = start;
        }
        const auto length = static_cast<int32_t>(piece);
        int32_t i = 0;
        while (i < length) {
            UChar32 c = 0;
            U8_NEXT_OR_FFFD(data + offset, i, length, c);
            std::array<uint8_t, U8_MAX_LENGTH> encoded{};
            int32_t size = 0;
            U8_APPEND_UNSAFE(encoded.data(), size, c);
            text.append(reinterpret_cast<const char*>(encoded.data()),
                        static_cast<std::size_t>(size));
        }
        offset += piece;
    }
    return text;
}

}  // namespace shelvora
