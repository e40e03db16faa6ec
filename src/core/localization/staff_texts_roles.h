#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

class AppLocalizations;

// The texts of the staff roles page, its delete question and the role form: one constant table
// per language.
struct StaffRoleTexts {
    // Page
    std::string_view title;
    std::string_view refresh;
    std::string_view addRole;
    std::string_view roleName;
    std::string_view description;
    std::string_view permissions;
    std::string_view status;
    std::string_view actions;
    std::string_view notAvailable;
    std::string_view empty;
    std::string_view builtInRole;
    std::string_view active;
    std::string_view inactive;
    std::string_view viewHistory;
    std::string_view edit;
    std::string_view deleteAction;
    std::string_view builtInLocked;
    std::string_view close;
    std::string_view auditTitle;  // "%1" stands for the role's name

    // Notices
    std::string_view loadFailed;
    std::string_view created;
    std::string_view updated;
    std::string_view deleted;
    std::string_view saveFailed;
    std::string_view deleteFailed;

    // Delete question
    std::string_view deleteTitle;
    std::string_view deleteMessage;  // "%1" stands for the role's name
    std::string_view cancel;

    // Form
    std::string_view editRole;
    std::string_view roleActive;
    std::string_view checkAll;
    std::string_view uncheckAll;
    std::string_view checkSection;
    std::string_view uncheckSection;
    std::string_view menuTicked;  // "%1": the menu rights ticked with a section's right
    std::string_view save;
    std::string_view nameRequired;
};

const StaffRoleTexts& staffRoleTextsEnglish();
const StaffRoleTexts& staffRoleTextsBengali();
const StaffRoleTexts& staffRoleTextsArabic();
const StaffRoleTexts& staffRoleTexts(AppLanguage language);
const StaffRoleTexts& staffRoleTexts(const AppLocalizations& localizations);

}  // namespace shelvora
