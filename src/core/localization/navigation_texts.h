#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The sidebar's own texts beyond the shared menu titles: the acquisition workspace's tab titles
// the quick catalogue uses, the header buttons, the view selector and the page that stands for
// a workspace that is not available yet. "%1" marks where a value goes.
struct NavigationTexts {
    std::string_view acquisitionVendors;
    std::string_view acquisitionRequests;
    std::string_view acquisitionOrders;
    std::string_view acquisitionReceipts;
    std::string_view acquisitionBudgets;
    std::string_view acquisitionBills;
    std::string_view acquisitionSettings;
    std::string_view acquisitionEvents;
    std::string_view navigation;
    std::string_view collapseSidebar;
    std::string_view expandSidebar;
    std::string_view closeMenu;
    std::string_view allView;
    std::string_view quickView;
    std::string_view pageNotAvailable;  // %1: page title
    std::string_view helpLinkFailed;
    std::string_view customizeQuick;
    std::string_view editorIntro;
    std::string_view cancel;
    std::string_view save;
    // The page a role without any menu opens on.
    std::string_view noMenuAccessTitle;
    std::string_view noMenuAccessBody;  // %1: the role's name
    std::string_view signOut;
};

const NavigationTexts& navigationTexts(AppLanguage language);

}  // namespace shelvora
