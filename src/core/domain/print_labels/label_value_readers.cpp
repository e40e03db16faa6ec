#include "core/domain/print_labels/label_value_readers.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/utils/text.h"

namespace shelvora::print_labels {

namespace {

bool isDecimalDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::optional<Json> parseIntegerText(std::string_view digits, bool negative, int base) {
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (magnitude > kMax + (negative ? 1U : 0U)) return std::nullopt;
    if (negative) {
        return Json(magnitude == kMax + 1U ? std::numeric_limits<std::int64_t>::min()
                                           : -static_cast<std::int64_t>(magnitude));
    }
    return Json(static_cast<std::int64_t>(magnitude));
}

std::optional<Json> parseRealText(std::string_view body, bool negative) {
    bool sawDigit = false;
    for (char c : body) {
        if (c >= '0' && c <= '9') {
            sawDigit = true;
        } else if (c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-') {
            return std::nullopt;
        }
    }
    if (!sawDigit || body.front() == '+' || body.front() == '-') return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (error != std::errc() || end != body.data() + body.size() || !std::isfinite(value)) return std::nullopt;
    return Json(negative ? -value : value);
}

std::optional<Json> parseNumberText(std::string_view text) {
    text = trimView(text);
    if (text.empty()) return std::nullopt;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        return parseIntegerText(text.substr(2), negative, 16);
    }
    if (isDecimalDigits(text)) {
        if (auto integer = parseIntegerText(text, negative, 10)) return integer;
    }
    if (text.empty()) return std::nullopt;
    return parseRealText(text, negative);
}

}  // namespace

std::string labelValueText(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string labelTextAt(const Json& object, std::string_view key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    return it == object.end() ? std::string() : labelValueText(*it);
}

bool labelHasValue(const Json& object, std::string_view key) {
    if (!object.is_object()) return false;
    const auto it = object.find(key);
    return it != object.end() && !it->is_null();
}

std::optional<Json> lenientNumber(const Json& value) {
    if (value.is_number_integer()) return value;
    if (value.is_number_float()) {
        if (!std::isfinite(value.get<double>())) return std::nullopt;
        return value;
    }
    if (value.is_string()) return parseNumberText(value.get_ref<const std::string&>());
    return std::nullopt;
}

Json lenientNumberAt(const Json& container, std::string_view key, const Json& fallback) {
    if (!container.is_object()) return fallback;
    const auto it = container.find(key);
    if (it == container.end()) return fallback;
    auto number = lenientNumber(*it);
    return number ? *number : fallback;
}

double lenientDoubleAt(const Json& container, std::string_view key, double fallback) {
    return labelNumberValue(lenientNumberAt(container, key, Json(fallback)));
}

bool lenientFlag(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0.0;
    const std::string text = toLowerAscii(trim(labelValueText(value)));
    return text == "true" || text == "1";
}

bool lenientFlagAt(const Json& container, std::string_view key) {
    if (!container.is_object()) return false;
    const auto it = container.find(key);
    return it != container.end() && lenientFlag(*it);
}

double labelNumberValue(const Json& number) {
    return number.is_number() ? number.get<double>() : 0.0;
}

Json roundedLabelCount(const Json& number) {
    if (number.is_number_integer()) return number;
    const double rounded = std::round(labelNumberValue(number));
    constexpr double kLimit = 9.0e18;
    return Json(static_cast<std::int64_t>(std::clamp(rounded, -kLimit, kLimit)));
}

std::string printedLabelNumber(const Json& number) {
    return labelValueText(number);
}

std::string labelOneDecimal(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

std::string portableLabelFileStem(std::string_view name, std::string_view fallback) {
    const std::string trimmed = trim(name);
    std::string stem;
    bool inRun = false;
    for (char c : trimmed) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '_' || c == '-';
        if (kept) {
            stem.push_back(c);
            inRun = false;
        } else if (!inRun) {
            stem.push_back('-');
            inRun = true;
        }
    }
    const auto first = stem.find_first_not_of('-');
    if (first == std::string::npos) return std::string(fallback);
    const auto last = stem.find_last_not_of('-');
    return stem.substr(first, last - first + 1);
}

}  // namespace shelvora::print_labels
