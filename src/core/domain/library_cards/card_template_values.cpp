#include "core/domain/library_cards/card_template_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/utils/text.h"

namespace shelvora::library_cards {

namespace {

const Json& nullCardValue() {
    static const Json kNull;
    return kNull;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<double> realFromText(std::string_view text) {
    text = trimView(text);
    if (text.empty()) return std::nullopt;
    if (text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    double parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed)) return std::nullopt;
    return parsed;
}

double paddingPart(const Json& value) {
    const double part = doubleFromAny(value, 0);
    return part < 0 ? 0 : part;
}

}  // namespace

std::optional<std::string> cardValueText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return std::nullopt;
}

std::optional<std::string> cardTextAt(const Json& map, std::string_view key) {
    if (!map.is_object()) return std::nullopt;
    const auto found = map.find(key);
    return found == map.end() ? std::nullopt : cardValueText(*found);
}

const Json& cardValueAt(const Json& map, std::string_view key) {
    if (!map.is_object()) return nullCardValue();
    const auto found = map.find(key);
    return found == map.end() ? nullCardValue() : *found;
}

bool cardFlagAt(const Json& map, std::string_view key) {
    const Json& value = cardValueAt(map, key);
    return value.is_boolean() && value.get<bool>();
}

double doubleFromAny(const Json& value, double fallback) {
    if (value.is_number()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? number : fallback;
    }
    const auto text = cardValueText(value);
    if (!text) return fallback;
    return realFromText(*text).value_or(fallback);
}

std::optional<long long> integerFromAny(const Json& value) {
    // A real is written with a point or an exponent, so it never reads as a whole numeral.
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
            return std::nullopt;
        }
        return value.get<long long>();
    }
    if (value.is_number_float()) return std::nullopt;
    const auto text = cardValueText(value);
    if (!text) return std::nullopt;
    std::string_view digits = trimView(*text);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    long long parsed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return parsed;
}

std::optional<CardColor> parseHexColor(std::string_view text) {
    text = trimView(text);
    bool hashSkipped = false;
    int digits = 0;
    CardColor rgb = 0;
    for (const char c : text) {
        if (c == '#' && !hashSkipped) {
            hashSkipped = true;
            continue;
        }
        const int digit = hexDigitValue(c);
        if (digit < 0 || ++digits > 6) return std::nullopt;
        rgb = (rgb << 4) | static_cast<CardColor>(digit);
    }
    if (digits != 6) return std::nullopt;
    return 0xFF000000u | rgb;
}

std::string colorToHex(CardColor color) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(7, '#');
    for (int i = 0; i < 6; ++i) text[static_cast<std::size_t>(6 - i)] = kDigits[(color >> (4 * i)) & 0xFu];
    return text;
}

CardColor sideBackgroundColor(const Json& side, CardColor fallback) {
    const auto text = cardTextAt(cardValueAt(side, "background"), "value");
    if (!text) return fallback;
    return parseHexColor(*text).value_or(fallback);
}

namespace {

// The value's trimmed text in lower case when it is one of `words`; nothing otherwise.
std::string_view knownWord(const Json& value, std::initializer_list<std::string_view> words) {
    const auto written = value.is_string() ? std::nullopt : cardValueText(value);
    if (!value.is_string() && !written) return {};
    const std::string_view text = trimView(value.is_string() ? std::string_view(value.get_ref<const std::string&>()) : *written);
    for (const std::string_view word : words) {
        if (text.size() != word.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < word.size() && same; ++i) {
            const char c = text[i];
            same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == word[i];
        }
        if (same) return word;
    }
    return {};
}

}  // namespace

std::string normalizedTextAlign(const Json& value) {
    const std::string_view word = knownWord(value, {"center", "right", "justify"});
    return word.empty() ? std::string("left") : std::string(word);
}

std::string normalizedFontStyle(const Json& value) {
    return knownWord(value, {"italic"}).empty() ? "normal" : "italic";
}

