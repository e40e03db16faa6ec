#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/domain/library_cards/card_binding.h"
#include "core/domain/library_cards/card_template_values.h"

namespace shelvora::library_cards {

// One element of a card side: a text, a member data field, the member photo, the organization
// logo, a QR code, a barcode, a shape or a static image. Geometry and font sizes are in design
// pixels (the card is 400 wide). An immutable value: changes go through copyWith.
struct CardElement {
    std::string id;
    std::string type = "text";
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    // Literal text of a "text" element; a binding such as "{{full_name}}" for the bound kinds;
    // the image source of a "static_image"; empty for shapes.
    std::string value;
    CardColor color = kCardInk;
    double opacity = 1;
    std::string fontFamily = "Inter";
    double fontSize = 14;
    int fontWeight = 900;
    std::optional<CardColor> backgroundColor;  // none: transparent
    double rotation = 0;
    bool borderEnabled = false;
    double borderWidth = 0;
    CardColor borderColor = kCardInk;
    bool multiline = false;
    std::string textAlign = "left";
    std::string fontStyle = "normal";
    CardPadding padding{0, 0, 0, 0};
    bool showText = false;  // barcodes: print the value under the bars

    // Only the values given change; the type never does, and a background cannot be removed here.
    struct Changes {
        std::optional<std::string> id{};
        std::optional<double> x{};
        std::optional<double> y{};
        std::optional<double> width{};
        std::optional<double> height{};
        std::optional<std::string> value{};
        std::optional<CardColor> color{};
        std::optional<double> opacity{};
        std::optional<std::string> fontFamily{};
        std::optional<double> fontSize{};
        std::optional<int> fontWeight{};
        std::optional<CardColor> backgroundColor{};
        std::optional<double> rotation{};
        std::optional<bool> borderEnabled{};
        std::optional<double> borderWidth{};
        std::optional<CardColor> borderColor{};
        std::optional<bool> multiline{};
        std::optional<std::string> textAlign{};
        std::optional<std::string> fontStyle{};
        std::optional<CardPadding> padding{};
        std::optional<bool> showText{};
    };
    CardElement copyWith(const Changes& changes) const;

    // A new element with the defaults of its type; an unrecognised type (letter case counts)
    // becomes a "Static Text" text element.
    static CardElement forType(std::string id, std::string_view type);

    // The designer form of the stored template.
    Json toMap() const;
    // Lenient: unreadable values take their defaults, and a barcode comes back scanner safe.
    // `nowMicros` names elements stored without an id.
    static CardElement fromMap(const Json& map, std::int64_t nowMicros);
    // The same, adding the binding keys the stored map names to `keys` in the one walk over it.
    static CardElement fromMap(const Json& map, std::int64_t nowMicros, BindingKeySet& keys);

    bool operator==(const CardElement&) const = default;
};

// Whether `type` is one of the eight element kinds.
bool isCardElementType(std::string_view type);

// A barcode raised to at least 220 x 25 design pixels (35 high with its text shown); any other
// element unchanged.
CardElement scannerSafeElement(const CardElement& element);

}  // namespace shelvora::library_cards
