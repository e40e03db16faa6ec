#include "features/library_cards/domain/card_template_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/errors/errors.h"
#include "core/domain/library_cards/card_binding.h"
#include "features/library_cards/domain/card_starters.h"

namespace shelvora::library_cards {

namespace {

constexpr const char* kLegacyReason =
    "Temporary editor compatibility. Rendering source of truth is schema_version 2 mm geometry.";

const Json& emptyRecordMap() {
    static const Json kEmpty = Json::object();
    return kEmpty;
}

// map[key] when it is a map; an empty map when missing or null; FormatError for any other kind.
const Json& recordMapAt(const Json& map, std::string_view key) {
    const Json& value = cardValueAt(map, key);
    if (value.is_null()) return emptyRecordMap();
    if (!value.is_object()) throw FormatError("Card template \"" + std::string(key) + "\" is not a map.");
    return value;
}

// The first of the keys whose value is present and not null, from the maps in turn.
const Json& firstRecordValue(std::initializer_list<std::pair<const Json*, std::string_view>> places) {
    for (const auto& [map, key] : places) {
        const Json& value = cardValueAt(*map, key);
        if (!value.is_null()) return value;
    }
    return cardValueAt(emptyRecordMap(), "");
}

Json canvasMap(const CardTemplate& t) {
    const double canvasHeight = 1012.0 / (t.cardWidthCm / t.cardHeightCm);
    if (!(t.cardWidthCm > 0) || !std::isfinite(canvasHeight)) {
        throw FormatError("A card template needs a card width greater than 0.");
    }
    Json canvas = Json::object();
    canvas["width"] = 1012;
    canvas["height"] = roundHalfAway(canvasHeight);
    canvas["unit"] = t.cardUnit;
    canvas["card_width_cm"] = t.cardWidthCm;
    canvas["card_height_cm"] = t.cardHeightCm;
    canvas["corner_radius_cm"] = t.roundedCorners ? Json(t.cornerRadiusCm) : Json(0);
    canvas["safe_margin_cm"] = t.safeMargin;
    return canvas;
}

Json cardMap(const CardTemplate& t) {
    Json card = Json::object();
    card["width_mm"] = t.cardWidthCm * 10;
    card["height_mm"] = t.cardHeightCm * 10;
    card["corner_style"] = t.roundedCorners ? "rounded" : "square";
    card["corner_radius_mm"] = t.roundedCorners ? Json(t.cornerRadiusCm * 10) : Json(0);
    card["safe_margin_mm"] = t.safeMargin * 10;
    card["bleed_margin_mm"] = 1;
    return card;
}

Json designerSide(CardColor background, const std::vector<CardElement>& elements) {
    Json side = Json::object();
    side["background"] = {{"type", "color"}, {"value", colorToHex(background)}};
    Json list = Json::array();
    for (const auto& element : elements) list.push_back(element.toMap());
    side["elements"] = std::move(list);
    return side;
}

Json sideNames(bool hasBack) { return hasBack ? Json::array({"front", "back"}) : Json::array({"front"}); }

// The canonical (millimetre) element turned into the designer's units.
Json designerElementFromCanonical(const Json& entry, std::size_t index, double widthCm, double heightCm) {
    const auto horizontal = [&](double mm) { return widthCm > 0 ? mm * kCardDesignWidth / (widthCm * 10) : mm; };
    const auto orDefault = [&](std::string_view key, const Json& fallback) {
        const Json& value = cardValueAt(entry, key);
        return value.is_null() ? fallback : value;
    };
    const std::string type = cardTextAt(entry, "type").value_or("text");
    Json element = Json::object();
    element["id"] = cardTextAt(entry, "id").value_or(type + "-" + std::to_string(index));
    element["type"] = type;
    element["x"] = horizontal(doubleFromAny(cardValueAt(entry, "x_mm"), 0));
    element["y"] = mmToDesignerY(doubleFromAny(cardValueAt(entry, "y_mm"), 0), widthCm, heightCm);
    element["w"] = horizontal(doubleFromAny(cardValueAt(entry, "width_mm"), 20));
    element["h"] = mmToDesignerY(doubleFromAny(cardValueAt(entry, "height_mm"), 8), widthCm, heightCm);
    if (const auto value = cardTextAt(entry, "value")) {
        element["value"] = *value;
    } else if (const auto binding = cardTextAt(entry, "binding")) {
        element["value"] = "{{" + *binding + "}}";
    } else {
        element["value"] = "";
    }
    element["color"] = cardTextAt(entry, "color").value_or(colorToHex(kCardInk));
    element["background_color"] = cardValueAt(entry, "background_color");
    element["font_family"] = cardTextAt(entry, "font_family").value_or("Inter");
    element["font_size"] = fontPtToPx(doubleFromAny(cardValueAt(entry, "font_size_pt"), 10));
    element["font_weight"] = orDefault("font_weight", 700);
    element["font_style"] = orDefault("font_style", "normal");
    element["text_align"] = orDefault("text_align", "left");
    element["rotation"] = orDefault("rotation_deg", 0);
    element["opacity"] = orDefault("opacity", 1);
    element["border_width"] = horizontal(doubleFromAny(cardValueAt(entry, "border_width_mm"), 0));
    element["border_color"] = cardValueAt(entry, "border_color");
    element["multiline"] = cardFlagAt(entry, "multiline");
    element["show_text"] = cardFlagAt(entry, "show_text");
    return element;
}

bool hasCanonicalKey(const Json& entry) {
    if (!entry.is_object()) return false;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string& key = it.key();
        if (key.size() == 4 && key == "x_mm") return true;
    }
    return false;
}

bool holdsCanonicalElements(const Json& side) {
    const Json& elements = cardValueAt(side, "elements");
    if (!elements.is_array()) return false;
    return std::any_of(elements.begin(), elements.end(), hasCanonicalKey);
}

// A side map: front_design (or back_design), else the legacy side, else the canonical side. A
// store that hands the canonical side back as front_design would lose what only the designer form
// keeps (padding, exact design pixels), so the legacy designer side wins over it.
struct StoredSide {
    const Json* side;
    bool canonical;
};

StoredSide storedSide(const Json& record, std::string_view designKey, const Json& legacySides, const Json& sides,
                      std::string_view side) {
    const bool hasDesign = !cardValueAt(record, designKey).is_null();
    const bool hasLegacy = !cardValueAt(legacySides, side).is_null();
    if (hasDesign) {
        const Json& design = recordMapAt(record, designKey);
        const bool designCanonical = holdsCanonicalElements(design);
        if (!hasLegacy || !designCanonical) return {&design, designCanonical};
        const Json& legacy = recordMapAt(legacySides, side);
        const bool legacyCanonical = holdsCanonicalElements(legacy);
        return legacyCanonical ? StoredSide{&design, true} : StoredSide{&legacy, false};
    }
    const Json& stored = hasLegacy ? recordMapAt(legacySides, side) : recordMapAt(sides, side);
    return {&stored, holdsCanonicalElements(stored)};
}

std::string twoDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

bool isTrueOrOne(const Json& value) {
    return (value.is_boolean() && value.get<bool>()) || (value.is_number() && value.get<double>() == 1);
}

}  // namespace

