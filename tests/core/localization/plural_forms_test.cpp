#include <gtest/gtest.h>

#include "core/localization/plural_forms.h"
#include "core/localization/shelf_location_texts.h"

namespace shelvora {
namespace {

TEST(PluralFormsTest, EachLanguageTakesIcusCategory) {
    using C = PluralCategory;
    struct Case {
        long long count;
        C english;
        C bengali;
        C arabic;
    };
    const Case cases[] = {
        {0, C::Other, C::One, C::Zero},   {1, C::One, C::One, C::One},       {2, C::Other, C::Other, C::Two},
        {3, C::Other, C::Other, C::Few},  {11, C::Other, C::Other, C::Many}, {100, C::Other, C::Other, C::Other},
        {101, C::Other, C::Other, C::Other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pluralCategory(AppLanguage::English, c.count), c.english) << c.count;
        EXPECT_EQ(pluralCategory(AppLanguage::Bengali, c.count), c.bengali) << c.count;
        EXPECT_EQ(pluralCategory(AppLanguage::Arabic, c.count), c.arabic) << c.count;
    }
}

TEST(PluralFormsTest, TheFormForTheCountIsFilledAndEmptyFormsFallBackToOther) {
    const PluralForms errors{"{count} error", "{count} errors"};
    EXPECT_EQ(pluralText(AppLanguage::English, errors, 1), "1 error");
    EXPECT_EQ(pluralText(AppLanguage::English, errors, 2), "2 errors");
    EXPECT_EQ(pluralText(AppLanguage::English, errors, 0), "0 errors");
    EXPECT_EQ(pluralText(AppLanguage::Arabic, errors, 2), "2 errors");
    EXPECT_EQ(pluralText(AppLanguage::English, errors, 1000, "1,000"), "1,000 errors");
}

}  // namespace
}  // namespace shelvora

namespace shelvora {
namespace {

// A shelf's count of items takes each language's form: one item is never "1 items".
TEST(PluralFormsTest, ShelfItemCountsTakeTheFormOfTheirCount) {
    const struct {
        AppLanguage language;
        long long count;
        const char* text;
    } cases[] = {
        {AppLanguage::English, 0, "0 items"},      {AppLanguage::English, 1, "1 item"},
        {AppLanguage::English, 2, "2 items"},      {AppLanguage::Bengali, 1, "1টি আইটেম"},
        {AppLanguage::Arabic, 0, "لا عناصر"},      {AppLanguage::Arabic, 1, "عنصر واحد"},
        {AppLanguage::Arabic, 2, "عنصران"},        {AppLanguage::Arabic, 3, "3 عناصر"},
        {AppLanguage::Arabic, 11, "11 عنصرًا"},   {AppLanguage::Arabic, 100, "100 عنصر"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pluralText(c.language, shelfLocationTexts(c.language).itemsCount, c.count), c.text)
            << static_cast<int>(c.language) << " " << c.count;
    }
}

}  // namespace
}  // namespace shelvora
