#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/print_labels/label_value_readers.h"

// The stock label sheets and rolls that ship with the application
// ("assets/printing/print_label_print_presets.json": an object whose "media_presets" lists them).
namespace shelvora::print_labels {

inline constexpr std::string_view kPrintLabelPresetsAsset = "assets/printing/print_label_print_presets.json";

// The preset objects of the file's text in their order; an empty list when the text is no JSON
// object with a "media_presets" list.
std::vector<Json> parsePrintLabelLayoutPresets(std::string_view text);
// The same from a file; an empty list when it cannot be read.
std::vector<Json> loadPrintLabelLayoutPresets(const std::filesystem::path& file);

// The normalised page layout of a preset; its missing numbers default to 0 (counts and start to 1).
Json layoutFromPrintLabelPreset(const Json& preset);
// The layout summary followed by " | 63.5 x 38.1mm label" when the preset gives a label size.
std::string printLabelLayoutPresetSummary(const Json& preset);
// A positive finite length with two decimals less trailing zeros ("38.1", "100"); else empty.
std::string printLabelPresetMm(const Json& value);

}  // namespace shelvora::print_labels
