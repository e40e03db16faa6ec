#pragma once

#include <string_view>

namespace shelvora {

// The texts of the dashboard shell: the header with its library selector, notification inbox and
// profile menu, the workspace page header and its scan-desk form, the session notices and the
// library profile wizard: one constant table per language, reached through
// AppLocalizations::dashboardShell(). "%1" and "%2" mark where a value goes.
struct DashboardShellTexts {
    std::string_view windowTitle;
    std::string_view yourOrganization;
    std::string_view mainLibrary;
    std::string_view mainLibraryDescription;  // %1: organization name
    std::string_view navigationPlaceholder;
    std::string_view overviewPlaceholder;

    // Header
    std::string_view openMenu;
    std::string_view back;
    std::string_view selectLibrary;
    std::string_view notifications;
    std::string_view unreadNotifications;  // %1: count
    std::string_view loadingNotifications;
    std::string_view notificationsLoadFailed;
    std::string_view retry;
    std::string_view noNewNotifications;
    std::string_view notificationActivity;
    std::string_view system;
    std::string_view profile;
    std::string_view profileWithRole;  // %1: role
    std::string_view roleLine;         // %1: role
    std::string_view admin;
    std::string_view systemAdmin;  // the built-in role names of a session
    std::string_view editProfile;
    std::string_view logout;

    // Session
    std::string_view idleSessionExpired;
    std::string_view cloudAccountConnected;

    // Scan desk
    std::string_view circulationDesk;
    std::string_view deskIssue;
    std::string_view deskReturn;
    std::string_view deskRenew;
    std::string_view deskReserve;
    std::string_view deskSettings;
    std::string_view guide;

    // Library profile wizard
    std::string_view wizardTitle;
    std::string_view wizardIntro;
    std::string_view skipSetup;
    std::string_view stepOf;  // %1: step, %2: count
    std::string_view wizardBack;
    std::string_view skipAndConfigure;
    std::string_view continueLabel;
    std::string_view finishSetup;
    std::string_view saving;
    std::string_view saveFailed;
    std::string_view questionLibraryType;
    std::string_view questionLending;
    std::string_view questionMaterials;
    std::string_view questionReadingRoom;
    std::string_view questionVisitors;
    std::string_view typePublic;
    std::string_view typeSchool;
    std::string_view typeCollege;
    std::string_view typeCorporate;
    std::string_view typePrivate;
    std::string_view typeResearch;
    std::string_view typeOther;
    std::string_view lendingYes;
    std::string_view lendingNo;
    std::string_view materialBooks;
    std::string_view materialEbooks;
    std::string_view materialJournals;
    std::string_view materialNewspapers;
    std::string_view materialAudio;
    std::string_view materialVideo;
    std::string_view materialOtherDigital;
    std::string_view yes;
    std::string_view no;
};

const DashboardShellTexts& dashboardShellTextsEnglish();
const DashboardShellTexts& dashboardShellTextsBengali();
const DashboardShellTexts& dashboardShellTextsArabic();

}  // namespace shelvora
