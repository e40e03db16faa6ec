#include "core/localization/member_import_texts.h"

namespace shelvora {

const MemberImportTexts& memberImportTextsEnglish() {
    static constexpr MemberImportTexts kTexts{
        .memberTypeInvalid = "Member type is not recognized.",
        .planInvalid = "Membership plan is not recognized.",
        .libraryUnmatched = "Unknown library: {libraries}",
        .libraryRequired = "Select at least one library.",
        .fieldNotInMemberType = "{label} has a value, but it is not enabled for member type {type}.",
        .invalidDate = "{label} must use the organization date format {format}.",
        .required = "{label} is required.",
        .invalidEmail = "{label} must contain a valid email address.",
        .invalidNumber = "{label} must contain a valid number.",
        .phoneCountryCode = "Remove the country code from {label}; it is applied automatically.",
        .invalidOption = "{label} contains an unsupported option.",
        .duplicateField = "{label} is duplicated in this spreadsheet.",
        .imageMissing = "Profile image was not found in the selected ZIP.",
        .modeExisting = "Existing",
        .modeNotFound = "Not found",
        .passwordRequired = "A password is required for this member.",
        .imageSaveFailed = "The profile image could not be saved. The member record remains imported.",
        .rowReady = "OK",
        .rowImported = "Imported",
        .notReady = "Create a member type, membership plan, and library before importing members.",
        .chooseSpreadsheet = "Choose a member spreadsheet before validating.",
        .unreadablePhotoArchive = "Unable to read profile image ZIP.",
        .dateDialogTitle = "Confirm spreadsheet date format",
        .dateDialogText = "Some imported dates can be read in more than one way. Choose once for this spreadsheet.",
        .dateFormatLabel = "Date format",
        .organizationFormat = "Organization format: ",
        .sampleTitle = "Row {row} - {label}",
        .cancel = "Cancel",
        .applyDateFormat = "Apply date format",
    };
    return kTexts;
}

}  // namespace shelvora
