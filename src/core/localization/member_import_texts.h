#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the member import's checks and its date format question: one constant table per
// language. Placeholders in braces ({label}, {type}, {format}, {libraries}, {row}) appear in the
// same order in every language.
struct MemberImportTexts {
    // Row issues
    std::string_view memberTypeInvalid;
    std::string_view planInvalid;
    std::string_view libraryUnmatched;  // {libraries}
    std::string_view libraryRequired;
    std::string_view fieldNotInMemberType;  // {label} {type}
    std::string_view invalidDate;           // {label} {format}
    std::string_view required;              // {label}
    std::string_view invalidEmail;          // {label}
    std::string_view invalidNumber;         // {label}
    std::string_view phoneCountryCode;      // {label}
    std::string_view invalidOption;         // {label}
    std::string_view duplicateField;        // {label}
    std::string_view imageMissing;
    std::string_view modeExisting;
    std::string_view modeNotFound;
    std::string_view passwordRequired;
    std::string_view imageSaveFailed;
    // Row statuses of a clean row, before and after the import saved it
    std::string_view rowReady;
    std::string_view rowImported;

    // Notices of a validation pass and of the photo archive
    std::string_view notReady;
    std::string_view chooseSpreadsheet;
    std::string_view unreadablePhotoArchive;

    // The date format question
    std::string_view dateDialogTitle;
    std::string_view dateDialogText;
    std::string_view dateFormatLabel;
    std::string_view organizationFormat;  // followed by the pattern
    std::string_view sampleTitle;         // {row} {label}
    std::string_view cancel;
    std::string_view applyDateFormat;
};

const MemberImportTexts& memberImportTextsEnglish();
const MemberImportTexts& memberImportTextsBengali();
const MemberImportTexts& memberImportTextsArabic();
const MemberImportTexts& memberImportTexts(AppLanguage language);

// The text with each "{name}" replaced by its value.
std::string fillMemberImportText(std::string_view text,
                                 std::initializer_list<std::pair<std::string_view, std::string_view>> values);

}  // namespace shelvora
