#include "features/library_cards/domain/card_print_presets.h"

#include "core/database/sqlite/modules/library_cards/card_values.h"
#include "core/errors/errors.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora::library_cards {
namespace {

using PresetSize = CardPrintPageSize;

struct CardMediaPresetRow {
    const char* id;
    const char* label;
    CardPrintMediaType media;
    PresetSize size;
    CardPrintOrientation orientation;
    double widthMm;
    std::optional<double> heightMm;
    int columns;
    int rows;
    double gapH, gapV, left, top, right, bottom;
};

struct CardCalibrationPresetRow {
    const char* id;
    const char* label;
    CardDuplexMode duplex;
    int backRotation;
    bool guides;
    bool mirror;
    const char* detection;
    int dpi;
    int density;
};

constexpr auto kPresetSheet = CardPrintMediaType::Finite;
constexpr auto kPresetRoll = CardPrintMediaType::Continuous;
constexpr auto kPresetPortrait = CardPrintOrientation::Portrait;
constexpr auto kPresetLandscape = CardPrintOrientation::Landscape;
constexpr auto kPresetSingle = CardDuplexMode::SingleSided;
constexpr auto kPresetDouble = CardDuplexMode::DoubleSided;

// Named sizes keep their portrait paper size, the landscape ones too; rolls have no length.
const CardMediaPresetRow kCardMediaPresetRows[] = {
    {"a4_standard", "A4 Standard", kPresetSheet, PresetSize::A4, kPresetPortrait, 210, 297, 2, 5, 8, 8, 12, 14, 12, 12},
    {"a4_comfort", "A4 Comfort", kPresetSheet, PresetSize::A4, kPresetPortrait, 210, 297, 2, 4, 10, 12, 16, 16, 16, 16},
    {"a4_landscape_2x4", "A4 Landscape 2 x 4", kPresetSheet, PresetSize::A4, kPresetLandscape, 210, 297, 2, 4, 10, 10, 14, 12, 14, 12},
    {"letter_standard", "Letter Standard", kPresetSheet, PresetSize::Letter, kPresetPortrait, 215.9, 279.4, 2, 4, 8, 8, 12, 14, 12, 12},
    {"a5_compact", "A5 Compact", kPresetSheet, PresetSize::A5, kPresetPortrait, 148, 210, 1, 3, 0, 8, 12, 14, 12, 12},
    {"legal_compact", "Legal Compact", kPresetSheet, PresetSize::Legal, kPresetPortrait, 215.9, 355.6, 2, 5, 8, 8, 12, 12, 12, 12},
    {"a3_landscape_4x4", "A3 Landscape 4 x 4", kPresetSheet, PresetSize::A3, kPresetLandscape, 297, 420, 4, 4, 8, 8, 14, 14, 14, 14},
    {"tabloid_standard", "Tabloid Standard", kPresetSheet, PresetSize::Tabloid, kPresetPortrait, 279.4, 431.8, 2, 6, 8, 8, 14, 14, 14,
     14},
    {"roll_60_single", "60 mm Roll", kPresetRoll, PresetSize::Custom, kPresetPortrait, 60, std::nullopt, 1, 0, 0, 4, 3, 4, 3, 4},
    {"roll_80_single", "80 mm Roll", kPresetRoll, PresetSize::Custom, kPresetPortrait, 80, std::nullopt, 1, 0, 0, 5, 4, 5, 4, 5},
    {"roll_100_dual", "100 mm Roll Dual Column", kPresetRoll, PresetSize::Custom, kPresetPortrait, 100, std::nullopt, 2, 0, 6, 5, 4, 5, 4,
     5},
};

const CardCalibrationPresetRow kCardCalibrationPresetRows[] = {
    {"single_sided_guides", "Single-Sided Proof", kPresetSingle, 0, true, false, "continuous", 300, 0},
    {"duplex_flip", "Duplex Flip", kPresetDouble, 180, true, false, "gap_sensor", 300, 0},
    {"tight_preview", "Tight Preview", kPresetSingle, 0, false, false, "continuous", 300, 0},
    {"thermal_gap_sensor", "Thermal Gap Sensor", kPresetSingle, 0, false, false, "gap_sensor", 203, 8},
    {"thermal_black_mark_300", "Thermal Black Mark 300 DPI", kPresetSingle, 0, false, false, "black_mark_sensor", 300, 6},
    {"mirror_badge_printer", "Mirror Badge Printer", kPresetSingle, 0, true, true, "continuous", 300, 0},
    {"office_duplex_precise", "Office Duplex Precise", kPresetDouble, 180, true, false, "continuous", 600, 0},
};

CardMediaPreset cardMediaPresetOf(const CardMediaPresetRow& row) {
    CardMediaPreset preset{row.id, std::string(row.label), {}};
    CardMediaSettings& media = preset.settings;
    media.mediaType = row.media;
    media.pageSize = row.size;
    media.orientation = row.orientation;
    media.paperWidthMm = row.widthMm;
    media.paperHeightMm = row.heightMm;
    media.columnsPerRow = row.columns;
    media.rowsPerPage = row.rows;
    media.horizontalGapMm = row.gapH;
    media.verticalGapMm = row.gapV;
    media.marginLeftMm = row.left;
    media.marginTopMm = row.top;
    media.marginRightMm = row.right;
    media.marginBottomMm = row.bottom;
    return preset;
}

CardCalibrationPreset cardCalibrationPresetOf(const CardCalibrationPresetRow& row) {
    CardCalibrationPreset preset{row.id, std::string(row.label), {}};
    CardCalibrationSettings& calibration = preset.settings;
    calibration.duplexMode = row.duplex;
    calibration.backRotationDegrees = row.backRotation;
    calibration.showCuttingGuides = row.guides;
    calibration.mirrorPrint = row.mirror;
    calibration.mediaDetection = row.detection;
    calibration.dpi = row.dpi;
    calibration.printDensity = row.density;
    return preset;
}

// "id" and "label" as trimmed text; no label when the entry has none.
std::pair<std::string, std::optional<std::string>> cardPresetNaming(const Json& entry) {
    std::optional<std::string> label;
    if (const auto text = textOf(memberValue(entry, "label"))) label = trim(*text);
    return {trim(textOf(memberValue(entry, "id")).value_or("")), label};
}

template <typename Preset, typename Reader>
std::vector<Preset> cardCatalogList(const Json& catalog, std::string_view key, Reader read) {
    std::vector<Preset> presets;
    const Json list = memberValue(catalog, key);
    if (!list.is_array()) return presets;
    for (const Json& entry : list) {
        if (!entry.is_object()) continue;
        Preset preset = read(entry);
        if (!preset.id.empty()) presets.push_back(std::move(preset));
    }
    return presets;
}

Json cardPresetEntry(const std::string& id, const std::optional<std::string>& label) {
    Json entry = Json::object();
    entry["id"] = id;
    entry["label"] = label ? Json(*label) : Json();
    return entry;
}

}  // namespace

