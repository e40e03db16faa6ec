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
