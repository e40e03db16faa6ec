#include "core/localization/staff_account_texts.h"

namespace shelvora {

const StaffAccountTexts& staffAccountTextsEnglish() {
    static constexpr StaffAccountTexts kTexts{
        .title = "Staff Accounts",
        .refresh = "Refresh",
        .importStaff = "Import Staff",
        .addStaff = "Add Staff",
        .searchHint = "Search staff...",
        .status = "Status",
        .allStatuses = "All statuses",
        .active = "Active",
        .restricted = "Restricted",
        .blocked = "Blocked",
        .role = "Role",
        .allRoles = "All roles",
        .staffColumn = "Staff",
        .contactColumn = "Contact",
        .librariesColumn = "Libraries",
        .actions = "Actions",
        .notAvailable = "N/A",
        .empty = "No staff accounts are available yet.",
        .copy = "Copy",
        .copied = "Information copied to clipboard",
        .viewHistory = "View history",
        .editStaff = "Edit Staff",
        .resetPassword = "Reset Password",
        .blockOrRestrict = "Block or restrict access",
        .deleteAction = "Delete",
        .signedInExplanation = "This staff member has already signed in and can only be blocked or restricted.",
        .deleteMessage = "Delete %1? This is only allowed before the staff member signs in.",
        .cancel = "Cancel",
        .close = "Close",
        .deleted = "Staff account deleted successfully.",
        .passwordUpdated = "Temporary password updated successfully.",
        .loadFailed = "Unable to load staff accounts.",
        .deleteFailed = "Unable to delete staff account.",
        .resetFailed = "Unable to reset password.",
        .saveFailed = "Unable to save staff account.",
        .auditTitle = "Audit History: %1",
        .chooseImage = "Choose Image",
        .name = "Name",
        .email = "Email",
        .staffId = "Staff ID",
        .contactNumber = "Contact Number",
        .designation = "Designation",
        .dateOfJoining = "Date of Joining",
        .temporaryPassword = "Temporary Password",
        .librariesTheyCanManage = "Libraries They Can Manage",
        .noRoles = "No roles available. Please add a staff role first.",
        .save = "Save",
        .nameRequired = "Staff name is required.",
        .emailInvalid = "Valid email is required.",
        .roleRequired = "Select a staff role.",
        .libraryRequired = "Select at least one library.",
        .phoneHasDialingCode = "Phone number already includes the country code. Keep the country code in the selector and enter only the local number.",
        .passwordRequired = "Temporary password is required.",
        .passwordLength = "Password must be 6 to 128 characters.",
        .created = "Staff account created successfully.",
        .updated = "Staff account updated successfully.",
        .adjustTitle = "Adjust Profile Image",
        .adjustText = "Crop your profile image into a clean square avatar.",
        .resetLead = "Set a new temporary password for %1. They must change it after signing in.",
    };
    return kTexts;
}

const StaffAccountTexts& staffAccountTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::Bengali: return staffAccountTextsBengali();
        case AppLanguage::Arabic: return staffAccountTextsArabic();
        default: return staffAccountTextsEnglish();
    }
}

}  // namespace shelvora
