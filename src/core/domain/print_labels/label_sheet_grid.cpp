#include "core/domain/print_labels/label_sheet_grid.h"

#include <algorithm>
#include <cmath>

#include "core/utils/text.h"
#include "core/domain/print_labels/label_template.h"
#include "core/domain/print_labels/page_layout.h"
#include "core/domain/print_labels/printer_profile.h"

namespace shelvora::print_labels {

LabelPageFormat pageFormatForLayout(const Json& layout) {
    const Json normalized = normalizedPageLayout(layout);
    const std::string paper = toLowerAscii(normalized["paper"].get<std::string>());
    constexpr double kRollLengthPt = 297 * kPointsPerMm;
    LabelPageFormat format{210 * kPointsPerMm, 297 * kPointsPerMm, 20 * kPointsPerMm};
    if (paper == "letter") format = {612, 792, 72};
    if (paper == "roll 50mm") format = {50 * kPointsPerMm, kRollLengthPt, 0};
    if (paper == "roll 60mm") format = {60 * kPointsPerMm, kRollLengthPt, 0};
    if (paper == "roll 80mm") format = {80 * kPointsPerMm, kRollLengthPt, 0};
    if (toLowerAscii(normalized["orientation"].get<std::string>()) == "landscape") {
        std::swap(format.widthPt, format.heightPt);
        format.marginPt = 0;
    }
    return format;
}

LabelCanvasSizeMm labelCanvasSizeMm(const Json& normalizedTemplate) {
    const Json& canvas = normalizedTemplate.is_object() && normalizedTemplate.contains("canvas")
                             ? normalizedTemplate["canvas"]
                             : Json::object();
    LabelCanvasSizeMm size;
    const double width = lenientDoubleAt(canvas, "width_mm", 50);
    const double height = lenientDoubleAt(canvas, "height_mm", 25);
    if (std::isfinite(width) && width > 0) size.width = width;
    if (std::isfinite(height) && height > 0) size.height = height;
    return size;
}

Json effectivePrintLabelGrid(const Json& layout, const LabelPageFormat& pageFormat, const Json& labelTemplate) {
    const Json normalized = normalizedPageLayout(layout);
    const LabelCanvasSizeMm canvas = labelCanvasSizeMm(normalizeLabelTemplate(labelTemplate));
    const auto number = [&](const char* key) { return labelNumberValue(normalized[key]); };
    const double labelWidth = number("label_width") > 0 ? number("label_width") : canvas.width;
    const double labelHeight = number("label_height") > 0 ? number("label_height") : canvas.height;
    const double pageWidth = pageFormat.widthPt / kPointsPerMm;
    const double pageHeight = pageFormat.heightPt / kPointsPerMm;
    const auto fits = [](double usable, double gap, double size) {
        const double count = std::floor((usable + gap + 0.01) / std::max(1.0, size + gap));
        return std::max<long long>(1, static_cast<long long>(std::clamp(count, 1.0, 1.0e6)));
    };
    const long long columnsFit =
        fits(pageWidth - number("margin_left") - number("margin_right"), number("column_gap"), labelWidth);
    const long long rowsFit =
        fits(pageHeight - number("margin_top") - number("margin_bottom"), number("row_gap"), labelHeight);
    const long long columns = std::max<long long>(1, std::min(normalized["columns"].get<long long>(), columnsFit));
    const long long rows = std::max<long long>(1, std::min(normalized["rows"].get<long long>(), rowsFit));
    const long long slots = columns * rows;
    const long long start = std::max<long long>(1, normalized["start_position"].get<long long>());

    Json grid = Json::object();
    grid["label_width_mm"] = labelWidth;
    grid["label_height_mm"] = labelHeight;
    grid["template_width_mm"] = canvas.width;
    grid["template_height_mm"] = canvas.height;
    grid["margin_left_mm"] = normalized["margin_left"];
    grid["margin_top_mm"] = normalized["margin_top"];
    grid["margin_right_mm"] = normalized["margin_right"];
    grid["margin_bottom_mm"] = normalized["margin_bottom"];
    grid["column_gap_mm"] = normalized["column_gap"];
    grid["row_gap_mm"] = normalized["row_gap"];
    grid["columns"] = columns;
    grid["rows"] = rows;
    grid["slots_per_page"] = slots;
    grid["start_position"] = start;
    grid["first_page_skip"] = std::clamp<long long>(start - 1, 0, slots - 1);
    return grid;
}

LabelPlacement printLabelPlacementProfile(const Json* profile) {
    if (!profile) return {};
    const Json settings = printerProfileSettings(*profile);
    return {lenientDoubleAt(settings, "x_offset_mm", 0), lenientDoubleAt(settings, "y_offset_mm", 0),
            lenientDoubleAt(settings, "scale_x_percent", 100) / 100, lenientDoubleAt(settings, "scale_y_percent", 100) / 100};
}

std::optional<Json> printLabelContentOnlyPrinterProfile(const Json* profile) {
    if (!profile) return std::nullopt;
    Json copy = profile->is_object() ? *profile : Json::object();
    Json settings = printerProfileSettings(copy);
    settings["x_offset_mm"] = 0;
    settings["y_offset_mm"] = 0;
    settings["scale_x_percent"] = 100;
    settings["scale_y_percent"] = 100;
    copy["profile_json"] = std::move(settings);
    return copy;
}

LabelSlotMm printLabelPlacedSlot(const LabelSlotMm& slot, const LabelPlacement& placement) {
    return {placement.offsetXMm + slot.left * placement.scaleX, placement.offsetYMm + slot.top * placement.scaleY,
            slot.width * std::abs(placement.scaleX), slot.height * std::abs(placement.scaleY)};
}

LabelSlotMm printLabelGridSlot(const Json& grid, int slotIndex) {
    const auto number = [&](const char* key) { return labelNumberValue(grid[key]); };
    const int columns = std::max(1, grid["columns"].get<int>());
    const int column = slotIndex % columns;
    const int row = slotIndex / columns;
    return {number("margin_left_mm") + column * (number("label_width_mm") + number("column_gap_mm")),
            number("margin_top_mm") + row * (number("label_height_mm") + number("row_gap_mm")),
            number("label_width_mm"), number("label_height_mm")};
}

std::vector<LabelSheetPage> paginatePrintLabelRows(std::size_t rowCount, const Json& grid) {
    const auto slots = static_cast<std::size_t>(std::max<long long>(1, grid["slots_per_page"].get<long long>()));
    const auto skip = static_cast<std::size_t>(grid["first_page_skip"].get<long long>());
    std::vector<LabelSheetPage> pages;
    std::size_t next = 0;
    while (next < rowCount) {
        const std::size_t firstSlot = pages.empty() ? skip : 0;
        const std::size_t count = std::min(slots - firstSlot, rowCount - next);
        pages.push_back({next, count, static_cast<int>(firstSlot)});
        next += count;
    }
    return pages;
}

std::string printLabelPdfFileName(const std::string& name) {
    return portableLabelFileStem(name, "print-labels") + ".pdf";
}

bool isPrintLabelJobFailed(const Json& job) {
    const std::string status = labelTextAt(job, "status");
    return status == "failed" || status == "cancelled";
}

long long printLabelIntValue(const Json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) {
        const double real = value.get<double>();
        return std::isfinite(real) ? static_cast<long long>(std::round(std::clamp(real, -9.0e18, 9.0e18))) : 0;
    }
    const auto number = lenientNumber(Json(labelValueText(value)));
    return number && number->is_number_integer() ? number->get<long long>() : 0;
}

}  // namespace shelvora::print_labels
