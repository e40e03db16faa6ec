#include "core/utils/phone_number_utils.h"

#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace shelvora {
namespace {

bool isWhiteSpace(UChar32 c) { return c == 0xFEFF || u_isUWhiteSpace(c); }

std::string_view trimmed(std::string_view s) {
    const char* p = s.data();
    int32_t start = 0;
    int32_t end = static_cast<int32_t>(s.size());
    while (start < end) {
        int32_t i = start;
        UChar32 c;
        U8_NEXT(p, i, end, c);
        if (c < 0 || !isWhiteSpace(c)) break;
        start = i;
    }
    while (end > start) {
        int32_t i = end;
        UChar32 c;
        U8_PREV(p, start, i, c);
        if (c < 0 || !isWhiteSpace(c)) break;
        end = i;
    }
    return s.substr(start, end - start);
}

std::string digitsOf(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c >= '0' && c <= '9') out.push_back(c);
    }
    return out;
}

// The digits after a leading "+" or "00"; none when the number was typed
// without an international prefix.
std::optional<std::string> explicitInternationalDigits(std::string_view phone) {
    const std::string_view text = trimmed(phone);
    if (text.starts_with('+')) return digitsOf(text.substr(1));
    if (text.starts_with("00")) return digitsOf(text.substr(2));
    return std::nullopt;
}

}  // namespace

std::string stripExplicitDialingCode(std::string_view phone,
                                     std::optional<std::string_view> dialingCode) {
    const std::string code = dialingCode ? digitsOf(*dialingCode) : std::string();
    const auto international = explicitInternationalDigits(phone);
    if (international && !code.empty() && international->starts_with(code)) {
        return international->substr(code.size());
    }
    return std::string(trimmed(phone));
}

bool phoneContainsExplicitDialingCode(std::string_view phone,
                                      std::optional<std::string_view> dialingCode) {
    const std::string code = dialingCode ? digitsOf(*dialingCode) : std::string();
    const auto international = explicitInternationalDigits(phone);
    return international && !code.empty() && international->size() > code.size() &&
           international->starts_with(code);
}

}  // namespace shelvora
