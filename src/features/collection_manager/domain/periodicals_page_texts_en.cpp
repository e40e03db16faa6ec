#include "features/collection_manager/domain/periodicals_page_texts.h"

#include "core/localization/app_localizations.h"

namespace shelvora {

const PeriodicalsPageTexts& periodicalsPageTextsEnglish() {
    static constexpr PeriodicalsPageTexts kTexts{
        .title = "Periodicals",
        .subtitle = "Serial titles, their schedule and issues.",
        .refresh = "Refresh",
        .refreshed = "Periodicals refreshed.",
        .loadFailed = "Could not load periodicals.",
        .loading = "Loading...",
        .empty = "No periodical titles are available yet.",
        .searchBy = "Search by",
        .allData = "All Data",
        .fieldTitle = "Title",
        .publicationType = "Publication Type",
        .vendor = "Vendor",
        .matchMode = "Match mode",
        .matchContains = "Contains",
        .matchStarts = "Starts with",
        .matchExact = "Exact",
        .searchHint = "Search periodicals...",
        .search = "Search",
        .clearFilters = "Clear filters",
        .smartList = "Smart List",
        .smartAll = "All",
        .smartPendingDue = "Pending / due",
        .smartExpectedToday = "Expected today",
        .smartPopular = "Popular",
        .clearSmartList = "Clear smart list",
        .done = "Done",
        .filters = "Filters",
        .category = "Category",
        .selectTypeFirst = "Select a material type first",
        .status = "Status",
        .allTypes = "All types",
        .allStatuses = "All statuses",
        .statusAvailable = "Available",
        .statusMissing = "Missing",
        .statusArchived = "Archived",
        .shelfLocation = "Shelf Location",
        .columnTitle = "Periodical Title",
        .columnRecordArrival = "Record Arrival",
        .columnCopies = "Copies",
        .columnType = "Publication Type",
        .columnFrequency = "Frequency",
        .columnLatestIssueDate = "Latest Issue Date",
        .columnUpcomingDate = "Upcoming Date",
        .columnCurrentShelfLocation = "Current Shelf Location",
        .columnStatus = "Status",
        .columnMonthlyCost = "Monthly Cost",
        .columnActions = "Actions",
        .noArrival = "No Arrival",
        .dueToday = "Due today",
        .copiesCount = {.one = "{count} copy", .other = "{count} copies"},
        .journal = "Journal",
        .magazine = "Magazine",
        .newspaper = "Newspaper",
        .tableView = "Table",
        .gridView = "Grid",
        .periodicalsView = "Periodicals view",
    };
    return kTexts;
}

const PeriodicalsPageTexts& periodicalsPageTexts(const AppLocalizations& localizations) {
    switch (localizations.language()) {
        case AppLanguage::English: return periodicalsPageTextsEnglish();
        case AppLanguage::Bengali: return periodicalsPageTextsBengali();
        default: break;
    }
    return periodicalsPageTextsArabic();
}

}  // namespace shelvora
