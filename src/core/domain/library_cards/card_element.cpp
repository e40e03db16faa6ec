#include "core/domain/library_cards/card_element.h"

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
    map.get_ref<Json::object_t&>().reserve(23);
    appendMember(map, "id", id);
    appendMember(map, "type", type);
    appendMember(map, "x", x);
    appendMember(map, "y", y);
    appendMember(map, "w", width);
    appendMember(map, "h", height);
    appendMember(map, "value", value);
    appendMember(map, "color", colorToHex(color));
    if (backgroundColor) appendMember(map, "background_color", colorToHex(*backgroundColor));
    appendMember(map, "font_family", fontFamily);
    appendMember(map, "font_size", fontSize);
    appendMember(map, "font_weight", fontWeight);
    appendMember(map, "rotation", rotation);
    appendMember(map, "opacity", opacity);
    appendMember(map, "border_enabled", borderWidth > 0);
    appendMember(map, "border_width", borderWidth);
    appendMember(map, "border_color", colorToHex(borderColor));
    appendMember(map, "multiline", multiline);
    appendMember(map, "text_align", textAlign);
    appendMember(map, "font_style", fontStyle);
    appendMember(map, "padding", formatPaddingList(padding));
    if (type == "barcode") appendMember(map, "show_text", showText);
    return map;
}

namespace {

// The keys an element map is read from; a stored map is walked once and each key lands in its slot.
enum ElementKey : std::size_t {
    kKeyType, kKeyId, kKeyX, kKeyY, kKeyW, kKeyWidth, kKeyH, kKeyHeight, kKeyValue, kKeyColor, kKeyFill,
    kKeyOpacity, kKeyFontFamily, kKeyFontFamilyCamel, kKeyFontSize, kKeyFontSizeCamel, kKeyFontWeight,
    kKeyFontWeightCamel, kKeyBackground, kKeyBackgroundCamel, kKeyRotation, kKeyBorderEnabled,
    kKeyBorderEnabledCamel, kKeyBorderWidth, kKeyBorderWidthCamel, kKeyBorderColor, kKeyBorderColorCamel,
    kKeyMultiline, kKeyTextAlign, kKeyTextAlignCamel, kKeyFontStyle, kKeyFontStyleCamel, kKeyPadding,
    kKeyShowText, kKeyShowTextCamel, kElementKeyCount
};

// A switch on the length keeps this to a comparison or two per key of a stored element.
std::size_t elementKeyOf(std::string_view key) {
    switch (key.size()) {
        case 1:
            switch (key[0]) {
                case 'x': return kKeyX;
                case 'y': return kKeyY;
                case 'w': return kKeyW;
                case 'h': return kKeyH;
                default: return kElementKeyCount;
            }
        case 2: return key == "id" ? kKeyId : kElementKeyCount;
        case 4:
            if (key == "type") return kKeyType;
            return key == "fill" ? kKeyFill : kElementKeyCount;
        case 5:
            if (key == "value") return kKeyValue;
            if (key == "color") return kKeyColor;
            return key == "width" ? kKeyWidth : kElementKeyCount;
        case 6: return key == "height" ? kKeyHeight : kElementKeyCount;
        case 7:
            if (key == "opacity") return kKeyOpacity;
            return key == "padding" ? kKeyPadding : kElementKeyCount;
        case 8:
            if (key == "rotation") return kKeyRotation;
            if (key == "fontSize") return kKeyFontSizeCamel;
            return key == "showText" ? kKeyShowTextCamel : kElementKeyCount;
        case 9:
            if (key == "font_size") return kKeyFontSize;
            if (key == "multiline") return kKeyMultiline;
            if (key == "textAlign") return kKeyTextAlignCamel;
            if (key == "fontStyle") return kKeyFontStyleCamel;
            return key == "show_text" ? kKeyShowText : kElementKeyCount;
        case 10:
            if (key == "fontFamily") return kKeyFontFamilyCamel;
            if (key == "fontWeight") return kKeyFontWeightCamel;
            if (key == "text_align") return kKeyTextAlign;
            return key == "font_style" ? kKeyFontStyle : kElementKeyCount;
        case 11:
            if (key == "font_family") return kKeyFontFamily;
            if (key == "font_weight") return kKeyFontWeight;
            if (key == "borderWidth") return kKeyBorderWidthCamel;
            return key == "borderColor" ? kKeyBorderColorCamel : kElementKeyCount;
        case 12:
            if (key == "border_width") return kKeyBorderWidth;
            if (key == "border_color") return kKeyBorderColor;
            return kElementKeyCount;
        case 13: return key == "borderEnabled" ? kKeyBorderEnabledCamel : kElementKeyCount;
        case 14: return key == "border_enabled" ? kKeyBorderEnabled : kElementKeyCount;
        case 15: return key == "backgroundColor" ? kKeyBackgroundCamel : kElementKeyCount;
        case 16: return key == "background_color" ? kKeyBackground : kElementKeyCount;
        default: return kElementKeyCount;
    }
}

struct ElementSlots {
    std::array<const Json*, kElementKeyCount> values{};

