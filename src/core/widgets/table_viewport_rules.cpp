#include "core/widgets/table_viewport_rules.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <string>

namespace shelvora::TableViewportRules {

namespace {

std::string viewportNormalisedKey(std::string_view key) {
    std::string normalised;
    for (const char c : key) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) normalised += c;
        else if (c >= 'A' && c <= 'Z') normalised += static_cast<char>(c - 'A' + 'a');
    }
    return normalised;
}

std::string viewportNormalisedType(std::string_view type) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!type.empty() && blank(type.front())) type.remove_prefix(1);
    while (!type.empty() && blank(type.back())) type.remove_suffix(1);
    std::string lower(type);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

constexpr std::string_view kCentredKeys[] = {
    "copies", "status", "numberofpages", "pages", "pagecount", "publicationyear", "year", "isbn", "isbn10", "isbn13",
    "issn", "date", "publicationdate", "acquisitiondate", "latestissuedate", "upcomingdate", "quantity", "monthlycost",
    "actions"};
constexpr std::string_view kCentredTypes[] = {"number", "numeric", "integer", "date",
                                                           "date picker", "year", "isbn", "issn"};

}  // namespace

ColumnTextAlign tableColumnTextAlign(std::string_view columnKey, std::optional<std::string_view> type) {
    const std::string key = viewportNormalisedKey(columnKey);
    if (std::find(std::begin(kCentredKeys), std::end(kCentredKeys), key) != std::end(kCentredKeys)) {
        return ColumnTextAlign::Center;
    }
    if (type) {
        const std::string kind = viewportNormalisedType(*type);
        if (std::find(std::begin(kCentredTypes), std::end(kCentredTypes), kind) != std::end(kCentredTypes)) return ColumnTextAlign::Center;
    }
    return ColumnTextAlign::Start;
}

double bodyHeight(int rowCount, double rowHeight, double maxBodyHeight, double emptyBodyHeight) {
    if (rowCount <= 0) return emptyBodyHeight;
    return std::clamp(rowCount * rowHeight, rowHeight, std::max(rowHeight, maxBodyHeight));
}

bool bodyScrolls(int rowCount, double rowHeight, double body) { return rowCount > 0 && rowCount * rowHeight > body; }

bool horizontalBarShown(double contentWidth, double availableWidth) { return contentWidth - availableWidth > 1; }

double splitPinnedWidth(double pinnedWidth, double availableWidth) {
    const double room = availableWidth - 112;
    const double limit = room > 0 ? room : 0.65 * availableWidth;
    return std::min(pinnedWidth, limit);
}

std::optional<double> splitSyncTarget(double sourceOffset, double targetMaxExtent, double targetOffset) {
    const double target = std::clamp(sourceOffset, 0.0, std::max(0.0, targetMaxExtent));
    if (std::abs(target - targetOffset) < 0.5) return std::nullopt;
    return target;
}

double keyboardScrollTarget(ScrollKey key, const ScrollState& axis, std::optional<double> arrowStep) {
    const double arrow = arrowStep.value_or(0.42 * axis.viewportExtent);
    double target = axis.offset;
    switch (key) {
        case ScrollKey::ControlHome: target = 0; break;
        case ScrollKey::ControlEnd: target = axis.maxExtent; break;
        case ScrollKey::Right: target = axis.offset + arrow; break;
        case ScrollKey::Left: target = axis.offset - arrow; break;
        case ScrollKey::PageDown: target = axis.offset + 0.8 * axis.viewportExtent; break;
        case ScrollKey::PageUp: target = axis.offset - 0.8 * axis.viewportExtent; break;
    }
    return std::clamp(target, 0.0, std::max(0.0, axis.maxExtent));
}

StickyTableMeasures stickyTableMeasures(const StickyTableInput& input) {
    StickyTableMeasures m;
    m.headingHeight = input.headingRowHeight.value_or(56);
    m.tableWidth = std::max(input.minTableWidth, input.offeredWidth);
    m.horizontalBar = horizontalBarShown(m.tableWidth, input.offeredWidth);
    m.gutter = m.horizontalBar ? input.horizontalScrollbarPadding : 0;
    const double rowHeight = input.maxRowHeight.value_or(56);
    m.rowsHeight = std::isinf(rowHeight) ? rowHeight : input.rowCount * rowHeight;
    const double clamped = std::clamp(m.rowsHeight, std::min(input.minRowHeight.value_or(48), input.maxBodyHeight),
                                      input.maxBodyHeight);
    const double available = input.offeredHeight
                                 ? std::max(0.0, *input.offeredHeight - m.headingHeight - m.gutter)
                                 : input.maxBodyHeight;
    m.bodyHeight = std::min(clamped, available);
    m.forcedVerticalThumb = m.rowsHeight > input.maxBodyHeight;
    m.totalHeight = m.headingHeight + m.bodyHeight + m.gutter;
    return m;
}

}  // namespace shelvora::TableViewportRules