Json canonicalElementFromDesigner(const CardElement& e, double widthCm, double heightCm) {
    Json element = Json::object();
    element.get_ref<Json::object_t&>().reserve(24);
    appendMember(element, "id", e.id);
    appendMember(element, "type", e.type);
    appendMember(element, "x_mm", designerLengthToMm(e.x, widthCm));
    appendMember(element, "y_mm", designerYToMm(e.y, widthCm, heightCm));
    appendMember(element, "width_mm", designerLengthToMm(e.width, widthCm));
    appendMember(element, "height_mm", designerYToMm(e.height, widthCm, heightCm));
    appendMember(element, "rotation_deg", e.rotation);
    appendMember(element, "opacity", e.opacity);
    appendMember(element, "value", e.value);
    appendMember(element, "color", colorToHex(e.color));
    if (e.backgroundColor) appendMember(element, "background_color", colorToHex(*e.backgroundColor));
    appendMember(element, "border_width_mm", designerLengthToMm(e.borderWidth, widthCm));
    appendMember(element, "border_color", colorToHex(e.borderColor));
    const CardPadding padding = designerPaddingToMm(e.padding, widthCm, heightCm);
    appendMember(element, "padding_mm", Json::array({padding[0], padding[1], padding[2], padding[3]}));
    if (e.type == "text" || e.type == "data_field") {
        appendMember(element, "font_family", e.fontFamily);
        appendMember(element, "font_size_pt", fontPxToPt(e.fontSize));
        appendMember(element, "font_weight", e.fontWeight);
        appendMember(element, "font_style", e.fontStyle);
        appendMember(element, "text_align", e.textAlign);
        appendMember(element, "multiline", e.multiline);
    } else if (e.type == "barcode") {
        appendMember(element, "symbology", "code128");
        appendMember(element, "binding", bindingFromTemplateValue(e.value));
        appendMember(element, "show_text", e.showText);
        appendMember(element, "quiet_zone_mm", 0.0225 * widthCm * 10);
    } else if (e.type == "qr_code") {
        appendMember(element, "binding", bindingFromTemplateValue(e.value));
        appendMember(element, "error_correction", "medium");
        appendMember(element, "margin_mm", 0.005 * widthCm * 10);
    } else if (e.type == "member_photo" || e.type == "organization_logo") {
        appendMember(element, "aspect_ratio", "1:1");
        appendMember(element, "object_fit", "cover");
    }
    return element;
}

