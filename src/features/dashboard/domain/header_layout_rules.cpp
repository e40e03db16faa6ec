#include "features/dashboard/domain/header_layout_rules.h"

namespace shelvora {

ShellHeaderLayout shellHeaderLayout(ShellHeaderForm form, int windowWidth) {
    ShellHeaderLayout layout;
    layout.desktop = windowWidth >= 1024;
    const int compactBelow = form == ShellHeaderForm::Dashboard ? 520 : 560;
    layout.compact = !layout.desktop && windowWidth < compactBelow;
    layout.showMenuButton = form == ShellHeaderForm::Dashboard && !layout.desktop;
    layout.showOrganizationMark = !layout.compact;
    layout.selectorWidth = layout.desktop ? 280 : 0;
    layout.selectorMenuWidth = layout.desktop ? 280 : (layout.compact ? 176 : 240);
    layout.gap = layout.compact ? 4 : 16;
    layout.backGap = layout.compact ? 4 : 8;
    layout.flexibleSpace = layout.desktop;
    layout.showRolePill = layout.desktop;
    if (form == ShellHeaderForm::Workspace && windowWidth < 340) layout.scrollWidth = 380;
    return layout;
}

ScanDeskLayout scanDeskLayout(int windowWidth) {
    ScanDeskLayout layout;
    if (windowWidth < 600) {
        layout.twoRows = true;
        layout.height = 114;
        layout.selectorWidth = 0;
        return layout;
    }
    const bool wide = windowWidth >= 1100;
    layout.selectorWidth = wide ? 270 : 220;
    layout.leadingGap = wide ? 12 : 8;
    layout.trailingGap = wide ? 24 : 16;
    return layout;
}

}  // namespace shelvora
