#pragma once

#include "core/localization/plural_forms.h"

#include <string>
#include <string_view>

// The texts of the periodicals page, its bar, table and grid: one constant table per language,
// reached through periodicalsPageTexts() of the current catalogue. "{count}" is filled by the page.
namespace shelvora {

class AppLocalizations;

struct PeriodicalsPageTexts {
    std::string_view title;
    std::string_view subtitle;
    std::string_view refresh;
    std::string_view refreshed;
    std::string_view loadFailed;
    std::string_view loading;
    std::string_view empty;
    std::string_view searchBy;
    std::string_view allData;
    std::string_view fieldTitle;
    std::string_view publicationType;
    std::string_view vendor;
    std::string_view matchMode;
    std::string_view matchContains;
    std::string_view matchStarts;
    std::string_view matchExact;
    std::string_view searchHint;
    std::string_view search;
    std::string_view clearFilters;
    std::string_view smartList;
    std::string_view smartAll;
    std::string_view smartPendingDue;
    std::string_view smartExpectedToday;
    std::string_view smartPopular;
    std::string_view clearSmartList;
    std::string_view done;
    std::string_view filters;
    std::string_view category;
    std::string_view selectTypeFirst;
    std::string_view status;
    std::string_view allTypes;
    std::string_view allStatuses;
    std::string_view statusAvailable;
    std::string_view statusMissing;
    std::string_view statusArchived;
    std::string_view shelfLocation;
    std::string_view columnTitle;
    std::string_view columnRecordArrival;
    std::string_view columnCopies;
    std::string_view columnType;
    std::string_view columnFrequency;
    std::string_view columnLatestIssueDate;
    std::string_view columnUpcomingDate;
    std::string_view columnCurrentShelfLocation;
    std::string_view columnStatus;
    std::string_view columnMonthlyCost;
    std::string_view columnActions;
    std::string_view noArrival;
    std::string_view dueToday;
    PluralForms copiesCount;
    std::string_view journal;
    std::string_view magazine;
    std::string_view newspaper;
    std::string_view tableView;
    std::string_view gridView;
    // The view switch as assistive technology announces it.
    std::string_view periodicalsView;
};

const PeriodicalsPageTexts& periodicalsPageTexts(const AppLocalizations& localizations);
const PeriodicalsPageTexts& periodicalsPageTextsEnglish();
const PeriodicalsPageTexts& periodicalsPageTextsBengali();
const PeriodicalsPageTexts& periodicalsPageTextsArabic();

}  // namespace shelvora
