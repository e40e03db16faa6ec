#pragma once

#include <optional>
#include <string_view>

namespace shelvora::TableViewportRules {

// The measurements of the table viewports, as plain functions so that pages and tests can check
// them without building a view.

enum class ColumnTextAlign { Start, Center };

// Centred for the keys and types of short, comparable values (counts, years, dates, ISBNs,
// actions); start-aligned otherwise. The key is compared by its ASCII letters and digits only,
// in small letters; the type trimmed and in small letters.
ColumnTextAlign tableColumnTextAlign(std::string_view columnKey, std::optional<std::string_view> type = std::nullopt);

// The body's height: the rows' total clamped to [rowHeight, max(rowHeight, maxBodyHeight)];
// `emptyBodyHeight` when there are no rows.
double bodyHeight(int rowCount, double rowHeight, double maxBodyHeight, double emptyBodyHeight);
// Whether the rows are taller than that body (rows that fill it exactly do not scroll).
bool bodyScrolls(int rowCount, double rowHeight, double bodyHeight);

// Whether the horizontal bar shows: the content is wider than the room by more than 1.
bool horizontalBarShown(double contentWidth, double availableWidth);

// The pinned block of the split viewport: at most `pinnedWidth`, leaving 112 to the scrolling
// block when there is room, else 0.65 of the width.
double splitPinnedWidth(double pinnedWidth, double availableWidth);

// Where the split viewport moves the other block when one scrolls to `sourceOffset`: the offset
// clamped to the target's extent; nothing when the target is already within 0.5 of it.
std::optional<double> splitSyncTarget(double sourceOffset, double targetMaxExtent, double targetOffset);

// Keyboard scrolling of a focused table.
enum class ScrollKey { ControlHome, ControlEnd, Right, Left, PageDown, PageUp };
struct ScrollState {
    double offset = 0;
    double maxExtent = 0;
    double viewportExtent = 0;
};
// The clamped target of `key` on the axis it moves (horizontal for Home, End and the arrows,
// vertical for the page keys). `step` is 0.42 of the width for arrows, 0.8 of the height for
// pages, unless `arrowStep` overrides the arrows' step (already signed).
double keyboardScrollTarget(ScrollKey key, const ScrollState& axis, std::optional<double> arrowStep = std::nullopt);
inline constexpr int keyboardScrollMilliseconds = 160;

// The sticky table's measurements for the space it is offered.
struct StickyTableInput {
    std::optional<double> headingRowHeight;  // 56 when absent
    std::optional<double> minRowHeight;      // 48 when absent
    std::optional<double> maxRowHeight;      // 56 when absent; infinite means rows of free height
    int rowCount = 0;
    double minTableWidth = 0;
    double maxBodyHeight = 560;
    double horizontalScrollbarPadding = 0;
    double offeredWidth = 0;
    std::optional<double> offeredHeight;  // absent: unbounded
};
struct StickyTableMeasures {
    double headingHeight = 0;
    double tableWidth = 0;
    bool horizontalBar = false;
    double gutter = 0;
    double rowsHeight = 0;
    double bodyHeight = 0;
    bool forcedVerticalThumb = false;
    double totalHeight = 0;
};
StickyTableMeasures stickyTableMeasures(const StickyTableInput& input);

}  // namespace shelvora::TableViewportRules
