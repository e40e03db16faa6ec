#pragma once

#include <vector>

#include "core/domain/library_cards/card_template.h"

// The two forms a card template is stored in: the canonical one (millimetres, schema
// "shelvora.card_template" version 2), which everything outside the designer renders from, and
// the designer's own (centimetres for the card, design pixels for elements).
namespace shelvora::library_cards {

inline constexpr const char* kCardTemplateSchema = "shelvora.card_template";
inline constexpr int kCardTemplateSchemaVersion = 2;

// {"background": {"type": "color", "value": "#RRGGBB"}, "elements": [...]} in millimetres.
Json canonicalSideFromDesigner(CardColor background, const std::vector<CardElement>& elements, double widthCm,
                               double heightCm);
Json canonicalElementFromDesigner(const CardElement& element, double widthCm, double heightCm);
// A canonical side in the designer's units; entries already in designer form are kept as they are.
Json designerSideFromCanonical(const Json& side, double widthCm, double heightCm);
// The elements of a designer-form side. `fallback` only when the side has no "elements" list;
// an empty list stays empty.
CardElements elementsFromSide(const Json& side, const CardElements& fallback, std::int64_t nowMicros);
// The same, adding the binding keys of the side's stored elements to `keys`.
CardElements elementsFromSide(const Json& side, const CardElements& fallback, std::int64_t nowMicros,
                              BindingKeySet& keys);

}  // namespace shelvora::library_cards
