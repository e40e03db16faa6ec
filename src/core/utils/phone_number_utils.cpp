#include "core/utils/phone_number_utils.h"

#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "core/utils/text.h"

namespace shelvora {
namespace {

std::string phoneDigitsOf(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c >= '0' && c <= '9') out.push_back(c);
    }
    return out;
}

// The digits after a leading "+" or "00"; none when the number was typed
// without an international prefix.
std::optional<std::string> explicitInternationalDigits(std::string_view phone) {
    const std::string_view text = trimUnicodeSpace(phone);
    if (text.starts_with('+')) return phoneDigitsOf(text.substr(1));
    if (text.starts_with("00")) return phoneDigitsOf(text.substr(2));
    return std::nullopt;
}

}  // namespace

std::string stripExplicitDialingCode(std::string_view phone,
                                     std::optional<std::string_view> dialingCode) {
    const std::string code = dialingCode ? phoneDigitsOf(*dialingCode) : std::string();
    const auto international = explicitInternationalDigits(phone);
    if (international && !code.empty() && international->starts_with(code)) {
        return international->substr(code.size());
    }
    return std::string(trimUnicodeSpace(phone));
}

bool phoneContainsExplicitDialingCode(std::string_view phone,
                                      std::optional<std::string_view> dialingCode) {
    const std::string code = dialingCode ? phoneDigitsOf(*dialingCode) : std::string();
    const auto international = explicitInternationalDigits(phone);
    return international && !code.empty() && international->size() > code.size() &&
           international->starts_with(code);
}

}  // namespace shelvora
