#pragma once

#include <optional>

namespace shelvora::BulkActionOverlayRules {

// The room the floating batch bar may take: the offered height less the bottom inset and 32 (at
// least 48; 320 when unbounded), of which the bar takes at most 0.45, and never more than 320.
double availableHeight(std::optional<double> offeredHeight, double bottomInset = 0);
double maxBarHeight(std::optional<double> offeredHeight, double bottomInset = 0);
// The band kept free below the page content for a bar of the measured height.
inline double contentInset(double measuredBarHeight) { return measuredBarHeight + 16 > 0 ? measuredBarHeight + 16 : 0; }
// Whether a newly measured bar height is worth a new layout (it moved by 0.5 or more).
bool heightChanged(double measured, double reported);

inline constexpr int kInsetAnimationMilliseconds = 180;
inline constexpr int kEdgeMargin = 16;

}  // namespace shelvora::BulkActionOverlayRules