Json canonicalSideFromDesigner(CardColor background, const std::vector<CardElement>& elements, double widthCm,
                               double heightCm) {
    Json side = Json::object();
    side["background"] = {{"type", "color"}, {"value", colorToHex(background)}};
    Json list = Json::array();
    for (const auto& element : elements) list.push_back(canonicalElementFromDesigner(element, widthCm, heightCm));
    side["elements"] = std::move(list);
    return side;
}

Json designerSideFromCanonical(const Json& side, double widthCm, double heightCm) {
    Json designer = Json::object();
    const Json& background = cardValueAt(side, "background");
    designer["background"] =
        background.is_null() ? Json{{"type", "color"}, {"value", "#ffffff"}} : Json(recordMapAt(side, "background"));
    Json elements = Json::array();
    const Json& entries = cardValueAt(side, "elements");
    if (entries.is_array()) {
        for (const auto& entry : entries) {
            if (!entry.is_object()) continue;
            elements.push_back(hasCanonicalKey(entry)
                                   ? designerElementFromCanonical(entry, elements.size(), widthCm, heightCm)
                                   : entry);
        }
    }
    designer["elements"] = std::move(elements);
    return designer;
}

CardElements elementsFromSide(const Json& side, const CardElements& fallback, std::int64_t nowMicros) {
    BindingKeySet unused;
    return elementsFromSide(side, fallback, nowMicros, unused);
}

CardElements elementsFromSide(const Json& side, const CardElements& fallback, std::int64_t nowMicros,
                              BindingKeySet& keys) {
    const Json& entries = cardValueAt(side, "elements");
    if (!entries.is_array()) return fallback;
    std::vector<CardElement> elements;
    elements.reserve(entries.size());
    for (const auto& entry : entries) {
        if (entry.is_object()) elements.push_back(CardElement::fromMap(entry, nowMicros, keys));
    }
    return makeCardElements(std::move(elements));
}

