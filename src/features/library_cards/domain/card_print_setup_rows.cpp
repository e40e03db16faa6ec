#include "features/library_cards/domain/card_print_setup_rows.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/database/sqlite/modules/library_cards/card_values.h"
#include "core/utils/text.h"

namespace shelvora::library_cards {
namespace {

// The fixed names of the built-in presets that carry no label.
std::string presetName(const std::string& id, const std::optional<std::string>& label) {
    if (label && !label->empty()) return *label;
    static const std::vector<std::pair<std::string_view, std::string_view>> names = {
        {"a4_standard", "A4 Standard"},      {"a4_comfort", "A4 Comfort"},   {"letter_standard", "Letter Standard"},
        {"single_sided_guides", "Single-Sided Proof"}, {"duplex_flip", "Duplex Flip"}, {"tight_preview", "Tight Preview"}};
    for (const auto& [key, name] : names) {
        if (key == id) return std::string(name);
    }
    return id;
}

bool sameLayer(CardPrintSettingsTab tab, const CardPrintSettings& a, const CardPrintSettings& b) {
    return tab == CardPrintSettingsTab::Media ? sameMediaLayer(a, b) : sameCalibrationLayer(a, b);
}

}  // namespace

std::vector<CardPrintSetupRow> printSetupRows(CardPrintSettingsTab tab, const CardPrintSetupSources& sources) {
    const bool media = tab == CardPrintSettingsTab::Media;
    std::vector<CardPrintSetupRow> rows;
    // Each row's layer as the default comparison reads it.
    std::vector<CardPrintSettings> layers;
    if (media) {
        for (const auto& preset : sources.mediaPresets) {
            rows.push_back({preset.id, presetName(preset.id, preset.label), true, settingsFromMediaPreset(preset, sources.current)});
        }
    } else {
        for (const auto& preset : sources.calibrationPresets) {
            rows.push_back({preset.id, presetName(preset.id, preset.label), true,
                            settingsFromCalibrationPreset(preset, sources.current)});
        }
    }
    for (const auto& row : rows) layers.push_back(row.settings);
    for (const Json& entry : media ? sources.savedLayouts : sources.printerProfiles) {
        CardPrintSetupRow row;
        row.id = textOf(memberValue(entry, "id")).value_or("");
        const std::string name = textOf(memberValue(entry, "name")).value_or("");
        row.name = isBlank(name) ? std::string(media ? "Page Layout" : "Printer Profile") : name;
        row.settings = sources.current;
        if (media) {
            row.settings.media = CardMediaSettings::fromMap(entry);
        } else {
            row.settings.calibration = CardCalibrationSettings::fromMap(entry);
        }
        rows.push_back(std::move(row));
        layers.push_back(CardPrintSettings::fromProfile(entry));
    }
    std::optional<std::string> chosen;
    if (sources.defaultId) {
        const std::string id = trim(*sources.defaultId);
        for (const auto& row : rows) {
            if (!id.empty() && row.id == id) chosen = id;
        }
    }
    if (chosen) {
        for (auto& row : rows) row.isDefault = row.id == *chosen;
        return rows;
    }
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (sameLayer(tab, layers[index], sources.current)) {
            rows[index].isDefault = true;
            break;
        }
    }
    return rows;
}

std::string editorStartName(CardPrintEditorMode mode, const std::optional<std::string>& sourceName,
                            std::string_view fallback) {
    const std::string name = sourceName ? *sourceName : std::string(fallback);
    return mode == CardPrintEditorMode::Copy ? "Copy " + name : name;
}

bool editorStartsAsDefault(CardPrintEditorMode mode) { return mode != CardPrintEditorMode::Edit; }

double storeMeasure(double value, CardMeasurementUnit unit) {
    switch (unit) {
        case CardMeasurementUnit::Cm: return value * 10;
        case CardMeasurementUnit::Inch: return value * 25.4;
        default: return value;
    }
}

double displayMeasure(std::optional<double> mm, std::optional<double> fallbackMm, CardMeasurementUnit unit) {
    const double value = mm ? *mm : fallbackMm.value_or(0);
    switch (unit) {
        case CardMeasurementUnit::Cm: return value / 10;
        case CardMeasurementUnit::Inch: return value / 25.4;
        default: return value;
    }
}

std::string_view measurementSuffix(CardMeasurementUnit unit) {
    switch (unit) {
        case CardMeasurementUnit::Cm: return "cm";
        case CardMeasurementUnit::Inch: return "inch";
        default: return "mm";
    }
}

CardMediaSettings withMediaType(const CardMediaSettings& media, CardPrintMediaType type) {
    CardMediaSettings next = media;
    next.mediaType = type;
    if (type == CardPrintMediaType::Continuous) {
        next.rowsPerPage = 0;
        next.pageSize = CardPrintPageSize::Custom;
        next.paperHeightMm.reset();
    } else {
        next.rowsPerPage = std::max(1, media.rowsPerPage);
    }
    return next;
}

CardMediaSettings withPageSize(const CardMediaSettings& media, CardPrintPageSize size) {
    CardMediaSettings next = media;
    if (size == CardPrintPageSize::Custom) {
        // The page as it measures now (after the orientation's turn) becomes the custom size.
        const CardPageDimensions page = media.pageDimensionsMm();
        if (!next.paperWidthMm) next.paperWidthMm = page.widthMm;
        if (!next.isRoll() && !next.paperHeightMm) next.paperHeightMm = page.heightMm;
    }
    next.pageSize = size;
    return next;
}

std::optional<double> printNumberFromText(std::string_view text) {
    const std::string trimmed = trim(text);
    if (trimmed.empty()) return std::nullopt;
    double value = 0;
    const char* begin = trimmed.data();
    const char* end = begin + trimmed.size();
    if (*begin == '+') ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

int printCountFromText(std::string_view text, int shown, int minimum) {
    const std::string trimmed = trim(text);
    long long value = shown;
    if (const auto whole = integerFrom(Json(trimmed))) value = *whole;
    return static_cast<int>(std::max<long long>(minimum, std::min<long long>(value, 1'000'000)));
}

std::string printLengthFieldText(double value) {
    if (value == std::floor(value) && std::abs(value) < 1e15) return std::to_string(static_cast<long long>(value));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

std::string formatPrintNumber(double value, std::string_view suffix) {
    if (value == std::floor(value) && std::abs(value) < 1e15) return std::to_string(static_cast<long long>(value));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, suffix == "inch" ? "%.3f" : "%.1f", value);
    std::string text = buffer;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text;
}

int roundedPrintWhole(double value) {
    const double rounded = std::round(value);
    return static_cast<int>(std::clamp(rounded, -2147483648.0, 2147483647.0));
}

std::optional<std::string> mediaDetectionChoice(std::string_view stored) {
    if (stored == "gap") return std::string("gap_sensor");
    if (stored == "black_mark") return std::string("black_mark_sensor");
    if (stored == "continuous" || stored == "gap_sensor" || stored == "black_mark_sensor") return std::string(stored);
    return std::nullopt;
}

}  // namespace shelvora::library_cards
