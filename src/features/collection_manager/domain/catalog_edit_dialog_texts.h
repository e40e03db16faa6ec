#pragma once

#include <string_view>

// The texts of the catalogue edit dialog, one constant table per language, reached through
// catalogEditDialogTexts() of the current catalogue.
namespace shelvora {

class AppLocalizations;

struct CatalogEditDialogTexts {
    std::string_view view360;
    std::string_view editCatalog;
    std::string_view close;
    std::string_view cancel;
    std::string_view save;
    std::string_view saving;  // "Save..."
    std::string_view untitled;
    std::string_view enterBeforeSaving;  // "%1": the field's label
    std::string_view saveFailed;         // a failure whose own text is technical
    std::string_view checkIsbn;
    std::string_view replaceCoverTitle;
    std::string_view replaceCoverText;
    std::string_view replaceCover;
    std::string_view fetchingCover;
    std::string_view coverNotFound;
    std::string_view coverApplied;
    std::string_view coverFailed;
};

const CatalogEditDialogTexts& catalogEditDialogTextsEnglish();
const CatalogEditDialogTexts& catalogEditDialogTexts(const AppLocalizations& localizations);

}  // namespace shelvora
