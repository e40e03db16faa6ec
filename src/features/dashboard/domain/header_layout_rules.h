#pragma once

namespace shelvora {

// Which header a page carries: the dashboard's own (menu button on narrow windows, compact below
// 520) or a workspace page's (back button, compact below 560).
enum class ShellHeaderForm { Dashboard, Workspace };

// The measures of the header row for one window width (the window's, not the header's).
struct ShellHeaderLayout {
    bool desktop = false;        // from 1024
    bool compact = false;        // not desktop and narrower than the form's limit
    bool showMenuButton = false;  // dashboard form, not desktop
    bool showOrganizationMark = true;
    int selectorWidth = 0;       // 0: the selector fills the row
    int selectorMenuWidth = 240;
    int gap = 16;                // between the selector, bell, preferences and profile
    int backGap = 8;             // after the back button
    bool flexibleSpace = false;  // pushes the end controls to the end edge
    bool showRolePill = false;   // the profile trigger shows more than the avatar
    int scrollWidth = 0;         // non-zero: the row is laid out this wide in a scrolling box
};

ShellHeaderLayout shellHeaderLayout(ShellHeaderForm form, int windowWidth);

// The circulation desk's header.
struct ScanDeskLayout {
    bool twoRows = false;  // below 600
    int height = 72;
    int selectorWidth = 220;  // 270 from 1100; the two-row form fills the row (0)
    int leadingGap = 8;
    int trailingGap = 16;
};

ScanDeskLayout scanDeskLayout(int windowWidth);

}  // namespace shelvora
