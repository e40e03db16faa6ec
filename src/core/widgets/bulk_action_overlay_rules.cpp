#include "core/widgets/bulk_action_overlay_rules.h"

#include <algorithm>
#include <cmath>

namespace shelvora::BulkActionOverlayRules {

double availableHeight(std::optional<double> offeredHeight, double bottomInset) {
    if (!offeredHeight || std::isinf(*offeredHeight)) return 320;
    return std::max(48.0, *offeredHeight - bottomInset - 32);
}

double maxBarHeight(std::optional<double> offeredHeight, double bottomInset) {
    return std::min(320.0, 0.45 * availableHeight(offeredHeight, bottomInset));
}

bool heightChanged(double measured, double reported) { return std::abs(reported - measured) >= 0.5; }

}  // namespace shelvora::BulkActionOverlayRules
