#include "features/collection_manager/domain/periodical_register_texts.h"

#include "core/localization/app_localizations.h"

namespace shelvora {

const PeriodicalRegisterTexts& periodicalRegisterTextsEnglish() {
    static constexpr PeriodicalRegisterTexts kTexts{
        .title = "Periodical Register",
        .refresh = "Refresh",
        .exportAction = "Export",
        .preparingExport = "Preparing export...",
        .refreshed = "Periodicals refreshed.",
        .loadFailed = "Unable to load periodical titles. Try again.",
        .empty = "No periodical titles are available yet.",
        .searchBy = "Search by",
        .fieldAll = "All Data",
        .fieldTitle = "Periodicals",
        .fieldIssue = "Issue",
        .fieldAccession = "Accessions",
        .fieldLibrary = "Library",
        .matchMode = "Match mode",
        .matchContains = "Contains",
        .matchStarts = "Starts with",
        .matchExact = "Exact",
        .searchHint = "Search periodicals...",
        .search = "Search",
        .filters = "Filters",
        .library = "Library",
        .clear = "Clear",
        .done = "Done",
        .selectedCount = "{count} selected",
        .exportCsv = "Export CSV",
        .exportExcel = "Export Excel",
        .exportPdf = "Export PDF",
        .selectAll = "Select all",
        .columnTitle = "Periodicals",
        .columnIssue = "Issue",
        .columnIssueDate = "Issue Date",
        .columnPublicationDate = "Publication Date",
        .columnReceivedDate = "Received Date",
        .columnCopies = "Copies",
        .columnAccessions = "Accessions",
        .columnLibrary = "Library",
        .columnStatus = "Status",
        .columnActions = "Actions",
        .statusReceived = "Received",
        .statusPending = "Pending",
        .statusDelayed = "Delayed",
        .statusMissing = "Missing",
        .statusArchived = "Archived",
        .volumeNumber = "Volume Number",
        .issue = "Issue",
        .notAvailable = "N/A",
        .viewDetails = "View details",
        .viewIssueHistory = "View Issue History",
        .viewHistory = "View history",
        .copyAccession = "Copy Accession",
        .copyInformation = "Copy Information",
        .editCopyDetails = "Edit copy details",
        .reportLost = "Report lost in library",
        .reportDamaged = "Report damaged in library",
        .deleteEntry = "Delete Entry",
        .factTitle = "Periodicals",
        .acquisitionSource = "Acquisition Source",
        .vendor = "Vendor",
        .pricePerCopy = "Price Per Copy",
        .timelineFailed = "Unable to load Accession 360.",
        .noActivity = "No accession activity is available yet.",
        .accessionNumber = "Accession Number",
        .noAccessionToCopy = "This copy has no accession number to copy.",
        .accessionCopied = "Accession number copied.",
        .actionFailed = "Error: {action}",
        .auditHistory = "Audit History",
        .close = "Close",
        .exportTitle = "Title",
        .exportIssue = "Volume / issue",
        .exportReady = "Periodical Register export is ready.",
        .exportFailed = "Unable to export the Periodical Register.",
        .issueNumber = "Issue Number",
        .issueDate = "Issue Date",
        .publicationDate = "Publication Date",
        .cancel = "Cancel",
        .update = "Update",
        .skipped = "{count} skipped because they are unavailable or outside your access.",
        .copiesDeleted = "{count} copies deleted.",
        .nothingDeleted = "One or more selected copies cannot be deleted because they are unavailable or have circulation history.",
        .typeToConfirm = "Type exactly to confirm",
        .deleteAction = "Delete",
        .deleting = "Deleting...",
        .copiesUnavailable = "Periodical issue copies are unavailable.",
        .conditionLost = "Lost",
        .conditionDamaged = "Damaged",
        .reportCondition = "Report condition",
        .reportConfirm = "Report this item as {label} with library responsibility? This is only for an item that is not currently on loan.",
        .reportSaved = "Item reported as {label} and recorded for audit.",
        .reportFailed = "Unable to report this item. If it is on loan, report it from Circulation Desk.",
    };
    return kTexts;
}

const PeriodicalRegisterTexts& periodicalRegisterTexts(const AppLocalizations& localizations) {
    switch (localizations.language()) {
        case AppLanguage::English: return periodicalRegisterTextsEnglish();
        case AppLanguage::Bengali: return periodicalRegisterTextsBengali();
        case AppLanguage::Arabic: break;
    }
    return periodicalRegisterTextsArabic();
}

}  // namespace shelvora
