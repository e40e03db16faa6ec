#include "core/domain/print_labels/page_layout.h"

#include <array>
#include <cmath>

#include "core/utils/text.h"
#include "core/domain/print_labels/label_format_error.h"
#include "core/domain/print_labels/page_layout_presets.h"

namespace shelvora::print_labels {

namespace {

constexpr std::array<std::string_view, 5> kPaperNames{"A4", "Letter", "Roll 50mm", "Roll 60mm", "Roll 80mm"};

// A present value that is null or the empty text counts as missing.
Json layoutValue(const Json& layout, std::string_view key) {
    const auto it = layout.find(key);
    if (it == layout.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty())) {
        return Json();
    }
    return *it;
}

Json layoutNumber(const Json& layout, std::string_view key, int fallback) {
    auto number = lenientNumber(layoutValue(layout, key));
    return number ? *number : Json(fallback);
}

Json atLeastZero(const Json& number) {
    return labelNumberValue(number) > 0 ? number : Json(0);
}

Json atLeastOne(const Json& number) {
    const Json rounded = roundedLabelCount(number);
    return rounded.get<std::int64_t>() < 1 ? Json(1) : rounded;
}

}  // namespace

Json defaultPageLayout() {
    return normalizedPageLayout(Json::object());
}

Json normalizedPageLayout(const Json& layout) {
    if (!layout.is_null() && !layout.is_object()) throw LabelShapeError("page layout is not an object");
    const Json source = layout.is_object() ? layout : Json::object();
    const Json paperValue = layoutValue(source, "paper");
    std::string paper = paperValue.is_null() ? "A4" : labelValueText(paperValue);
    bool known = false;
    for (auto name : kPaperNames) known = known || paper == name;
    if (!known) paper = "A4";
    const bool landscape = labelValueText(layoutValue(source, "orientation")) == "landscape";
    Json result = Json::object();
    result["paper"] = paper;
    result["orientation"] = landscape ? "landscape" : "portrait";
    result["columns"] = atLeastOne(layoutNumber(source, "columns", 3));
    result["rows"] = atLeastOne(layoutNumber(source, "rows", 8));
    result["margin_top"] = atLeastZero(layoutNumber(source, "margin_top", 12));
    result["margin_left"] = atLeastZero(layoutNumber(source, "margin_left", 10));
    result["margin_right"] = atLeastZero(layoutNumber(source, "margin_right", 10));
    result["margin_bottom"] = atLeastZero(layoutNumber(source, "margin_bottom", 10));
    result["label_width"] = atLeastZero(layoutNumber(source, "label_width", 0));
    result["label_height"] = atLeastZero(layoutNumber(source, "label_height", 0));
    result["column_gap"] = atLeastZero(layoutNumber(source, "column_gap", 3));
    result["row_gap"] = atLeastZero(layoutNumber(source, "row_gap", 3));
    result["start_position"] = atLeastOne(layoutNumber(source, "start_position", 1));
    return result;
}

PaperSizeMm pageLayoutPaperSizeMm(const Json& layout) {
    const Json normalized = normalizedPageLayout(layout);
    const std::string paper = normalized["paper"].get<std::string>();
    PaperSizeMm size{210, 297};
    if (paper == "Letter") size = {215.9, 279.4};
    if (paper == "Roll 50mm") size = {50, 25};
    if (paper == "Roll 60mm") size = {60, 30};
    if (paper == "Roll 80mm") size = {80, 40};
    if (normalized["orientation"] == "landscape" && !startsWith(paper, "Roll")) std::swap(size.width, size.height);
    return size;
}

bool pageLayoutStockSignatureMatches(const Json& a, const Json& b) {
    if (labelTextAt(a, "paper") != labelTextAt(b, "paper")) return false;
    if (labelTextAt(a, "orientation") != labelTextAt(b, "orientation")) return false;
    for (auto key : {"label_width", "label_height", "columns", "rows", "column_gap", "row_gap", "start_position"}) {
        if (std::abs(lenientDoubleAt(a, key, 0) - lenientDoubleAt(b, key, 0)) >= 0.001) return false;
    }
    return true;
}

Json hydratePageLayoutStockSize(const Json& layout, const std::string& defaultLayoutTemplateId,
                                const std::vector<Json>& presets) {
    const Json normalized = normalizedPageLayout(layout);
    std::string_view presetId = defaultLayoutTemplateId;
    if (startsWith(presetId, "preset-")) presetId.remove_prefix(7);
    if (presetId.empty()) return normalized;
    for (const Json& preset : presets) {
        if (labelTextAt(preset, "id") != presetId) continue;
        Json stock = layoutFromPrintLabelPreset(preset);
        if (labelNumberValue(normalized["label_width"]) <= 0 || labelNumberValue(normalized["label_height"]) <= 0) {
            return stock;
        }
        return pageLayoutStockSignatureMatches(normalized, stock) ? stock : normalized;
    }
    return normalized;
}

std::string defaultLayoutTemplateName(const Json& layout, const std::vector<Json>& presets) {
    const Json normalized = normalizedPageLayout(layout);
    const std::string printed = normalized.dump();
    for (const Json& preset : presets) {
        if (layoutFromPrintLabelPreset(preset).dump() != printed) continue;
        const bool hasLabel = labelHasValue(preset, "label");
        const std::string name = trim(labelTextAt(preset, hasLabel ? "label" : "name"));
        if (!name.empty()) return name;
    }
    return normalized["paper"].get<std::string>() + " " + printedLabelNumber(normalized["columns"]) + " x " +
           printedLabelNumber(normalized["rows"]);
}

std::string pageLayoutSummary(const Json& layout) {
    const Json normalized = normalizedPageLayout(layout);
    return normalized["paper"].get<std::string>() + " | " + normalized["orientation"].get<std::string>() + " | " +
           printedLabelNumber(normalized["columns"]) + " x " + printedLabelNumber(normalized["rows"]) + " | " +
           printedLabelNumber(normalized["column_gap"]) + "mm x " + printedLabelNumber(normalized["row_gap"]) +
           "mm gap";
}

}  // namespace shelvora::print_labels
