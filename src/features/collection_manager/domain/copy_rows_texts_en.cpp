#include "features/collection_manager/domain/copy_rows_texts.h"

#include "core/localization/app_localizations.h"

namespace shelvora {

const CopyRowsTexts& copyRowsTextsEnglish() {
    static constexpr CopyRowsTexts kTexts{
        .copyInformation = "Copy Information",
        .digitalAccess = "Digital Access",
        .sharedDetails = "Shared details",
        .sharedHint = "Changes apply immediately. Individual changes are kept.",
        .applyToAll = "Apply to all copies",
        .yes = "Yes",
        .cancel = "Cancel",
        .save = "Save",
        .saving = "Saving...",
        .close = "Close",
        .copyCount = "Copy Count",
        .copyNumberColumn = "Copy #",
        .library = "Library",
        .shelfLocationImage = "Shelf Location Image",
        .actions = "Actions",
        .duplicateRow = "Duplicate row",
        .clearRow = "Clear row",
        .deleteRow = "Delete row",
        .noImage = "No image",
        .viewImage = "View Image",
        .imageUnavailable = "The image cannot be shown.",
        .autoBadge = "Auto",
        .autoGenerate = "Auto generate",
        .manual = "Manual",
        .accessionSettings = "Accession settings",
        .barcodeSettings = "Barcode / QR settings",
        .locationsUnavailable = "The cloud service is temporarily unreachable or under maintenance.",
        .startingNumber = "Starting number",
        .totalDigits = "Total digits",
        .prefix = "Prefix",
        .postfix = "Postfix",
        .useCategoryCode = "Use category code",
        .categoryCodeCharacters = "Category code characters",
        .separator = "Separator",
        .preview = "Preview",
        .saveFailed = "Could not save. Your entries are preserved.",
        .generateBarcode = "Generate barcode",
        .useAccessionAsBarcode = "Use accession as Barcode / QR",
        .sameAsAccession = "Same as accession number",
        .previewFailed = "Unable to confirm the next accession number. Check your connection and retry before saving.",
        .retryPreview = "Retry accession preview",
        .loading = "Loading...",
        .chooseFileFailed = "This file type is not allowed.",
    };
    return kTexts;
}

const CopyRowsTexts& copyRowsTexts(const AppLocalizations& localizations) {
    switch (localizations.language()) {
        case AppLanguage::English: return copyRowsTextsEnglish();
        case AppLanguage::Bengali: return copyRowsTextsBengali();
        case AppLanguage::Arabic: break;
    }
    return copyRowsTextsArabic();
}

}  // namespace shelvora
