#pragma once

#include <string>
#include <string_view>

#include "core/localization/app_language.h"
#include "core/domain/library_cards/card_element.h"

// Names, icons, font weights and padding of card elements, shared by the designer, the inspector
// and the preview.
namespace shelvora::library_cards {

// "Text", "Data Field", "Member Photo", ...; "Text" for an unrecognised type.
std::string elementTypeLabel(AppLanguage language, std::string_view type);
// A text element by its trimmed value, a data field as "Data Field: key", anything else (a blank
// text too) by its type label.
std::string elementObjectLabel(AppLanguage language, const CardElement& element);

// The icon of an element type; the glyphs are the painters' choice.
enum class CardElementIcon { Text, DataField, MemberPhoto, OrganizationLogo, QrCode, Barcode, Shape, StaticImage };
CardElementIcon elementIcon(std::string_view type);

// The drawn weight: weight / 100 rounded (halves away from zero), limited to 1..9, times 100.
int fontWeightFromInt(int weight);
// The padding (negatives as 0) multiplied by the drawing scale.
CardPadding scaledPadding(const CardPadding& padding, double scale);

}  // namespace shelvora::library_cards
