#include "core/utils/money_amount.h"

#include <algorithm>
#include <cstdio>

#include "core/utils/text.h"

namespace shelvora {

std::optional<long long> parseMoneyMinor(std::string_view text) {
    const std::string_view trimmed = trimUnicodeSpace(text);
    const auto point = trimmed.find('.');
    const std::string_view whole = trimmed.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : trimmed.substr(point + 1);
    const auto allDigits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole.empty() || !allDigits(whole)) return std::nullopt;
    if (point != std::string_view::npos && (fraction.empty() || fraction.size() > 2 || !allDigits(fraction))) {
        return std::nullopt;
    }
    // Leading zeros do not count towards the size of the whole part.
    const std::string_view significant = whole.substr(std::min(whole.find_first_not_of('0'), whole.size()));
    if (significant.size() > 14) return std::nullopt;
    long long wholeValue = 0;
    for (const char c : significant) wholeValue = wholeValue * 10 + (c - '0');
    if (wholeValue > kMoneyMaxWhole) return std::nullopt;
    long long hundredths = 0;
    if (!fraction.empty()) hundredths = (fraction[0] - '0') * 10 + (fraction.size() == 2 ? fraction[1] - '0' : 0);
    return wholeValue * 100 + hundredths;
}

std::string moneyMinorText(long long minor) {
    const unsigned long long magnitude = minor < 0 ? 0ULL - static_cast<unsigned long long>(minor) : minor;
    char digits[48];
    std::snprintf(digits, sizeof digits, "%s%llu.%02llu", minor < 0 ? "-" : "", magnitude / 100, magnitude % 100);
    return digits;
}

}  // namespace shelvora
