#include "features/library_cards/domain/card_element.h"

#include <algorithm>
#include <array>

namespace shelvora::library_cards {

namespace {

constexpr CardColor kCardTeal = 0xFF14B8A6u;

struct CardElementDefaults {
    std::string_view type;
    double x, y, width, height;
    std::string_view value;
    CardColor color;
    double fontSize;
    int fontWeight;
    bool whiteBackground;
    bool showText;
};

constexpr std::array<CardElementDefaults, 8> kCardElementDefaults{{
    {"member_photo", 40, 74, 76, 76, "{{member_photo}}", kCardTeal, 14, 900, true, false},
    {"data_field", 140, 126, 190, 30, "{{library_card_number}}", kCardTeal, 13, 800, false, false},
    {"organization_logo", 32, 24, 64, 64, "{{organization_logo}}", kCardTeal, 14, 900, true, false},
    {"qr_code", 314, 178, 50, 50, "{{library_card_number}}", kCardInk, 14, 900, true, true},
    {"barcode", 96, 184, 220, 48, "{{library_card_number}}", kCardInk, 14, 900, true, false},
    {"shape", 24, 24, 110, 48, "", kCardTeal, 14, 900, false, false},
    {"static_image", 120, 96, 120, 90, "", kCardInk, 14, 900, false, false},
    {"text", 140, 88, 190, 42, "Static Text", kCardInk, 14, 900, false, false},
}};

const CardElementDefaults& defaultsForType(std::string_view type) {
    for (const auto& row : kCardElementDefaults) {
        if (row.type == type) return row;
    }
    return kCardElementDefaults.back();
}

// The value of the first key, or of the second when the first is missing or null.
const Json& firstPresent(const Json& map, std::string_view first, std::string_view second) {
    const Json& value = cardValueAt(map, first);
    return value.is_null() ? cardValueAt(map, second) : value;
}

std::optional<CardColor> colorAt(const Json& map, std::string_view first, std::string_view second) {
    const auto text = cardValueText(firstPresent(map, first, second));
    return text ? parseHexColor(*text) : std::nullopt;
}

}  // namespace

bool isCardElementType(std::string_view type) {
    return std::any_of(kCardElementDefaults.begin(), kCardElementDefaults.end(),
                       [&](const CardElementDefaults& row) { return row.type == type; });
}

CardElement CardElement::forType(std::string id, std::string_view type) {
    const CardElementDefaults& defaults = defaultsForType(type);
    CardElement element;
    element.id = std::move(id);
    element.type = std::string(defaults.type);
    element.x = defaults.x;
    element.y = defaults.y;
    element.width = defaults.width;
    element.height = defaults.height;
    element.value = std::string(defaults.value);
    element.color = defaults.color;
    element.fontSize = defaults.fontSize;
    element.fontWeight = defaults.fontWeight;
    if (defaults.whiteBackground) element.backgroundColor = kCardWhite;
    element.showText = defaults.showText;
    return element;
}

CardElement CardElement::copyWith(const Changes& c) const {
    CardElement copy = *this;
    if (c.id) copy.id = *c.id;
    if (c.x) copy.x = *c.x;
    if (c.y) copy.y = *c.y;
    if (c.width) copy.width = *c.width;
    if (c.height) copy.height = *c.height;
    if (c.value) copy.value = *c.value;
    if (c.color) copy.color = *c.color;
    if (c.opacity) copy.opacity = *c.opacity;
    if (c.fontFamily) copy.fontFamily = *c.fontFamily;
    if (c.fontSize) copy.fontSize = *c.fontSize;
    if (c.fontWeight) copy.fontWeight = *c.fontWeight;
    if (c.backgroundColor) copy.backgroundColor = *c.backgroundColor;
    if (c.rotation) copy.rotation = *c.rotation;
    if (c.borderEnabled) copy.borderEnabled = *c.borderEnabled;
    if (c.borderWidth) copy.borderWidth = *c.borderWidth;
    if (c.borderColor) copy.borderColor = *c.borderColor;
    if (c.multiline) copy.multiline = *c.multiline;
    if (c.textAlign) copy.textAlign = *c.textAlign;
    if (c.fontStyle) copy.fontStyle = *c.fontStyle;
    if (c.padding) copy.padding = *c.padding;
    if (c.showText) copy.showText = *c.showText;
    return copy;
}

Json CardElement::toMap() const {
    Json map = Json::object();
    map["id"] = id;
    map["type"] = type;
    map["x"] = x;
    map["y"] = y;
    map["w"] = width;
    map["h"] = height;
    map["value"] = value;
    map["color"] = colorToHex(color);
    if (backgroundColor) map["background_color"] = colorToHex(*backgroundColor);
    map["font_family"] = fontFamily;
    map["font_size"] = fontSize;
    map["font_weight"] = fontWeight;
    map["rotation"] = rotation;
    map["opacity"] = opacity;
    map["border_enabled"] = borderWidth > 0;
    map["border_width"] = borderWidth;
    map["border_color"] = colorToHex(borderColor);
    map["multiline"] = multiline;
    map["text_align"] = textAlign;
    map["font_style"] = fontStyle;
    map["padding"] = formatPaddingList(padding);
    if (type == "barcode") map["show_text"] = showText;
    return map;
}

CardElement CardElement::fromMap(const Json& map, std::int64_t nowMicros) {
    const std::string type = cardTextAt(map, "type").value_or("text");
    std::string id = cardTextAt(map, "id").value_or(type + "-" + std::to_string(nowMicros));
    CardElement element = forType(std::move(id), type);
    element.x = doubleFromAny(cardValueAt(map, "x"), 0);
    element.y = doubleFromAny(cardValueAt(map, "y"), 0);
    element.width = doubleFromAny(firstPresent(map, "w", "width"), 80);
    element.height = doubleFromAny(firstPresent(map, "h", "height"), 32);
    element.value = cardTextAt(map, "value").value_or("");
    element.color = colorAt(map, "color", "fill").value_or(kCardInk);
    element.opacity = doubleFromAny(cardValueAt(map, "opacity"), 1);
    element.fontFamily = cardValueText(firstPresent(map, "font_family", "fontFamily")).value_or("Inter");
    element.fontSize = doubleFromAny(firstPresent(map, "font_size", "fontSize"), 14);
    const auto weight = integerFromAny(firstPresent(map, "font_weight", "fontWeight"));
    element.fontWeight = weight && *weight >= INT32_MIN && *weight <= INT32_MAX ? static_cast<int>(*weight) : 900;
    const bool whiteByDefault = element.type == "member_photo" || element.type == "organization_logo" ||
                                element.type == "qr_code" || element.type == "barcode";
    const auto background = colorAt(map, "background_color", "backgroundColor");
    element.backgroundColor = background ? background : (whiteByDefault ? std::optional(kCardWhite) : std::nullopt);
    element.rotation = doubleFromAny(cardValueAt(map, "rotation"), 0);
    element.borderEnabled = cardFlagAt(map, "border_enabled") || cardFlagAt(map, "borderEnabled");
    element.borderWidth = doubleFromAny(firstPresent(map, "border_width", "borderWidth"), 0);
    element.borderColor = colorAt(map, "border_color", "borderColor").value_or(kCardInk);
    element.multiline = cardFlagAt(map, "multiline");
    element.textAlign = normalizedTextAlign(firstPresent(map, "text_align", "textAlign"));
    element.fontStyle = normalizedFontStyle(firstPresent(map, "font_style", "fontStyle"));
    element.padding = parsePaddingList(cardValueAt(map, "padding"));
    element.showText = cardFlagAt(map, "show_text") || cardFlagAt(map, "showText");
    return scannerSafeElement(element);
}

CardElement scannerSafeElement(const CardElement& element) {
    if (element.type != "barcode") return element;
    CardElement safe = element;
    safe.width = std::max(safe.width, 220.0);
    safe.height = std::max(safe.height, element.showText ? 35.0 : 25.0);
    return safe;
}

}  // namespace shelvora::library_cards
