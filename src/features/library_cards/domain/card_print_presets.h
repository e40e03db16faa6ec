#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/library_cards/card_print_settings.h"

// The ready-made page layouts and printer profiles of library card printing. They come from the
// catalogue shipped as a resource; a kind the catalogue does not yield falls back to the lists
// compiled in here.
namespace shelvora::library_cards {

inline constexpr std::string_view kCardPrintPresetsAsset = "assets/printing/library_card_print_presets.json";
inline constexpr std::string_view kCardPresetCatalogError = "Invalid library card print preset catalog.";
inline constexpr std::string_view kA4StandardPresetId = "a4_standard";

struct CardMediaPreset {
    std::string id;
    std::optional<std::string> label;
    CardMediaSettings settings;
};

struct CardCalibrationPreset {
    std::string id;
    std::optional<std::string> label;
    // A preset carries no measurement: the ruler stays at 100 mm, unmeasured.
    CardCalibrationSettings settings;
};

struct CardPrintPresets {
    std::vector<CardCalibrationPreset> calibrationPresets;
    std::vector<CardMediaPreset> mediaPresets;
};

// The eleven page layouts and seven printer profiles compiled in, in catalogue order.
const std::vector<CardMediaPreset>& builtInCardMediaPresets();
const std::vector<CardCalibrationPreset>& builtInCardCalibrationPresets();
CardPrintPresets builtInCardPrintPresets();

// A catalogue entry; "id" and "label" trimmed (no label when missing). Calibration entries read
// no "profile_options" fallback.
CardMediaPreset cardMediaPresetFromMap(const Json& entry);
CardCalibrationPreset cardCalibrationPresetFromMap(const Json& entry);

// The catalogue's two lists, in order, without entries that are no object or have no id; a kind
// left empty (missing, not a list, nothing usable) is the built-in list. Throws FormatError with
// kCardPresetCatalogError when the text is not a JSON object.
CardPrintPresets parseCardPrintPresetCatalog(std::string_view text);
// What the screen works with: the catalogue's presets when its text (nothing when the resource
// could not be read) loads, else the built-in lists. Either outcome goes to the support log, a
// failure with the mode, the organization and the resource path.
CardPrintPresets loadCardPrintPresets(const std::optional<std::string>& catalogText, std::string_view modeName,
                                      std::string_view tenantId);
// The catalogue's content in its file form (two-space JSON), as shipped.
Json cardPrintPresetCatalogJson(const CardPrintPresets& presets);

// The preset's page layout with the printer profile of `base`.
CardPrintSettings settingsFromMediaPreset(const CardMediaPreset& preset, const CardPrintSettings& base = {});
// The page layout of `base` with the preset's printer profile, a 100 mm ruler and no measurement.
CardPrintSettings settingsFromCalibrationPreset(const CardCalibrationPreset& preset,
                                                const CardPrintSettings& base = {});
// The "a4_standard" preset of `mediaPresets` (the built-in one when the list has none).
const CardMediaPreset& a4StandardMediaPreset(const std::vector<CardMediaPreset>& mediaPresets);
// The starting point of a new page layout: A4 Standard over the current settings.
CardPrintSettings a4StandardPageLayoutSettings(const std::vector<CardMediaPreset>& mediaPresets,
                                               const CardPrintSettings& current);

// The screen's current print settings from the library-card settings map: the A4 Standard layout,
// overlaid key by key with "sample_print_settings", "sample_print_media_settings" and
// "sample_print_calibration_settings" (a later one wins), read as one profile.
CardPrintSettings samplePrintSettingsFromSettings(const Json& settings,
                                                  const std::vector<CardMediaPreset>& mediaPresets);

}  // namespace shelvora::library_cards
