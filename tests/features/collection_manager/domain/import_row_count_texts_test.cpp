#include <gtest/gtest.h>

#include "core/localization/member_import_texts_screen.h"
#include "core/localization/plural_forms.h"
#include "features/collection_manager/domain/collection_import_screen_texts.h"

namespace shelvora {
namespace {

const CollectionImportScreenTexts& collectionRowTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return collectionImportScreenTextsEnglish();
        case AppLanguage::Bengali: return collectionImportScreenTextsBengali();
        default: return collectionImportScreenTextsArabic();
    }
}

// The status button of an import row with errors reads the form of its count in each language, in
// the collection import and the member import alike: never "1 errors" nor one Arabic form for all.
TEST(ImportRowCountTextsTest, TheErrorButtonOfBothImportsTakesTheFormOfItsCount) {
    const struct {
        AppLanguage language;
        long long count;
        const char* text;
    } cases[] = {
        {AppLanguage::English, 0, "0 errors"},       {AppLanguage::English, 1, "1 error"},
        {AppLanguage::English, 2, "2 errors"},       {AppLanguage::English, 3, "3 errors"},
        {AppLanguage::English, 11, "11 errors"},     {AppLanguage::English, 100, "100 errors"},
        {AppLanguage::English, 101, "101 errors"},   {AppLanguage::Bengali, 0, "0টি ত্রুটি"},
        {AppLanguage::Bengali, 1, "1টি ত্রুটি"},     {AppLanguage::Bengali, 2, "2টি ত্রুটি"},
        {AppLanguage::Bengali, 101, "101টি ত্রুটি"}, {AppLanguage::Arabic, 0, "لا أخطاء"},
        {AppLanguage::Arabic, 1, "خطأ واحد"},        {AppLanguage::Arabic, 2, "خطآن"},
        {AppLanguage::Arabic, 3, "3 أخطاء"},         {AppLanguage::Arabic, 11, "11 خطأً"},
        {AppLanguage::Arabic, 100, "100 خطأ"},       {AppLanguage::Arabic, 101, "101 خطأ"},
    };
    for (const auto& c : cases) {
        const auto language = static_cast<int>(c.language);
        EXPECT_EQ(pluralText(c.language, memberImportScreenTexts(c.language).errorsPill, c.count), c.text)
            << "member import, language " << language << ", count " << c.count;
        EXPECT_EQ(pluralText(c.language, collectionRowTexts(c.language).statusErrors, c.count), c.text)
            << "collection import, language " << language << ", count " << c.count;
    }
}

TEST(ImportRowCountTextsTest, TheWarningButtonTakesEveryArabicForm) {
    const struct {
        long long count;
        const char* text;
    } cases[] = {
        {0, "لا تحذيرات"}, {1, "تحذير واحد"}, {2, "تحذيران"},       {3, "3 تحذيرات"},
        {11, "11 تحذيرًا"}, {100, "100 تحذير"}, {101, "101 تحذير"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pluralText(AppLanguage::Arabic, memberImportScreenTexts(AppLanguage::Arabic).warningsPill, c.count),
                  c.text)
            << c.count;
        EXPECT_EQ(pluralText(AppLanguage::Arabic, collectionRowTexts(AppLanguage::Arabic).statusWarnings,
                             c.count),
                  c.text)
            << c.count;
    }
    EXPECT_EQ(pluralText(AppLanguage::English, memberImportScreenTexts(AppLanguage::English).warningsPill, 1),
              "1 warning");
    EXPECT_EQ(pluralText(AppLanguage::English, collectionRowTexts(AppLanguage::English).statusWarnings, 2),
              "2 warnings");
}

}  // namespace
}  // namespace shelvora
