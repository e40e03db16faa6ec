#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The value readers and unit converters that the card template's stored form, the designer, the
// inspector and the painters share. Every reader is lenient: a missing or unreadable value gives
// the caller's fallback and nothing is clamped on reading.
namespace shelvora::library_cards {

using Json = nlohmann::ordered_json;

// A colour as 32-bit ARGB.
using CardColor = std::uint32_t;
inline constexpr CardColor kCardWhite = 0xFFFFFFFFu;
inline constexpr CardColor kCardInk = 0xFF0F172Au;  // #0F172A, text and border default

// Top, right, bottom, left.
using CardPadding = std::array<double, 4>;

// The card is 400 design pixels wide whatever its size; the aspect ratio that stands in when a
// card dimension is not positive.
inline constexpr double kCardDesignWidth = 400.0;
inline constexpr double kCardFallbackAspect = 1.585;

// A string as it is, a number or flag as JSON writes it; nothing for null, a map or a list.
std::optional<std::string> cardValueText(const Json& value);
// map[key] through cardValueText; nothing when the map is no object or the key is missing.
std::optional<std::string> cardTextAt(const Json& map, std::string_view key);
// map[key], or null when missing or when the map is no object.
const Json& cardValueAt(const Json& map, std::string_view key);
// Whether map[key] is the boolean true (a text or the number 1 does not count).
bool cardFlagAt(const Json& map, std::string_view key);

// A number as a real; otherwise the value's text parsed as a real; the fallback when there is no
// value, the text is not a number, or the number is not finite.
double doubleFromAny(const Json& value, double fallback);
// The value's text (trimmed) parsed as a whole-number numeral; "700.0" or 700.5 give nothing.
std::optional<long long> integerFromAny(const Json& value);

// Trimmed, the first "#" removed wherever it stands, then exactly six hexadecimal digits; the
// opaque colour, or nothing (eight digits with alpha and colour words are refused).
std::optional<CardColor> parseHexColor(std::string_view text);
// "#RRGGBB" in upper case; alpha is dropped.
std::string colorToHex(CardColor color);
// parseHexColor of side["background"]["value"], else the fallback.
CardColor sideBackgroundColor(const Json& side, CardColor fallback);

// "center", "right", "justify" kept (trimmed, lower case); anything else "left".
std::string normalizedTextAlign(const Json& value);
// "italic" or "normal".
std::string normalizedFontStyle(const Json& value);

// Four reals from a list, a {"top","right","bottom","left"} map or a comma-separated text;
// missing or unreadable parts 0, negatives 0.
CardPadding parsePaddingList(const Json& value);
CardPadding parsePaddingList(const CardPadding& padding);
// The designer's number format: whole numbers without decimals ("4"), others with at most two
// decimals and no trailing zeros ("2.5", "0.75").
std::string formatDesignerNumber(double value);
// The four numbers in the designer's format joined by ",".
std::string formatPaddingList(const CardPadding& padding);

// The text between the first "{{" and the next "}}", trimmed; "library_card_number" when there
// is none or it is blank.
std::string bindingFromTemplateValue(std::string_view value);

double fontPxToPt(double px);
double fontPtToPx(double pt);
// A design-pixel length in millimetres: d / 400 x W x 10.
double designerLengthToMm(double length, double widthCm);
double designerYToMm(double y, double widthCm, double heightCm);
// Millimetres back to vertical design pixels; the value unchanged when the height is not positive.
double mmToDesignerY(double mm, double widthCm, double heightCm);
// Top and bottom through designerYToMm, right and left as horizontal lengths.
CardPadding designerPaddingToMm(const CardPadding& padding, double widthCm, double heightCm);

// Halves away from zero.
long long roundHalfAway(double value);

// Appends key and value to a map being built, without looking for the key first: for writers
// that set each key once, in order.
void appendMember(Json& map, std::string_view key, Json value);

}  // namespace shelvora::library_cards
