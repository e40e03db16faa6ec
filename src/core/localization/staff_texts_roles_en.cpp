#include "core/localization/app_localizations.h"
#include "core/localization/staff_texts_roles.h"

namespace shelvora {

const StaffRoleTexts& staffRoleTextsEnglish() {
    static constexpr StaffRoleTexts kTexts{
        .title = "Staff Roles",
        .refresh = "Refresh",
        .addRole = "Add Role",
        .roleName = "Role Name",
        .description = "Description",
        .permissions = "Permissions",
        .status = "Status",
        .actions = "Actions",
        .notAvailable = "N/A",
        .empty = "No staff roles are available yet.",
        .builtInRole = "Built-in role",
        .active = "Active",
        .inactive = "Inactive",
        .viewHistory = "View history",
        .edit = "Edit",
        .deleteAction = "Delete",
        .builtInLocked = "Built-in roles cannot be changed.",
        .close = "Close",
        .auditTitle = "Audit History: %1",
        .loadFailed = "Unable to load staff roles.",
        .created = "Staff role created successfully.",
        .updated = "Staff role updated successfully.",
        .deleted = "Staff role deleted successfully.",
        .saveFailed = "Unable to save staff role.",
        .deleteFailed = "Unable to delete staff role.",
        .deleteTitle = "Delete Role",
        .deleteMessage = "Delete %1? Staff assigned to this role may need a new role later.",
        .cancel = "Cancel",
        .editRole = "Edit Role",
        .roleActive = "Role is active",
        .checkAll = "Check all",
        .uncheckAll = "Uncheck all",
        .checkSection = "Check section",
        .uncheckSection = "Uncheck section",
        .menuTicked = "Also ticked so the role can open this section: %1.",
        .save = "Save",
        .nameRequired = "Role name is required.",
    };
    return kTexts;
}

const StaffRoleTexts& staffRoleTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return staffRoleTextsEnglish();
        case AppLanguage::Bengali: return staffRoleTextsBengali();
        case AppLanguage::Arabic: break;
    }
    return staffRoleTextsArabic();
}

const StaffRoleTexts& staffRoleTexts(const AppLocalizations& localizations) {
    return staffRoleTexts(localizations.language());
}

}  // namespace shelvora
