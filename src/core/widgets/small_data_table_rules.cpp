#include "core/widgets/small_data_table_rules.h"

#include <algorithm>

#include "core/widgets/table_viewport_rules.h"

namespace shelvora::SmallDataTableRules {

Layout layout(const Input& input) {
    Layout out;
    const int count = static_cast<int>(input.columnWidths.size());
    for (int i = 0; i < count; ++i) {
        if (i < static_cast<int>(input.sticky.size()) && input.sticky[i]) out.stickyColumn = i;
    }
    for (int i = 0; i < count; ++i) {
        const bool marked = i < static_cast<int>(input.sticky.size()) && input.sticky[i];
        if (!marked) out.scrollingColumns.push_back(i);
    }
    if (input.hasCompactRows && input.offeredWidth < input.compactBreakpoint) {
        out.mode = Mode::Cards;
        return out;
    }
    out.narrowSticky = out.stickyColumn && !input.hasCompactRows && input.offeredWidth < input.compactBreakpoint;
    out.stickyWidth = out.narrowSticky ? kNarrowStickyWidth : out.stickyColumn ? input.columnWidths[*out.stickyColumn] : 0;
    for (const int i : out.scrollingColumns) out.naturalWidth += input.columnWidths[i];
    out.room = input.offeredWidth - out.stickyWidth > 0 ? input.offeredWidth - out.stickyWidth : input.offeredWidth;
    out.usableRoom = out.room > kSideInsets ? out.room - kSideInsets : out.room;
    const double floor = input.minTableWidth ? *input.minTableWidth - out.stickyWidth - kSideInsets : 0;
    out.contentWidth = std::max({out.naturalWidth, floor, out.usableRoom});
    out.scale = out.naturalWidth > 0 ? out.contentWidth / out.naturalWidth : 1;
    out.scrollingWidth = out.contentWidth + kSideInsets;
    out.horizontalBar = TableViewportRules::horizontalBarShown(out.scrollingWidth, out.room);
    return out;
}

double rowHeight(const std::vector<std::optional<double>>& rowHeights, int row, double tableRowHeight, bool narrowSticky) {
    double height = tableRowHeight;
    if (row >= 0 && row < static_cast<int>(rowHeights.size()) && rowHeights[row]) height = *rowHeights[row];
    return narrowSticky ? std::max(height, kNarrowStickyRowHeight) : height;
}

}  // namespace shelvora::SmallDataTableRules