const std::vector<CardMediaPreset>& builtInCardMediaPresets() {
    static const std::vector<CardMediaPreset> presets = [] {
        std::vector<CardMediaPreset> list;
        for (const auto& row : kCardMediaPresetRows) list.push_back(cardMediaPresetOf(row));
        return list;
    }();
    return presets;
}

const std::vector<CardCalibrationPreset>& builtInCardCalibrationPresets() {
    static const std::vector<CardCalibrationPreset> presets = [] {
        std::vector<CardCalibrationPreset> list;
        for (const auto& row : kCardCalibrationPresetRows) list.push_back(cardCalibrationPresetOf(row));
        return list;
    }();
    return presets;
}

CardPrintPresets builtInCardPrintPresets() { return {builtInCardCalibrationPresets(), builtInCardMediaPresets()}; }

CardMediaPreset cardMediaPresetFromMap(const Json& entry) {
    auto [id, label] = cardPresetNaming(entry);
    return {std::move(id), std::move(label), CardMediaSettings::fromMap(entry)};
}

CardCalibrationPreset cardCalibrationPresetFromMap(const Json& entry) {
    auto [id, label] = cardPresetNaming(entry);
    // An entry's own measurement record is not part of a preset: no options fallback, no ruler.
    Json options = entry;
    options.erase("calibration_data");
    return {std::move(id), std::move(label), CardCalibrationSettings::fromMap(options)};
}

