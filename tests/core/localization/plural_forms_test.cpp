#include <gtest/gtest.h>

#include "core/localization/plural_forms.h"
#include "core/localization/app_localizations.h"
#include "core/localization/circulation_records_texts.h"
#include "core/localization/data_quality_texts.h"
#include "core/localization/member_page_texts.h"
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

namespace shelvora {
namespace {

// The batch edit's member count, the review's findings count and the queued reminder's members and
// channels read the form of their count: never "1 members" or one Arabic form for every count.
TEST(PluralFormsTest, MemberFindingAndReminderCountsTakeTheFormOfTheirCount) {
    const struct {
        const char* locale;
        long long count;
        const char* members;
        const char* findings;
        const char* queued;
    } cases[] = {
        {"en", 1, "1 member", "1 finding", "Notification queued for 1 member through 1 enabled channel."},
        {"en", 2, "2 members", "2 findings", "Notification queued for 2 members through 2 enabled channels."},
        {"en", 0, "0 members", "0 findings", "Notification queued for 0 members through 0 enabled channels."},
        {"bn", 1, "1 জন সদস্য", "1টি ফলাফল", "1 জন সদস্যের জন্য 1টি সক্রিয় চ্যানেলে বিজ্ঞপ্তি সারিতে রাখা হয়েছে।"},
        {"ar", 1, "عضو واحد", "نتيجة واحدة", "أُدرج الإشعار لـ عضو واحد عبر قناة مفعّلة واحدة."},
        {"ar", 2, "عضوان", "نتيجتان", "أُدرج الإشعار لـ عضوين عبر قناتين مفعّلتين."},
        {"ar", 3, "3 أعضاء", "3 نتائج", "أُدرج الإشعار لـ 3 أعضاء عبر 3 قنوات مفعّلة."},
        {"ar", 11, "11 عضوًا", "11 نتيجة", "أُدرج الإشعار لـ 11 عضوًا عبر 11 قناة مفعّلة."},
        {"ar", 100, "100 عضو", "100 نتيجة", "أُدرج الإشعار لـ 100 عضو عبر 100 قناة مفعّلة."},
    };
    for (const auto& c : cases) {
        const AppLocalizations& catalogue = lookupAppLocalizations(c.locale);
        const AppLanguage language = catalogue.language();
        EXPECT_EQ(pluralText(language, memberPageTexts(catalogue).membersCovered, c.count), c.members)
            << c.locale << " " << c.count;
        EXPECT_EQ(pluralText(language, dataQualityTexts(language).findingsCount, c.count), c.findings)
            << c.locale << " " << c.count;
        const CirculationRecordsTexts& records = circulationRecordsTexts(catalogue);
        std::string queued(records.notificationQueued);
        queued.replace(queued.find("%1"), 2, pluralText(language, records.queuedMembers, c.count));
        queued.replace(queued.find("%2"), 2, pluralText(language, records.queuedChannels, c.count));
        EXPECT_EQ(queued, c.queued) << c.locale << " " << c.count;
    }
}

}  // namespace
}  // namespace shelvora
