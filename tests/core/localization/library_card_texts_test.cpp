#include <gtest/gtest.h>

#include "core/localization/library_card_texts.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(LibraryCardTexts, EveryLanguageHasEveryText) {
    constexpr std::string_view LibraryCardTexts::*kTexts[] = {
        &LibraryCardTexts::elementText,          &LibraryCardTexts::elementDataField,
        &LibraryCardTexts::elementMemberPhoto,   &LibraryCardTexts::elementOrganizationLogo,
        &LibraryCardTexts::elementQrCode,        &LibraryCardTexts::elementBarcode,
        &LibraryCardTexts::elementShape,         &LibraryCardTexts::elementStaticImage,
        &LibraryCardTexts::fieldMemberId,        &LibraryCardTexts::fieldName,
        &LibraryCardTexts::fieldMemberType,      &LibraryCardTexts::fieldMembershipPlan,
        &LibraryCardTexts::fieldExpiryDate,      &LibraryCardTexts::fieldEmail,
        &LibraryCardTexts::fieldPhone,           &LibraryCardTexts::fieldProfileImage,
        &LibraryCardTexts::barcodeTooShort,      &LibraryCardTexts::barcodeTooNarrow,
        &LibraryCardTexts::sampleNameIdeal,      &LibraryCardTexts::sampleNameMinimum,
        &LibraryCardTexts::sampleNameMaximum,    &LibraryCardTexts::sampleMemberTypeIdeal,
        &LibraryCardTexts::sampleMemberTypeMinimum, &LibraryCardTexts::sampleMemberTypeMaximum,
        &LibraryCardTexts::sampleAddressIdeal,   &LibraryCardTexts::sampleAddressMinimum,
        &LibraryCardTexts::sampleAddressMaximum, &LibraryCardTexts::samplePlanIdeal,
        &LibraryCardTexts::samplePlanMinimum,    &LibraryCardTexts::samplePlanMaximum,
        &LibraryCardTexts::previewSampleRefreshed, &LibraryCardTexts::previewSampleRefreshFailed,
    };
    const LibraryCardTexts& english = libraryCardTextsEnglish();
    for (const LibraryCardTexts* texts : {&libraryCardTextsBengali(), &libraryCardTextsArabic()}) {
        for (const auto text : kTexts) {
            EXPECT_FALSE((texts->*text).empty());
            EXPECT_NE(texts->*text, english.*text);
        }
        EXPECT_NE(texts->barcodeTooNarrow.find("{width}"), std::string_view::npos);
    }
    EXPECT_EQ(&libraryCardTexts(AppLanguage::Arabic), &libraryCardTextsArabic());
    EXPECT_EQ(&libraryCardTexts(AppLanguage::Bengali), &libraryCardTextsBengali());
    EXPECT_EQ(libraryCardBarcodeTooNarrow(english, 42).find("at least 42 px"), 64u);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
