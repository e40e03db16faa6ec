#pragma once

#include <vector>

#include "core/domain/library_cards/card_template.h"

namespace shelvora::library_cards {

// The seven built-in card templates, in the order the page lists them. Constants: they are only
// ever copied.
const std::vector<CardTemplate>& starterCardTemplates();
// The "Horizontal ID Card" front and back: what a stored side without an element list reads as.
const CardElements& defaultFrontElements();
const CardElements& defaultBackElements();

// The page's template list: the starters first (unless a loaded template has a starter's id or
// name), then the loaded templates, without repeated ids or names (trimmed, any letter case; an
// empty id or name never counts as a repeat).
std::vector<CardTemplate> mergeStarterTemplateFallback(const std::vector<CardTemplate>& loaded);

}  // namespace shelvora::library_cards
