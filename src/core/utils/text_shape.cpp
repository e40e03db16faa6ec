#include "core/utils/text_shape.h"

#include <algorithm>

namespace shelvora::text_shape {

namespace {

bool isShapeSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

char shapeLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool isAsciiAlnum(char c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isDigits(std::string_view text, std::size_t minCount, std::size_t maxCount) {
    return text.size() >= minCount && text.size() <= maxCount && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

bool isSignedDigits(std::string_view text, std::size_t maxDigits) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    return isDigits(text, 1, maxDigits);
}

bool isIsoDateShape(std::string_view text) {
    return text.size() == 10 && text[4] == '-' && text[7] == '-' && isDigits(text.substr(0, 4)) &&
           isDigits(text.substr(5, 2)) && isDigits(text.substr(8, 2));
}

bool isHexColor(std::string_view text) {
    return text.size() == 7 && text[0] == '#' && std::all_of(text.begin() + 1, text.end(), [](char c) {
               return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

bool isWordKey(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return isAsciiAlnum(c) || c == '_'; });
}

bool isAsciiName(std::string_view text, std::size_t maxLength) {
    if (text.empty() || text.size() > maxLength) return false;
    const char first = text.front();
    return ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')) && isWordKey(text);
}

bool isClockTime(std::string_view text) {
    if (text.size() != 5 || text[2] != ':' || !isDigits(text.substr(0, 2)) || !isDigits(text.substr(3, 2))) return false;
    const int hours = (text[0] - '0') * 10 + (text[1] - '0');
    return hours <= 23 && text[3] <= '5';
}

bool isHexDigits(std::string_view text, std::size_t count) {
    return text.size() == count && std::all_of(text.begin(), text.end(), [](char c) {
               return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

bool isEmailShape(std::string_view text, std::string_view forbidden) {
    const auto at = text.find('@');
    if (at == std::string_view::npos || at == 0 || text.find('@', at + 1) != std::string_view::npos) return false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isShapeSpace(c) || byte < 0x20 || byte == 0x7f || forbidden.find(c) != std::string_view::npos) return false;
    }
    const std::string_view domain = text.substr(at + 1);
    // A dot with at least one character on each side.
    return domain.size() >= 3 && domain.substr(1, domain.size() - 2).find('.') != std::string_view::npos;
}

std::string collapseBlanks(std::string_view text, std::string_view blanks, std::size_t minRun) {
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (blanks.find(text[i]) == std::string_view::npos) {
            result += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && blanks.find(text[end]) != std::string_view::npos) ++end;
        if (end - i >= minRun) {
            result += ' ';
        } else {
            result.append(text.substr(i, end - i));
        }
        i = end;
    }
    return result;
}

bool containsAsciiNoCase(std::string_view text, std::string_view needle) {
    if (needle.empty()) return true;
    const auto found = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                                   [](char a, char b) { return shapeLowerAscii(a) == shapeLowerAscii(b); });
    return found != text.end();
}

std::string fileExtensionOf(std::string_view text) {
    const auto lowered = [](std::string_view part) {
        std::string result(part);
        for (char& c : result) c = shapeLowerAscii(c);
        return result;
    };
    const auto alnumRun = [&](std::size_t from) {
        std::size_t end = from;
        while (end < text.size() && isAsciiAlnum(text[end])) ++end;
        return end - from;
    };
    const std::size_t start = !text.empty() && text[0] == '.' ? 1 : 0;
    if (text.size() > start && text.size() - start <= 12 && alnumRun(start) == text.size() - start) {
        return lowered(text.substr(start));
    }
    for (auto dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.', dot + 1)) {
        const std::size_t length = alnumRun(dot + 1);
        const std::size_t end = dot + 1 + length;
        if (length >= 1 && length <= 12 && (end == text.size() || text[end] == '?')) {
            return lowered(text.substr(dot + 1, length));
        }
    }
    return {};
}

std::string echoedValue(std::string_view value, std::size_t maxCharacters) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if ((static_cast<unsigned char>(value[i]) & 0xC0) == 0x80) continue;
        if (characters++ == maxCharacters) return std::string(value.substr(0, i)) + "...";
    }
    return std::string(value);
}

bool longerThan(std::string_view text, std::size_t maxCharacters) {
    if (text.size() <= maxCharacters) return false;
    std::size_t characters = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++characters > maxCharacters) return true;
    }
    return false;
}

}  // namespace shelvora::text_shape
