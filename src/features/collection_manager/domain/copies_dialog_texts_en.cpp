#include "features/collection_manager/domain/copies_dialog_texts.h"

#include "core/localization/app_localizations.h"

namespace shelvora {

const CopiesDialogTexts& copiesDialogTextsEnglish() {
    static constexpr CopiesDialogTexts kTexts{
        .copyInformation = "Copy Information",
        .untitledItem = "Untitled item",
        .authorUnavailable = "Author not available",
        .search = "Search",
        .status = "Status",
        .allStatuses = "All statuses",
        .notSet = "Not set",
        .library = "Library",
        .copyNumber = "Copy #",
        .copyValue = "Copy",
        .copiedToClipboard = "Information copied to clipboard",
        .addCopies = "Add copies",
        .editCopy = "Edit Copy",
        .save = "Save",
        .cancel = "Cancel",
        .close = "Close",
        .loading = "Loading...",
        .saved = "Copy information saved.",
        .enterBeforeSaving = "Enter %1 before saving.",
        .duplicateIdentifier = "%1 %2 is already used in another copy row.",
        .accessionLabel = "Accession Number",
        .barcodeLabel = "Barcode / QR Code",
        .rfidLabel = "RFID UID",
        .checkHighlighted = "Check the highlighted copy fields and save again.",
        .accessionInUse = "This accession number is already in use in this library. Enter a different accession number.",
        .cannotDelete =
            "One or more selected copies cannot be deleted because they are unavailable or have circulation history.",
        .deleteSelected = "Delete selected (%1)",
        .copiesDeleted = "%1 copies deleted.",
        .deleteQuestion = "Delete %1 selected copies now?",
        .onlyUnused = "Only unused copies with no circulation, reservation, or transaction history can be deleted.",
        .deletionReason = "Reason for deletion",
        .typeCode = "Type the shown code: %1",
        .deleteCopies = "Delete copies",
        .deleting = "Deleting...",
        .pendingEditsSaved = "Your other unsaved changes to the copies are saved with the deletion.",
        .accessionSettings = "Accession settings",
        .scopeCurrent = "Current issue",
        .scopePast = "Past issues",
        .scopeArchived = "Archived issues",
        .scopeAll = "All",
        .view = "View",
        .issueList = "Issue list",
        .copyRows = "Copy rows",
        .sort = "Sort",
        .newestIssue = "Newest issue",
        .oldestIssue = "Oldest issue",
        .volumeIssue = "Volume / issue",
        .issue = "Issue",
        .issueDate = "Issue Date",
        .publicationDate = "Publication Date",
        .volume = "Volume",
        .issueNumber = "Issue Number",
        .copies = "Copies",
        .shelfLocation = "Shelf Location",
        .vendor = "Vendor",
        .price = "Price",
        .recordArrival = "Record Arrival",
        .archive = "Archive",
        .restore = "Restore",
        .addCopy = "Add Copy",
        .editCopies = "Edit Copies",
        .noPastIssues = "No Past Issues Available",
        .noArchivedIssues = "No Archived Issues Available",
        .noCurrentIssue = "No Current Issue Available",
        .noRecordsInSection = "There are currently no records logged under this section.",
        .archiveIssues = "Archive Issues",
        .restoreIssues = "Restore Issues",
        .remarks = "Remarks",
        .issuesArchived = "Selected issues archived.",
        .issuesRestored = "Selected issues restored.",
        .volumeShort = "Vol ",
        .numberShort = "No ",
        .onLoanToDue = "On loan to %1 · due %2",
        .onLoanTo = "On loan to %1",
        .language = AppLanguage::English,
    };
    return kTexts;
}

const CopiesDialogTexts& copiesDialogTexts(const AppLocalizations& localizations) {
    switch (localizations.language()) {
        case AppLanguage::English: return copiesDialogTextsEnglish();
        case AppLanguage::Bengali: return copiesDialogTextsBengali();
        case AppLanguage::Arabic: break;
    }
    return copiesDialogTextsArabic();
}

std::string fillCopiesText(std::string_view text, std::string_view first, std::string_view second) {
    std::string result;
    result.reserve(text.size() + first.size() + second.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            result += text[i + 1] == '1' ? first : second;
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

}  // namespace shelvora
