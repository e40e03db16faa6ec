#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/localization/app_language.h"

namespace shelvora {

class AppLocalizations;

// The texts of the catalogue entry forms (section titles, the ISBN, image and camera controls):
// one constant table per language, reached through catalogueEntryTexts() of the current catalogue.
struct CatalogueEntryTexts {
    // Section titles
    std::string_view sectionBasic;
    std::string_view sectionPublication;
    std::string_view sectionClassification;
    std::string_view sectionAdditional;
    std::string_view sectionCategory;

    // Copy rows: "Copy #" followed by a blank and the copy's number
    std::string_view copyNumber;

    // Search and ISBN
    std::string_view search;
    std::string_view detectedIsbn;  // followed directly by "10" or "13"
    std::string_view checkIsbn;

    // Image field and camera
    std::string_view gallery;
    std::string_view camera;
    std::string_view fetchCoverImage;
    std::string_view fetchingCover;
    std::string_view clearImage;
    std::string_view chooseImage;
    std::string_view imageFiles;
    std::string_view imageTooLarge;
    std::string_view noCamera;
    std::string_view unableToOpenCamera;
    std::string_view unableToCaptureImage;
    std::string_view captureItemImage;
    std::string_view close;
    std::string_view cancel;
    std::string_view capture;
    std::string_view capturing;

    // Date picker
    std::string_view pickDate;
};

const CatalogueEntryTexts& catalogueEntryTextsEnglish();
const CatalogueEntryTexts& catalogueEntryTextsBengali();
const CatalogueEntryTexts& catalogueEntryTextsArabic();
// The table of the catalogue's language.
const CatalogueEntryTexts& catalogueEntryTexts(const AppLocalizations& localizations);

// The label of a built-in catalogue or copy field key (compared exactly), or none.
std::optional<std::string_view> catalogueFieldLabel(std::string_view key, AppLanguage language);
// The name of a built-in category code (compared exactly after trimming), or none.
std::optional<std::string_view> catalogueCategoryName(std::string_view code, AppLanguage language);
// The name of a built-in material type key (compared exactly), or none.
std::optional<std::string_view> builtInMaterialTypeName(std::string_view key, AppLanguage language);
// The keys of the built-in material types, in their table's order.
std::vector<std::string_view> builtInMaterialTypeKeys();
// The shown name of a built-in choice of a copy field ("Available", "Good", "No Restriction"...,
// compared exactly after trimming), or none. The choice is stored in English whatever is shown.
std::optional<std::string_view> catalogueChoiceName(std::string_view value, AppLanguage language);

}  // namespace shelvora
