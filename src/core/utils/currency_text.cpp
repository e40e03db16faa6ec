#include "core/utils/currency_text.h"

#include <unicode/ucurr.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <memory>

#include "core/utils/text.h"

namespace shelvora {
namespace {

std::unique_ptr<icu::NumberFormat> currencyFormat(const std::string& code, std::string_view locale) {
    if (code.size() != 3) return nullptr;
    for (const char c : code) {
        if (c < 'A' || c > 'Z') return nullptr;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createCurrencyInstance(icu::Locale(std::string(locale).c_str()), status));
    if (U_FAILURE(status) || !format) return nullptr;
    icu::UnicodeString currency = icu::UnicodeString::fromUTF8(code);
    format->setCurrency(currency.getTerminatedBuffer(), status);
    if (U_FAILURE(status)) return nullptr;
    return format;
}

}  // namespace

std::optional<std::string> formatCurrencyMinor(long long minor, std::string_view currencyCode, std::string_view locale) {
    const auto format = currencyFormat(toUpperAscii(trim(currencyCode)), locale);
    if (!format) return std::nullopt;
    // Hundredths as an exact decimal ("1234.56"), so large amounts never pass through a double.
    const bool negative = minor < 0;
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(minor) : static_cast<unsigned long long>(minor);
    const unsigned cents = static_cast<unsigned>(magnitude % 100);
    const std::string decimal = (negative ? "-" : "") + std::to_string(magnitude / 100) + "." +
                                (cents < 10 ? "0" : "") + std::to_string(cents);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Formattable number(icu::StringPiece(decimal), status);
    if (U_FAILURE(status)) return std::nullopt;
    icu::UnicodeString out;
    format->format(number, out, status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string text;
    out.toUTF8String(text);
    return text;
}

std::string currencySymbol(std::string_view currencyCode, std::string_view locale) {
    const std::string code = toUpperAscii(trim(currencyCode));
    if (!currencyFormat(code, locale)) return code;
    icu::UnicodeString currency = icu::UnicodeString::fromUTF8(code);
    UErrorCode status = U_ZERO_ERROR;
    UBool isChoice = false;
    int32_t length = 0;
    const UChar* name = ucurr_getName(currency.getTerminatedBuffer(), std::string(locale).c_str(), UCURR_SYMBOL_NAME, &isChoice,
                                      &length, &status);
    if (U_FAILURE(status) || name == nullptr || length <= 0) return code;
    std::string text;
    icu::UnicodeString(name, length).toUTF8String(text);
    return text;
}

std::string currencyDisplayName(std::string_view currencyCode, std::string_view language, const std::string& fallback) {
    const std::string code = toUpperAscii(trim(currencyCode));
    if (language.empty() || language == "en" || code.size() != 3) return fallback;
    icu::UnicodeString currency = icu::UnicodeString::fromUTF8(code);
    UErrorCode status = U_ZERO_ERROR;
    UBool isChoice = false;
    int32_t length = 0;
    const UChar* name = ucurr_getName(currency.getTerminatedBuffer(), std::string(language).c_str(), UCURR_LONG_NAME,
                                      &isChoice, &length, &status);
    // ICU answers the code itself for a currency it does not name.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || name == nullptr || length <= 0) return fallback;
    std::string text;
    icu::UnicodeString(name, length).toUTF8String(text);
    return text == code ? fallback : text;
}

}  // namespace shelvora
