#include "core/widgets/table_action_menu_rules.h"

#include <algorithm>

namespace shelvora::TableActionMenuRules {

QPointF menuOrigin(QPointF pointer, QSizeF window) {
    const double rightLimit = window.width() > 240 ? window.width() - kMenuMinWidth - 8 : 8;
    const double left = std::clamp(pointer.x(), 8.0, std::max(8.0, rightLimit));
    const double top = std::clamp(pointer.y(), 8.0, std::max(8.0, window.height() - 8));
    return {left, top};
}

}  // namespace shelvora::TableActionMenuRules
