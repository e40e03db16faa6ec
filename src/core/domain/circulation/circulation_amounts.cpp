#include "core/domain/circulation/circulation_amounts.h"

#include <cctype>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/models/model_value_readers.h"
#include "core/utils/money_amount.h"
#include "core/utils/text.h"

namespace shelvora::circulation_amounts {
namespace {

constexpr long long kMaxWholeUnits = std::numeric_limits<long long>::max() / 100 - 1;

bool isDigitChar(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<long long> parseMinorUnits(std::string_view input) {
    const std::string text = trim(input);
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    long long whole = 0;
    std::size_t wholeDigits = 0;
    while (at < text.size() && isDigitChar(text[at])) {
        if (whole > kMaxWholeUnits / 10) return std::nullopt;
        whole = whole * 10 + (text[at++] - '0');
        ++wholeDigits;
    }
    int cents = 0;
    std::size_t fractionDigits = 0;
    bool roundUp = false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && isDigitChar(text[at])) {
            const int digit = text[at++] - '0';
            if (fractionDigits < 2) cents = cents * 10 + digit;
            if (fractionDigits == 2) roundUp = digit >= 5;
            ++fractionDigits;
        }
        if (fractionDigits == 1) cents *= 10;
    }
    if (at != text.size() || wholeDigits + fractionDigits == 0) return std::nullopt;
    long long minor = whole * 100 + cents + (roundUp ? 1 : 0);
    return negative ? -minor : minor;
}

std::optional<long long> minorUnitsOf(const nlohmann::ordered_json& value) {
    if (value.is_null() || value.is_boolean() || value.is_structured()) return std::nullopt;
    if (value.is_number_integer()) {
        const long long whole = value.get<long long>();
        if (whole > kMaxWholeUnits || whole < -kMaxWholeUnits) return std::nullopt;
        return whole * 100;
    }
    return parseMinorUnits(model_values::textOf(value));
}

long long minorUnitsOr0(const nlohmann::ordered_json& value) { return minorUnitsOf(value).value_or(0); }

std::string keepAmountPrefix(std::string_view typed) {
    std::string kept;
    bool point = false;
    int decimals = 0;
    for (const char c : typed) {
        if (isDigitChar(c)) {
            if (point && decimals == 2) break;
            if (point) ++decimals;
            kept += c;
        } else if (c == '.' && !point) {
            point = true;
            kept += c;
        } else {
            break;
        }
    }
    return kept;
}

std::string formatMinorUnits(long long minor) { return moneyMinorText(minor); }

std::string formatMinorUnitsShort(long long minor) {
    std::string text = formatMinorUnits(minor);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

nlohmann::ordered_json majorUnitsJson(long long minor) { return majorUnits(minor); }

double majorUnits(long long minor) { return static_cast<double>(minor) / 100.0; }

}  // namespace shelvora::circulation_amounts