    ElementSlots(const Json& map, ElementBindingSources* sources) {
        if (!map.is_object()) return;
        for (auto it = map.begin(); it != map.end(); ++it) {
            const std::string& key = it.key();
            if (sources) sources->take(key, *it);
            const std::size_t slot = elementKeyOf(key);
            if (slot < kElementKeyCount && !it->is_null()) values[slot] = &*it;
        }
    }
    const Json& at(std::size_t slot) const {
        static const Json kNull;
        return values[slot] ? *values[slot] : kNull;
    }
    // The first key, or the second when the first is missing or null.
    const Json& either(std::size_t first, std::size_t second) const { return values[first] ? at(first) : at(second); }
    bool isTrue(std::size_t slot) const { return values[slot] && values[slot]->is_boolean() && values[slot]->get<bool>(); }
    std::optional<std::string> text(std::size_t slot) const { return cardValueText(at(slot)); }
    std::optional<CardColor> color(std::size_t first, std::size_t second) const {
        const Json& value = either(first, second);
        if (value.is_string()) return parseHexColor(value.get_ref<const std::string&>());
        const auto written = cardValueText(value);
        return written ? parseHexColor(*written) : std::nullopt;
    }
};

}  // namespace

namespace {
CardElement readCardElement(const ElementSlots& slots, std::int64_t nowMicros);
}  // namespace

CardElement CardElement::fromMap(const Json& map, std::int64_t nowMicros) {
    const ElementSlots slots(map, nullptr);
    return readCardElement(slots, nowMicros);
}

CardElement CardElement::fromMap(const Json& map, std::int64_t nowMicros, BindingKeySet& keys) {
    ElementBindingSources sources;
    const ElementSlots slots(map, &sources);
    if (map.is_object()) addPreviewFieldsFromSources(keys, sources);
    return readCardElement(slots, nowMicros);
}

namespace {

CardElement readCardElement(const ElementSlots& slots, std::int64_t nowMicros) {
    const Json& typeValue = slots.at(kKeyType);
    std::optional<std::string> typeWritten = typeValue.is_string() ? std::nullopt : cardValueText(typeValue);
    const std::string_view type = typeValue.is_string() ? std::string_view(typeValue.get_ref<const std::string&>())
                                                        : (typeWritten ? std::string_view(*typeWritten) : "text");
    auto idText = slots.text(kKeyId);
    // Only the resulting type and its default background come from the type; the rest is read.
    const CardElementDefaults& defaults = defaultsForType(type);
    CardElement element;
    element.id = idText ? std::move(*idText) : std::string(type) + "-" + std::to_string(nowMicros);
    element.type = std::string(defaults.type);
    element.x = doubleFromAny(slots.at(kKeyX), 0);
    element.y = doubleFromAny(slots.at(kKeyY), 0);
    element.width = doubleFromAny(slots.either(kKeyW, kKeyWidth), 80);
    element.height = doubleFromAny(slots.either(kKeyH, kKeyHeight), 32);
    auto valueText = slots.text(kKeyValue);
    element.value = valueText ? std::move(*valueText) : std::string();
    element.color = slots.color(kKeyColor, kKeyFill).value_or(kCardInk);
    element.opacity = doubleFromAny(slots.at(kKeyOpacity), 1);
    auto family = cardValueText(slots.either(kKeyFontFamily, kKeyFontFamilyCamel));
    element.fontFamily = family ? std::move(*family) : std::string("Inter");
    element.fontSize = doubleFromAny(slots.either(kKeyFontSize, kKeyFontSizeCamel), 14);
    const auto weight = integerFromAny(slots.either(kKeyFontWeight, kKeyFontWeightCamel));
    element.fontWeight = weight && *weight >= INT32_MIN && *weight <= INT32_MAX ? static_cast<int>(*weight) : 900;
    const auto background = slots.color(kKeyBackground, kKeyBackgroundCamel);
    element.backgroundColor = background ? background : (defaults.whiteBackground ? std::optional(kCardWhite) : std::nullopt);
    element.rotation = doubleFromAny(slots.at(kKeyRotation), 0);
    element.borderEnabled = slots.isTrue(kKeyBorderEnabled) || slots.isTrue(kKeyBorderEnabledCamel);
    element.borderWidth = doubleFromAny(slots.either(kKeyBorderWidth, kKeyBorderWidthCamel), 0);
    element.borderColor = slots.color(kKeyBorderColor, kKeyBorderColorCamel).value_or(kCardInk);
    element.multiline = slots.isTrue(kKeyMultiline);
    element.textAlign = normalizedTextAlign(slots.either(kKeyTextAlign, kKeyTextAlignCamel));
    element.fontStyle = normalizedFontStyle(slots.either(kKeyFontStyle, kKeyFontStyleCamel));
    element.padding = parsePaddingList(slots.at(kKeyPadding));
    element.showText = slots.isTrue(kKeyShowText) || slots.isTrue(kKeyShowTextCamel);
    return scannerSafeElement(element);
}

}  // namespace

CardElement scannerSafeElement(const CardElement& element) {
    if (element.type != "barcode") return element;
    CardElement safe = element;
    safe.width = std::max(safe.width, 220.0);
    safe.height = std::max(safe.height, element.showText ? 35.0 : 25.0);
    return safe;
}

}  // namespace shelvora::library_cards
