#pragma once

#include <array>
#include <string_view>

#include "core/localization/app_language.h"
#include "core/localization/plural_forms.h"

namespace shelvora {

// The texts of the data-quality review: the category, rule, guidance and status texts and those
// of its page and finding dialog, one constant table per language. "%1" and "%2" stand for the
// numbers the page fills in.
struct DataQualityTexts {
    // In the category order of the review (duplicate members first, unlinked copies last).
    std::array<std::string_view, 6> categoryTitles;
    std::array<std::string_view, 6> categoryGuidance;
    // "member_id_conflict", "member_email_match", "member_phone_match", "member_name_match",
    // "catalog_isbn_match", "catalog_title_match", "invalid_isbn", "invalid_issn", "missing_cover",
    // "member_name_variants", "publisher_name_variants", "copy_parent_missing",
    // "copy_catalog_missing", "copy_library_mismatch".
    std::array<std::string_view, 14> ruleTitles;
    std::string_view review;
    std::string_view statusRunning;
    std::string_view statusCompleted;
    std::string_view statusCancelled;
    std::string_view statusFailed;

    std::string_view title;
    std::string_view stop;
    std::string_view stopping;
    std::string_view resume;
    std::string_view run;
    std::string_view checking;
    std::string_view note;
    std::string_view checkedOf;
    std::string_view observed;
    std::string_view filterLabel;
    std::string_view allChecks;
    std::string_view refresh;
    std::string_view loadFailed;
    std::string_view retry;
    std::string_view emptyNoScan;
    std::string_view emptyCompleted;
    std::string_view emptyPage;
    std::string_view confirmedIssue;
    std::string_view possibleMatch;
    std::string_view records;
    std::string_view findings;
    std::string_view notAllowed;
    std::string_view chooseLibrary;
    PluralForms findingsCount;  // {count}
    std::string_view recordsCount;
    std::string_view previous;
    std::string_view next;
    std::string_view close;
    std::string_view evidence;
    std::string_view reviewAdvice;
    std::string_view unnamedRecord;
    std::string_view actions;
    std::string_view openRecord;
    std::string_view edit;
};

const DataQualityTexts& dataQualityTexts(AppLanguage language);

}  // namespace shelvora
