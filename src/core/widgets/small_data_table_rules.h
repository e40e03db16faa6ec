#pragma once

#include <optional>
#include <vector>

namespace shelvora::SmallDataTableRules {

// How the small table lays out its columns for the width it is offered.
struct Input {
    std::vector<double> columnWidths;  // every column, in display order
    std::vector<bool> sticky;          // per column; the last marked one is the sticky column
    double offeredWidth = 0;
    std::optional<double> minTableWidth;
    double compactBreakpoint = 640;
    bool hasCompactRows = false;
};

enum class Mode { Cards, Table };

struct Layout {
    Mode mode = Mode::Table;
    std::optional<int> stickyColumn;  // index into the columns
    std::vector<int> scrollingColumns;
    bool narrowSticky = false;
    double stickyWidth = 0;     // P
    double naturalWidth = 0;    // S
    double room = 0;            // E
    double usableRoom = 0;      // A
    double contentWidth = 0;    // C
    double scale = 1;           // k
    double scrollingWidth = 0;  // C + 48: 24 of inset on each side
    bool horizontalBar = false;
};

inline constexpr double kSideInsets = 48;
inline constexpr double kNarrowStickyWidth = 112;
inline constexpr double kNarrowStickyRowHeight = 168;

Layout layout(const Input& input);

// Row i's height: its own when given, else the table's; at least 168 in narrow sticky mode.
double rowHeight(const std::vector<std::optional<double>>& rowHeights, int row, double tableRowHeight, bool narrowSticky);

}  // namespace shelvora::SmallDataTableRules
