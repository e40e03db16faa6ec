#include "features/collection_manager/domain/periodical_receiving_texts.h"

#include "core/localization/app_localizations.h"

namespace shelvora {

const PeriodicalReceivingTexts& periodicalReceivingTextsEnglish() {
    static constexpr PeriodicalReceivingTexts kTexts{
        .recordArrival = "Record Arrival",
        .receiveIssue = "Receive Issue",
        .noArrival = "No Arrival",
        .view360 = "View 360",
        .copyInformation = "Copy Information",
        .viewIssueHistory = "View Issue History",
        .editCatalog = "Edit Catalog",
        .actions = "Actions",
        .library = "Library",
        .latestIssueDate = "Latest Issue Date",
        .shelfLocation = "Shelf Location",
        .publicationDate = "Publication Date",
        .copyCount = "Copy Count",
        .increaseCopyCount = "Increase copy count",
        .volumeNumber = "Volume Number",
        .issueNumber = "Issue Number",
        .lendingRestriction = "Lending Restriction",
        .noRestriction = "No restriction",
        .referenceOnly = "Reference only",
        .restricted = "Restricted",
        .specialApproval = "Special approval",
        .acquisitionSource = "Acquisition Source",
        .vendor = "Vendor",
        .pricePerCopy = "Price Per Copy",
        .remarks = "Remarks",
        .accessionNumber = "Accession Number",
        .barcodeQr = "Barcode / QR Code",
        .rfidUid = "RFID UID",
        .cancel = "Cancel",
        .close = "Close",
        .noTitles = "No periodical titles are available yet.",
        .suggestionsFailed = "The cloud service is temporarily unreachable or under maintenance.",
        .openReceivingFailed = "Unable to open receiving: ",
        .noArrivalFailed = "Unable to record no arrival: ",
        .noArrivalRecorded = "No arrival recorded for today.",
        .itemAdded = "Item added successfully.",
        .tooManyCopies = "This title has too many issue copies to open in one dialog. Use export or narrow the periodicals list first.",
        .archiveIssues = "Archive Issues",
        .currentShelfLocation = "Current Shelf Location",
        .archive = "Archive",
        .archivedCopies = "Archived {count} issue copies.",
        .archiveFailed = "Unable to archive issues: ",
        .selectedCount = "{count} selected",
        .selectAll = "Select all {count} items",
        .selecting = "Selecting...",
        .createLabelList = "Create label list",
        .transferCopies = "Transfer copies",
        .batchUpdate = "Batch update",
        .archivedIssues = "Archived issues",
        .exportAction = "Export",
        .deleteSelected = "Delete selected",
        .selectPage = "Select this page",
        .clear = "Clear",
        .status = "Status",
        .doNotChange = "Do not change",
        .available = "Available",
        .lost = "Lost",
        .damaged = "Damaged",
        .archived = "Archived",
        .update = "Update",
        .targetLibrary = "Target library",
        .transfer = "Transfer",
        .deleteTitle = "Delete selected periodicals",
        .deleteAction = "Delete",
        .deleting = "Deleting...",
        .deletedOne = "Periodical deleted successfully.",
        .deletedMany = "Selected periodicals deleted successfully.",
        .deletedSummary = "{deleted} periodicals deleted. {skipped} skipped.",
        .unavailableNote = "{count} skipped because they are unavailable or outside your access.",
        .someNotDeleted = "Some selected periodicals could not be deleted: ",
        .actionFailed = "Unable to complete this collection action.",
        .deleteFailed = "Unable to delete selected periodicals: {error}",
        .reloadAfterSaveFailed = "Changes were saved, but the list could not be refreshed. Use Refresh to confirm the latest rows.",
        .labelListPrepared = {.one = "Label list prepared for {count} copy.", .other = "Label list prepared for {count} copies."},
        .labelListFailed = "Unable to prepare label list.",
        .noCopiesForLabels = "No copies are available for the selected rows.",
        .addTitle = "Add Title",
        .importTitles = "Import",
        .marcImport = "MARC21 import",
        .exportPeriodicals = "Export periodicals",
        .exportedOne = "Exported {title}.",
        .exportedMany = "Exported {count} periodical titles.",
        .exportFailed = "Unable to write the export file: ",
        .columnPeriodicals = "Periodicals",
        .columnPublicationType = "Publication Type",
        .columnCopies = "Copies",
        .columnLibrary = "Library",
        .columnShelf = "Current Shelf Location",
        .columnStatus = "Status",
        .noImportPermission = "You do not have permission to import catalog records.",
    };
    return kTexts;
}

const PeriodicalReceivingTexts& periodicalReceivingTexts(const AppLocalizations& localizations) {
    switch (localizations.language()) {
        case AppLanguage::English: return periodicalReceivingTextsEnglish();
        case AppLanguage::Bengali: return periodicalReceivingTextsBengali();
        default: break;
    }
    return periodicalReceivingTextsArabic();
}

}  // namespace shelvora
