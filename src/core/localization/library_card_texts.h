#pragma once

#include <string>
#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the library card templates that are not template data: element type names, the
// bindable member field names, the barcode scan-safety warnings, the built-in preview sample
// values and the "Fetch Member Data" notices. One constant table per language.
struct LibraryCardTexts {
    // Element types
    std::string_view elementText;
    std::string_view elementDataField;
    std::string_view elementMemberPhoto;
    std::string_view elementOrganizationLogo;
    // What the designer shows where the organization's name and address will print.
    std::string_view sampleOrganizationName;
    std::string_view sampleOrganizationAddress;
    std::string_view elementQrCode;
    std::string_view elementBarcode;
    std::string_view elementShape;
    std::string_view elementStaticImage;

    // The fixed member fields a card element can bind to
    std::string_view fieldMemberId;
    std::string_view fieldName;
    std::string_view fieldMemberType;
    std::string_view fieldMembershipPlan;
    std::string_view fieldExpiryDate;
    std::string_view fieldEmail;
    std::string_view fieldPhone;
    std::string_view fieldProfileImage;

    // Barcode scan safety
    std::string_view barcodeTooShort;
    std::string_view barcodeTooNarrow;  // {width}

    // Built-in preview sample values: ideal, shortest and longest
    std::string_view sampleNameIdeal;
    std::string_view sampleNameMinimum;
    std::string_view sampleNameMaximum;
    std::string_view sampleMemberTypeIdeal;
    std::string_view sampleMemberTypeMinimum;
    std::string_view sampleMemberTypeMaximum;
    std::string_view sampleAddressIdeal;
    std::string_view sampleAddressMinimum;
    std::string_view sampleAddressMaximum;
    std::string_view samplePlanIdeal;
    std::string_view samplePlanMinimum;
    std::string_view samplePlanMaximum;

    // Fetch Member Data
    std::string_view previewSampleRefreshed;
    std::string_view previewSampleRefreshFailed;

    // The preview card's actions and the sample sheet
    std::string_view previewPrintSample;
    std::string_view previewMagnify;
    std::string_view samplePrintFailed;
};

const LibraryCardTexts& libraryCardTextsEnglish();
const LibraryCardTexts& libraryCardTextsBengali();
const LibraryCardTexts& libraryCardTextsArabic();
// English for English, Bengali for Bengali, Arabic for any other language.
const LibraryCardTexts& libraryCardTexts(AppLanguage language);

// The too-narrow warning with its minimum width filled in.
std::string libraryCardBarcodeTooNarrow(const LibraryCardTexts& texts, int minWidth);

}  // namespace shelvora
