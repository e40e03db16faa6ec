#include "core/localization/migration_remap_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

struct RemapTextCase {
    std::string key;
    std::string english;
    std::string bengali;
    std::string arabic;
};

void expectInEveryLanguage(std::string_view (*lookup)(AppLanguage, std::string_view), const RemapTextCase& c) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(lookup(AppLanguage::English, c.key), c.english);
    EXPECT_EQ(lookup(AppLanguage::Bengali, c.key), c.bengali);
    EXPECT_EQ(lookup(AppLanguage::Arabic, c.key), c.arabic);
}

TEST(MigrationRemapTexts, FieldTextsReadTheLastSegmentOfTheKey) {
    const RemapTextCase cases[] = {
        {"local_metadata_json.dataFields.publication.placeOfPublication", "Place of publication", "প্রকাশের স্থান",
         "مكان النشر"},
        {"local_metadata_json.dataFields.basic.title", "Title", "শিরোনাম", "العنوان"},
        {"isbn13", "ISBN-13", "ISBN-13", "ISBN-13"},
        {"shelf_location", "Shelf location", "তাকের অবস্থান", "موقع الرف"},
        {"__record__", "Record review", "রেকর্ড পর্যালোচনা", "مراجعة السجل"},
        {"membership_expiry_date", "Membership expiry date", "সদস্যপদের মেয়াদ শেষের তারিখ", "تاريخ انتهاء العضوية"},
        {"unknown_column", "Field review", "ক্ষেত্র পর্যালোচনা", "مراجعة الحقل"},
        {"dataFields.", "Field review", "ক্ষেত্র পর্যালোচনা", "مراجعة الحقل"},
    };
    for (const auto& c : cases) expectInEveryLanguage(remapFieldText, c);
}

TEST(MigrationRemapTexts, StatusTextsFallBackToBlocked) {
    const RemapTextCase cases[] = {
        {"", "All", "সব", "الكل"},
        {"equal", "Already matches", "আগেই মিলে গেছে", "متطابق مسبقاً"},
        {"baseline_unknown", "Earlier value unknown", "আগের মান অজানা", "القيمة السابقة غير معروفة"},
        {"post_migration_edit", "Changed after migration", "মাইগ্রেশনের পরে বদলেছে", "تغير بعد الترحيل"},
        {"blocked", "Blocked", "বন্ধ", "محظور"},
        {"something_new", "Blocked", "বন্ধ", "محظور"},
    };
    for (const auto& c : cases) expectInEveryLanguage(remapStatusText, c);
}

TEST(MigrationRemapTexts, PhaseTextsFallBackToCheckingTheHistory) {
    const RemapTextCase cases[] = {
        {"staging", "Preparing source analysis…", "উৎস বিশ্লেষণ প্রস্তুত হচ্ছে…", "جارٍ إعداد تحليل المصدر…"},
        {"preparing", "Preparing preview…", "পূর্বরূপ তৈরি হচ্ছে…", "جارٍ إعداد المعاينة…"},
        {"refreshing", "Checking migration history…", "মাইগ্রেশনের ইতিহাস যাচাই হচ্ছে…", "جارٍ التحقق من سجل الترحيل…"},
        {"selecting", "Checking migration history…", "মাইগ্রেশনের ইতিহাস যাচাই হচ্ছে…", "جارٍ التحقق من سجل الترحيل…"},
    };
    for (const auto& c : cases) expectInEveryLanguage(remapPhaseText, c);
}

TEST(MigrationRemapTexts, ErrorTextsAndTheirNotificationType) {
    EXPECT_EQ(remapErrorText(AppLanguage::English, "cancelled"), "Analysis stopped. No corrections were applied.");
    EXPECT_TRUE(remapErrorIsInformation("cancelled"));
    EXPECT_FALSE(remapErrorIsInformation("stale_preview"));
    EXPECT_FALSE(remapErrorIsInformation("request_failed"));
    EXPECT_EQ(remapErrorText(AppLanguage::Arabic, "stale_preview"),
              "تغيرت السجلات بعد المعاينة. حدّث النتائج ووافق على معاينة جديدة قبل تطبيق التغييرات.");
    EXPECT_EQ(remapErrorText(AppLanguage::English, "forbidden"), remapErrorText(AppLanguage::English, "request_failed"));
    EXPECT_EQ(std::string(remapErrorText(AppLanguage::English, "request_failed")).rfind("The operation could not finish.", 0),
              0u);
}

TEST(MigrationRemapTexts, ComposedTextsCarryTheirPlacesInEveryLanguage) {
    // Every language fills the same places: a missing one would show a raw "%2" or drop a number.
    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Bengali, AppLanguage::Arabic}) {
        const auto& t = migrationRemapTexts(language);
        for (const std::string_view composed : {t.progress, t.applied, t.selectField}) {
            EXPECT_NE(composed.find("%1"), std::string_view::npos) << composed;
            EXPECT_NE(composed.find("%2"), std::string_view::npos) << composed;
        }
        for (const std::string_view composed :
             {t.selectionHelp, t.selectAllMatching, t.reviewSelected, t.previewHelp, t.confirmCode}) {
            EXPECT_NE(composed.find("%1"), std::string_view::npos) << composed;
        }
    }
    // The mended texts say that every approved correction is applied, as the English does.
    EXPECT_NE(std::string_view(migrationRemapTexts(AppLanguage::Bengali).previewHelp).find("সব %1টি"),
              std::string_view::npos);
    EXPECT_EQ(std::string_view(migrationRemapTexts(AppLanguage::Bengali).previewHelp).find("শুধু দেখানো"),
              std::string_view::npos);
    EXPECT_EQ(std::string_view(migrationRemapTexts(AppLanguage::Arabic).previewHelp).find("المعروضة فقط"),
              std::string_view::npos);
    EXPECT_EQ(std::string_view(migrationRemapTexts(AppLanguage::Arabic).selectionHelp).find("حتى"),
              std::string_view::npos);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
