#pragma once

#include <QPointF>
#include <QSizeF>

namespace shelvora::TableActionMenuRules {

inline constexpr double kMenuMinWidth = 224;
inline constexpr double kMenuMaxWidth = 320;
inline constexpr double kEntryHeight = 48;
inline constexpr int kNarrowWindow = 600;

// The top-left corner of a menu opened at `pointer` in a window of `window` size: kept 8 inside
// the window, and on windows wider than 240 far enough left for its 224-wide minimum to end 8
// before the right edge.
QPointF menuOrigin(QPointF pointer, QSizeF window);

// The tallest a bottom sheet gets on a screen `screenHeight` high.
inline double bottomSheetMaxHeight(double screenHeight) { return 0.75 * screenHeight; }

}  // namespace shelvora::TableActionMenuRules