Json CardTemplate::toMap() const {
    const double w = cardWidthCm;
    const double h = cardHeightCm;
    const Json canvas = canvasMap(*this);
    Json frontDesign = designerSide(backgroundColor, *elements);
    Json backDesign = hasBack ? designerSide(backBackgroundColor, *backElements) : Json();

    Json sides = Json::object();
    sides["front"] = canonicalSideFromDesigner(backgroundColor, *elements, w, h);
    if (hasBack) sides["back"] = canonicalSideFromDesigner(backBackgroundColor, *backElements, w, h);

    BindingKeySet bindings = BindingKeySet::withBaseKeys();
    addTemplateBindingKeys(bindings, *this);

    Json canonical = Json::object();
    canonical["schema"] = kCardTemplateSchema;
    canonical["schema_version"] = kCardTemplateSchemaVersion;
    canonical["unit"] = "mm";
    canonical["name"] = name;
    canonical["description"] = description;
    canonical["card"] = cardMap(*this);
    canonical["canvas"] = canvas;
    canonical["layout"] = {{"sides", sideNames(hasBack)}};
    canonical["sides"] = std::move(sides);
    canonical["metadata"] = {{"scope", isProtected ? "default_library" : "user_defined"},
                             {"protected", isProtected},
                             {"accent_color", colorToHex(accentColor)}};
    canonical["data"] = {{"missing_value", "*"}, {"bindings", bindings.keys()}};
    canonical["fonts"] = Json::array(
        {Json{{"family", "Inter"}, {"source", "bundled"}, {"weights", Json::array({400, 500, 600, 700, 800, 900})}}});
    Json legacySides = Json::object();
    legacySides["front"] = frontDesign;
    if (hasBack) legacySides["back"] = backDesign;
    // The record keeps the designer sides a second time, at its top level.
    canonical["legacy"] = {{"reason", kLegacyReason}, {"canvas", canvas}, {"sides", std::move(legacySides)}};

    Json record = Json::object();
    record["id"] = id;
    record["name"] = name;
    record["description"] = description;
    record["template_type"] = isPortrait() ? "vertical" : "horizontal";
    record["orientation"] = isPortrait() ? "portrait" : "landscape";
    record["status"] = status;
    record["is_default"] = isSelectedDefault;
    record["is_protected"] = isProtected;
    record["template_json"] = std::move(canonical);
    record["canvas"] = canvas;
    record["front_design"] = std::move(frontDesign);
    if (hasBack) record["back_design"] = std::move(backDesign);
    record["print_settings"] = Json::object();
    record["tags"] = isProtected ? Json::array({"starter"}) : Json::array();
    return record;
}

