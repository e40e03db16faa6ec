#pragma once

#include <optional>
#include <string>

// The library card print preset catalogue compiled into the application
// (":/assets/printing/library_card_print_presets.json").
namespace shelvora::library_cards {

// The catalogue's text, or nothing when the resource cannot be read.
std::optional<std::string> readCardPrintPresetCatalog();

}  // namespace shelvora::library_cards
