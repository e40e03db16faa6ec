#include "core/domain/print_labels/page_layout_presets.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/domain/print_labels/page_layout.h"

namespace shelvora::print_labels {

std::vector<Json> parsePrintLabelLayoutPresets(std::string_view text) {
    const Json document = Json::parse(text, nullptr, false);
    if (!document.is_object()) return {};
    const auto list = document.find("media_presets");
    if (list == document.end() || !list->is_array()) return {};
    std::vector<Json> presets;
    for (const Json& item : *list) {
        if (item.is_object()) presets.push_back(item);
    }
    return presets;
}

std::vector<Json> loadPrintLabelLayoutPresets(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) return {};
    return parsePrintLabelLayoutPresets(text.str());
}

Json layoutFromPrintLabelPreset(const Json& preset) {
    const auto pick = [&](std::string_view key, const Json& fallback) {
        return labelHasValue(preset, key) ? preset[std::string(key)] : fallback;
    };
    Json layout = Json::object();
    layout["paper"] = pick("page_size", "A4");
    layout["orientation"] = pick("page_orientation", "portrait");
    layout["columns"] = pick("columns_per_row", 1);
    layout["rows"] = pick("rows_per_page", 1);
    layout["margin_top"] = pick("margin_top_mm", 0);
    layout["margin_left"] = pick("margin_left_mm", 0);
    layout["margin_right"] = pick("margin_right_mm", 0);
    layout["margin_bottom"] = pick("margin_bottom_mm", 0);
    layout["label_width"] = pick("label_width_mm", 0);
    layout["label_height"] = pick("label_height_mm", 0);
    layout["column_gap"] = pick("horizontal_gap_mm", 0);
    layout["row_gap"] = pick("vertical_gap_mm", 0);
    layout["start_position"] = pick("start_position", 1);
    return normalizedPageLayout(layout);
}

std::string printLabelPresetMm(const Json& value) {
    double real = 0;
    if (value.is_number()) {
        real = value.get<double>();
    } else {
        const auto number = lenientNumber(Json(labelValueText(value)));
        if (!number) return {};
        real = labelNumberValue(*number);
    }
    if (!std::isfinite(real) || real <= 0) return {};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", real);
    std::string text = buffer;
    // Drop the trailing zeros of the fraction, and the point when nothing is left after it.
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

std::string printLabelLayoutPresetSummary(const Json& preset) {
    std::string summary = pageLayoutSummary(layoutFromPrintLabelPreset(preset));
    const std::string width = printLabelPresetMm(preset.is_object() ? preset.value("label_width_mm", Json()) : Json());
    const std::string height =
        printLabelPresetMm(preset.is_object() ? preset.value("label_height_mm", Json()) : Json());
    if (!width.empty() && !height.empty()) summary += " | " + width + " x " + height + "mm label";
    return summary;
}

}  // namespace shelvora::print_labels
