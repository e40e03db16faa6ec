#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the staff accounts page, its staff form and its password reset dialog: one
// constant table per language. "%1" stands for a name.
struct StaffAccountTexts {
    std::string_view title;
    std::string_view refresh;
    std::string_view importStaff;
    std::string_view addStaff;
    std::string_view searchHint;
    std::string_view status;
    std::string_view allStatuses;
    std::string_view active;
    std::string_view restricted;
    std::string_view blocked;
    std::string_view role;
    std::string_view allRoles;
    std::string_view staffColumn;
    std::string_view contactColumn;
    std::string_view librariesColumn;
    std::string_view actions;
    std::string_view notAvailable;
    std::string_view empty;
    std::string_view copy;
    std::string_view copied;
    std::string_view viewHistory;
    std::string_view editStaff;
    std::string_view resetPassword;
    std::string_view blockOrRestrict;
    std::string_view deleteAction;
    std::string_view signedInExplanation;
    std::string_view deleteMessage;
    std::string_view cancel;
    std::string_view close;
    std::string_view deleted;
    std::string_view passwordUpdated;
    std::string_view loadFailed;
    std::string_view deleteFailed;
    std::string_view resetFailed;
    std::string_view saveFailed;
    std::string_view auditTitle;
    std::string_view chooseImage;
    std::string_view name;
    std::string_view email;
    std::string_view staffId;
    std::string_view contactNumber;
    std::string_view designation;
    std::string_view dateOfJoining;
    std::string_view temporaryPassword;
    std::string_view librariesTheyCanManage;
    std::string_view noRoles;
    std::string_view save;
    std::string_view nameRequired;
    std::string_view emailInvalid;
    std::string_view roleRequired;
    std::string_view libraryRequired;
    std::string_view phoneHasDialingCode;
    std::string_view passwordRequired;
    std::string_view passwordLength;
    std::string_view created;
    std::string_view updated;
    std::string_view adjustTitle;
    std::string_view adjustText;
    std::string_view resetLead;
};

const StaffAccountTexts& staffAccountTextsEnglish();
const StaffAccountTexts& staffAccountTextsBengali();
const StaffAccountTexts& staffAccountTextsArabic();
const StaffAccountTexts& staffAccountTexts(AppLanguage language);

}  // namespace shelvora