CardPadding parsePaddingList(const Json& value) {
    CardPadding padding{0, 0, 0, 0};
    if (value.is_array()) {
        for (std::size_t i = 0; i < 4 && i < value.size(); ++i) padding[i] = paddingPart(value[i]);
        return padding;
    }
    if (value.is_object()) {
        static constexpr std::array<std::string_view, 4> kSides{"top", "right", "bottom", "left"};
        for (std::size_t i = 0; i < 4; ++i) padding[i] = paddingPart(cardValueAt(value, kSides[i]));
        return padding;
    }
    const auto written = value.is_string() ? std::nullopt : cardValueText(value);
    if (!value.is_string() && !written) return padding;
    std::string_view text = value.is_string() ? std::string_view(value.get_ref<const std::string&>()) : *written;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t comma = text.find(',');
        const double part = realFromText(text.substr(0, comma)).value_or(0);
        padding[i] = part < 0 ? 0 : part;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return padding;
}

CardPadding parsePaddingList(const CardPadding& padding) {
    CardPadding result = padding;
    for (double& part : result) {
        if (!std::isfinite(part) || part < 0) part = 0;
    }
    return result;
}

std::string formatDesignerNumber(double value) {
    char text[64];
    if (value == std::round(value)) {
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string written = text;
    while (!written.empty() && written.back() == '0') written.pop_back();
    if (!written.empty() && written.back() == '.') written.pop_back();
    if (written == "-0") written = "0";
    return written;
}

std::string formatPaddingList(const CardPadding& padding) {
    const CardPadding clean = parsePaddingList(padding);
    std::string written;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        if (i > 0) written += ',';
        written += formatDesignerNumber(clean[i]);
    }
    return written;
}

std::string bindingFromTemplateValue(std::string_view value) {
    std::size_t from = 0;
    while ((from = value.find("{{", from)) != std::string_view::npos) {
        const std::size_t close = value.find('}', from + 2);
        if (close == std::string_view::npos) break;
        // At least one character inside, and the first "}" must open the closing pair.
        if (close > from + 2 && close + 1 < value.size() && value[close + 1] == '}') {
            const std::string key = trim(value.substr(from + 2, close - from - 2));
            return key.empty() ? std::string("library_card_number") : key;
        }
        ++from;
    }
    return "library_card_number";
}

double fontPxToPt(double px) { return px / 96.0 * 72.0; }
double fontPtToPx(double pt) { return pt / 72.0 * 96.0; }

double designerLengthToMm(double length, double widthCm) { return length / kCardDesignWidth * widthCm * 10.0; }

double designerYToMm(double y, double widthCm, double heightCm) {
    const double aspect = widthCm > 0 && heightCm > 0 ? widthCm / heightCm : kCardFallbackAspect;
    return y / (kCardDesignWidth / aspect) * heightCm * 10.0;
}

double mmToDesignerY(double mm, double widthCm, double heightCm) {
    if (heightCm <= 0) return mm;
    const double aspect = widthCm > 0 ? widthCm / heightCm : kCardFallbackAspect;
    return mm / (heightCm * 10.0) * (kCardDesignWidth / aspect);
}

CardPadding designerPaddingToMm(const CardPadding& padding, double widthCm, double heightCm) {
    const CardPadding clean = parsePaddingList(padding);
    return {designerYToMm(clean[0], widthCm, heightCm), designerLengthToMm(clean[1], widthCm),
            designerYToMm(clean[2], widthCm, heightCm), designerLengthToMm(clean[3], widthCm)};
}

long long roundHalfAway(double value) { return static_cast<long long>(std::llround(value)); }

void appendMember(Json& map, std::string_view key, Json value) {
    if (!map.is_object()) map = Json::object();
    map.get_ref<Json::object_t&>().emplace_back(std::string(key), std::move(value));
}

}  // namespace shelvora::library_cards