CardPrintPresets parseCardPrintPresetCatalog(std::string_view text) {
    const Json catalog = Json::parse(text, nullptr, false);
    if (!catalog.is_object()) throw FormatError(std::string(kCardPresetCatalogError));
    CardPrintPresets presets{
        cardCatalogList<CardCalibrationPreset>(catalog, "calibration_presets", cardCalibrationPresetFromMap),
        cardCatalogList<CardMediaPreset>(catalog, "media_presets", cardMediaPresetFromMap)};
    if (presets.calibrationPresets.empty()) presets.calibrationPresets = builtInCardCalibrationPresets();
    if (presets.mediaPresets.empty()) presets.mediaPresets = builtInCardMediaPresets();
    return presets;
}

CardPrintPresets loadCardPrintPresets(const std::optional<std::string>& catalogText, std::string_view modeName,
                                      std::string_view tenantId) {
    try {
        if (!catalogText) throw FormatError("The print preset catalog could not be read.");
        CardPrintPresets presets = parseCardPrintPresetCatalog(*catalogText);
        SupportLogger::log("LibraryCardsPage: built-in print presets loaded | media=" +
                           std::to_string(presets.mediaPresets.size()) +
                           " calibration=" + std::to_string(presets.calibrationPresets.size()));
        return presets;
    } catch (const std::exception& error) {
        SupportLogger::error("LibraryCardsPage", "load built-in print presets", error.what(),
                             "mode=" + std::string(modeName) + " tenant=" + std::string(tenantId) +
                                 " asset=" + std::string(kCardPrintPresetsAsset));
        return builtInCardPrintPresets();
    }
}

Json cardPrintPresetCatalogJson(const CardPrintPresets& presets) {
    Json media = Json::array();
    for (const auto& preset : presets.mediaPresets) {
        Json entry = cardPresetEntry(preset.id, preset.label);
        entry.update(preset.settings.toMap());
        media.push_back(std::move(entry));
    }
    Json calibration = Json::array();
    for (const auto& preset : presets.calibrationPresets) {
        Json entry = cardPresetEntry(preset.id, preset.label);
        Json layer = preset.settings.toMap({});
        // A preset is no measurement, and its options are the entry's own keys.
        layer.erase("show_registration_marks");
        layer.erase("calibration_data");
        entry.update(layer);
        calibration.push_back(std::move(entry));
    }
    return Json{{"media_presets", std::move(media)}, {"calibration_presets", std::move(calibration)}};
}

CardPrintSettings settingsFromMediaPreset(const CardMediaPreset& preset, const CardPrintSettings& base) {
    return {preset.settings, base.calibration};
}

CardPrintSettings settingsFromCalibrationPreset(const CardCalibrationPreset& preset, const CardPrintSettings& base) {
    CardCalibrationSettings calibration = preset.settings;
    calibration.calibrationExpectedRulerMm = 100;
    calibration.measuredHorizontalRulerMm.reset();
    calibration.measuredVerticalRulerMm.reset();
    return {base.media, calibration};
}

const CardMediaPreset& a4StandardMediaPreset(const std::vector<CardMediaPreset>& mediaPresets) {
    for (const auto& preset : mediaPresets) {
        if (preset.id == kA4StandardPresetId) return preset;
    }
    return builtInCardMediaPresets().front();
}

CardPrintSettings a4StandardPageLayoutSettings(const std::vector<CardMediaPreset>& mediaPresets,
                                               const CardPrintSettings& current) {
    return settingsFromMediaPreset(a4StandardMediaPreset(mediaPresets), current);
}

CardPrintSettings samplePrintSettingsFromSettings(const Json& settings,
                                                  const std::vector<CardMediaPreset>& mediaPresets) {
    Json merged = a4StandardMediaPreset(mediaPresets).settings.toMap();
    for (const char* key : {"sample_print_settings", "sample_print_media_settings", "sample_print_calibration_settings"}) {
        merged.update(cardMapSetting(settings, key));
    }
    return CardPrintSettings::fromProfile(merged);
}

}  // namespace shelvora::library_cards
