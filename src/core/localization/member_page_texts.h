#pragma once

#include <optional>
#include <string_view>

#include "core/localization/app_language.h"
#include "core/localization/plural_forms.h"

namespace shelvora {

class AppLocalizations;

// The texts of the members page, its export and its batch dialogs: one constant table per
// language, reached through memberPageTexts() of the current catalogue.
struct MemberPageTexts {
    // Header
    std::string_view title;
    std::string_view refresh;
    std::string_view addMember;
    std::string_view importMembers;
    std::string_view tableView;
    std::string_view gridView;
    std::string_view loadTime;  // followed by a blank and the milliseconds, then "ms"

    // Search and filters
    std::string_view searchHint;
    std::string_view search;
    std::string_view clearSearch;
    std::string_view searchField;
    std::string_view matchContains;
    std::string_view matchStartsWith;
    std::string_view matchEndsWith;
    std::string_view matchExact;
    std::string_view filters;
    std::string_view clearFilters;
    std::string_view allStatuses;
    std::string_view allMemberTypes;
    std::string_view allPlans;
    std::string_view allLibraries;
    std::string_view statusActive;
    std::string_view statusInactive;
    std::string_view statusBlocked;
    std::string_view statusExpired;

    // Fixed columns and search items
    std::string_view allData;
    std::string_view memberType;
    std::string_view membershipPlan;
    std::string_view libraries;
    std::string_view expiryDate;
    std::string_view createdAt;
    std::string_view status;
    std::string_view actions;

    // Paging and selection
    std::string_view previousPage;
    std::string_view nextPage;
    std::string_view pageOf;      // "Page %1 of %2"
    std::string_view perPage;
    std::string_view selected;    // "%1 selected"
    std::string_view excluded;    // "%1 excluded"
    std::string_view selectAllFiltered;  // "Select all %1 filtered"
    std::string_view clearSelection;
    std::string_view noMembers;

    // Banner texts
    std::string_view unableToLoad;
    std::string_view refreshed;
    std::string_view membersImported;
    std::string_view unableToSaveColumnOrder;
    std::string_view findingsFailed;

    // Batch actions
    std::string_view batchEdit;
    std::string_view exportAction;
    std::string_view exporting;
    std::string_view deleteAction;
    std::string_view cancel;
    std::string_view close;
    std::string_view done;

    // Export
    std::string_view exportTitle;
    std::string_view formatCsv;
    std::string_view formatXlsx;
    std::string_view formatXls;
    std::string_view formatOds;
    std::string_view preparingExport;
    std::string_view exported;  // "%1 members exported successfully."
    std::string_view unableToExport;

    // Batch edit and promotion
    std::string_view operation;
    std::string_view operationStatus;
    std::string_view operationPromote;
    std::string_view promotionType;
    std::string_view classBased;
    std::string_view semesterBased;
    std::string_view promotionNote;
    std::string_view courseProgram;
    std::string_view allCourses;
    std::string_view sourceSession;
    std::string_view targetSession;
    std::string_view autoMode;
    std::string_view manualMode;
    std::string_view autoSessionHelp;
    std::string_view sourceClass;
    std::string_view targetClass;
    std::string_view sourceSemester;
    std::string_view targetSemester;
    std::string_view sourceSection;
    std::string_view targetSection;
    std::string_view allSections;
    std::string_view keepSection;
    std::string_view academicSessionRequired;
    std::string_view previewPromotion;
    std::string_view applyPromotion;
    std::string_view newStatus;
    std::string_view apply;
    PluralForms membersCovered;  // {count}
    std::string_view previewMatched;  // "%1 of the selected members are in the source group."
    std::string_view batchSummary;    // "%1 succeeded, %2 failed, %3 skipped."
    std::string_view working;

    // Batch profile images
    std::string_view operationPhotos;
    std::string_view photoHeading;
    std::string_view chooseZip;
    std::string_view chooseAgain;
    std::string_view validatingZip;
    std::string_view photoCounts;
    std::string_view photoReady;
    std::string_view noMemberMatch;
    std::string_view photoNoneReady;
    std::string_view photoSomeReady;
    std::string_view zipFiles;

    // Batch delete
    std::string_view deleteTitle;
    std::string_view deleteWarning;   // "%1 members will be deleted. Type confirm to continue."
    std::string_view deleteResult;    // "%1 deleted, %2 failed, %3 skipped."

    // Member 360, smart lists and batch progress
    std::string_view member360;
    std::string_view memberActions;  // the actions button of a card or tile
    std::string_view memberFallback;
    std::string_view contact;
    std::string_view emailLabel;
    std::string_view phoneLabel;
    std::string_view libraryAccess;
    std::string_view profileQuality;
    std::string_view missingPhoto;
    std::string_view missingPhone;
    std::string_view profileComplete;
    std::string_view moreDetails;
    std::string_view noExtraDetails;
    std::string_view timeline;
    std::string_view edit;
    std::string_view smartList;
    std::string_view smartAll;
    std::string_view smartActive;
    std::string_view smartExpired;
    std::string_view smartExpiringSoon;
    std::string_view smartRecentlyAdded;
    std::string_view starting;

    // Copyable values of the rows
    std::string_view copyEmail;
    std::string_view copyPhone;
    std::string_view copyMemberId;
    std::string_view copied;
};

const MemberPageTexts& memberPageTextsEnglish();
const MemberPageTexts& memberPageTextsBengali();
const MemberPageTexts& memberPageTextsArabic();
// The table of the catalogue's language.
const MemberPageTexts& memberPageTexts(const AppLocalizations& localizations);

// The fixed label of a well-known member field key in the language, or none.
std::optional<std::string_view> memberFieldKeyLabel(std::string_view key, AppLanguage language);

}  // namespace shelvora
