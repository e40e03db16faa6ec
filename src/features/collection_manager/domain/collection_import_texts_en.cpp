#include "core/localization/app_localizations.h"
#include "features/collection_manager/domain/collection_import_texts.h"

namespace shelvora {

const CollectionImportTexts& collectionImportTextsEnglish() {
    static constexpr CollectionImportTexts kTexts{
        .selectMaterialType = "Select a material type before validating.",
        .chooseFile = "Choose the collection import file first.",
        .unableToValidate = "Unable to validate import file: {error}",
        .validatingRows = "Validating rows...",
        .rowsChecked = {.one = "{count} row checked, {valid} ready to import.", .other = "{count} rows checked, {valid} ready to import."},
        .invalidMaterialType = "Material type {value} is not available in this import workflow. Use a listed type or open the appropriate import page.",
        .ambiguousColumns = "Several columns map to {label}: {value}. Keep or map only one column, then validate again.",
        .requiredField = "Field {label} is required for this material type. Add a value and validate again.",
        .missingTitleOrIsbn = "Title or ISBN is required.",
        .invalidIsbn = "Check the ISBN number.",
        .libraryUnmatched = "The library value does not match an available library. Select a valid library before importing.",
        .emptyAccessionEntry = "The accession list has an empty entry. Remove extra separators or enter the missing accession.",
        .malformedAccession = "Accession {value} contains an invalid control character. Correct this identifier and retry.",
        .duplicateAccessionInRow = "This row repeats accession {value}. Each physical copy needs a unique accession.",
        .invalidCopyCount = "Copy count must be a whole number from 1 to 1000. Enter a count or remove the unused count column.",
        .copyCountTooLarge = "One import row can create at most 1000 copies. Split this row into smaller groups.",
        .manualAccessionRequired = "Manual numbering is enabled but this row has no accession. Enter an accession for each copy or enable Auto numbering.",
        .manualAccessionColumnRequired = "Manual numbering is enabled but no accession column was found. Add an Accession Number column or enable Auto numbering.",
        .copyCountAccessionMismatch = "Copy count {count} conflicts with {accessionCount} supplied accessions. Correct the count or accession list before importing.",
        .payloadUnmapped = "Row could not be mapped to an import payload.",
        .coverZipMissing = "Cover image references are present, but no cover ZIP is selected.",
        .coverFileMissing = "Cover file \"{value}\" was not found in the cover ZIP.",
        .digitalIgnored = "Digital file columns are ignored for this material type.",
        .digitalZipMissing = "Digital file references are present, but no digital files ZIP is selected.",
        .digitalFileMissing = "Digital file \"{value}\" was not found in the digital ZIP.",
        .requestedCopiesTooLarge = "A single import row can create up to 1000 copies.",
        .libraryRequired = "Select at least one library.",
        .fileAccessionConflict = "Accession {value} is also used in this library in spreadsheet row(s) {rows}. Give each copy a unique accession and validate again.",
        .accessionNumberLabel = "Accession Number",
        .copyCountLabel = "Copy Count",
        .shelfLocationLabel = "Shelf Location",
    };
    return kTexts;
}

const CollectionImportTexts& collectionImportTexts(const AppLocalizations& localizations) {
    switch (localizations.language()) {
        case AppLanguage::English: return collectionImportTextsEnglish();
        case AppLanguage::Bengali: return collectionImportTextsBengali();
        case AppLanguage::Arabic: break;
    }
    return collectionImportTextsArabic();
}

}  // namespace shelvora