CardTemplate CardTemplate::fromMap(const Json& record, const Clock& clock) {
    if (!record.is_object()) throw FormatError("A card template record is not a map.");
    const std::int64_t nowMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(clock.now().time_since_epoch()).count();
    const Json& storedJson = cardValueAt(record, "template_json");
    if (!storedJson.is_null() && !storedJson.is_object()) throw FormatError("Card template \"template_json\" is not a map.");
    const Json& t = storedJson.is_object() ? storedJson : record;

    const Json& canvas = recordMapAt(t, "canvas");
    const Json& size = recordMapAt(canvas, "card_size");
    const Json& card = recordMapAt(t, "card");
    const Json& sides = recordMapAt(t, "sides");
    const Json& legacy = recordMapAt(t, "legacy");
    const Json& legacySides = recordMapAt(legacy, "sides");
    const Json& metadata = recordMapAt(t, "metadata");
    const Json& layout = cardValueAt(t, "layout");
    if (!layout.is_null() && !layout.is_object()) throw FormatError("Card template \"layout\" is not a map.");
    const Json& layoutSides = cardValueAt(layout, "sides");
    if (!layoutSides.is_null() && !layoutSides.is_array()) throw FormatError("Card template layout sides are not a list.");

    const StoredSide storedFront = storedSide(record, "front_design", legacySides, sides, "front");
    const StoredSide storedBack = storedSide(record, "back_design", legacySides, sides, "back");
    const Json* front = storedFront.side;
    const Json* back = storedBack.side;
    // Validates a side's background before anything reads it.
    recordMapAt(*front, "background");
    recordMapAt(*back, "background");

    CardTemplate result;
    result.isProtected = cardFlagAt(record, "is_starter") || cardFlagAt(record, "is_protected") ||
                         cardFlagAt(metadata, "protected") || cardTextAt(metadata, "scope") == "default_library";

    const Json& widthValue = firstRecordValue({{&canvas, "card_width_cm"}, {&size, "width"}, {&t, "card_width_cm"}});
    const double w = widthValue.is_null() ? doubleFromAny(cardValueAt(card, "width_mm"), 85.6) / 10
                                          : doubleFromAny(widthValue, 8.56);
    const Json& heightValue = firstRecordValue({{&canvas, "card_height_cm"}, {&size, "height"}, {&t, "card_height_cm"}});
    const double h = heightValue.is_null() ? doubleFromAny(cardValueAt(card, "height_mm"), 54) / 10
                                           : doubleFromAny(heightValue, 5.4);

    Json convertedFront;
    Json convertedBack;
    if (storedFront.canonical) {
        convertedFront = designerSideFromCanonical(*front, w, h);
        front = &convertedFront;
    }
    if (storedBack.canonical) {
        convertedBack = designerSideFromCanonical(*back, w, h);
        back = &convertedBack;
    }

    // The elements are read first; the keys they name follow those of the stored template.
    BindingKeySet sideKeys;
    result.elements = elementsFromSide(*front, defaultFrontElements(), nowMicros, sideKeys);
    result.backElements = elementsFromSide(*back, defaultBackElements(), nowMicros, sideKeys);
    BindingKeySet fields = BindingKeySet::withBaseKeys();
    addPreviewFieldsFromJson(fields, t);
    for (const auto& key : sideKeys.keys()) fields.add(key);
    result.previewFields = fields.keys();

    result.id = cardTextAt(record, "id").value_or(cardTextAt(t, "id").value_or("template"));
    result.name = cardTextAt(t, "name").value_or(cardTextAt(record, "name").value_or("Card Template"));
    result.isPersisted = !cardValueAt(record, "tenant_id").is_null() && !result.isProtected;
    result.isSelectedDefault = isTrueOrOne(cardValueAt(record, "is_default"));
    result.sizeLabel = cardTextAt(record, "size_label").value_or(twoDecimals(w) + " x " + twoDecimals(h) + " cm");
    std::optional<CardColor> accent;
    if (const auto text = cardTextAt(metadata, "accent_color")) accent = parseHexColor(*text);
    if (!accent) {
        if (const auto text = cardTextAt(record, "color")) accent = parseHexColor(*text);
    }
    result.accentColor = accent.value_or(0xFF14B8A6u);
    result.backgroundColor = sideBackgroundColor(*front, 0xFFDFF3F2u);
    result.backBackgroundColor = sideBackgroundColor(*back, kCardWhite);
    result.status = cardTextAt(record, "status").value_or("active");
    result.description = cardTextAt(t, "description").value_or(cardTextAt(record, "description").value_or(""));
    result.cardWidthCm = w;
    result.cardHeightCm = h;
    result.cardUnit = cardTextAt(canvas, "unit").value_or("cm");

    const Json& radiusCm = firstRecordValue({{&canvas, "corner_radius_cm"}, {&t, "corner_radius_cm"}});
    result.roundedCorners = doubleFromAny(radiusCm, 0.2) > 0;
    result.cornerRadiusCm = radiusCm.is_null() ? doubleFromAny(cardValueAt(card, "corner_radius_mm"), 2) / 10
                                               : doubleFromAny(radiusCm, 0.2);
    const Json& marginCm = firstRecordValue({{&canvas, "safe_margin_cm"}, {&t, "safe_margin_cm"}});
    result.safeMargin = marginCm.is_null() ? doubleFromAny(cardValueAt(card, "safe_margin_mm"), 2) / 10
                                           : doubleFromAny(marginCm, 0.2);

    if (layoutSides.is_array()) {
        result.hasBack = std::any_of(layoutSides.begin(), layoutSides.end(),
                                     [](const Json& side) { return side.is_string() && side.get<std::string>() == "back"; });
    } else {
        result.hasBack = true;
    }
    return result;
}

}  // namespace shelvora::library_cards
