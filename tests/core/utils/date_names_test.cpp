#include "core/utils/date_names.h"

#include <gtest/gtest.h>

#include "core/utils/date_pattern.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

struct ShownDateLanguage {
    explicit ShownDateLanguage(const char* language) { setDisplayDateLanguage(language); }
    ~ShownDateLanguage() { setDisplayDateLanguage("en"); }
};

// An afternoon on Friday 4 December 2026.
date_pattern::DateTimeFields decemberAfternoon() {
    date_pattern::DateTimeFields fields;
    fields.year = 2026;
    fields.month = 12;
    fields.day = 4;
    fields.weekday = 5;
    fields.hour = 14;
    fields.minute = 5;
    return fields;
}

TEST(DateNames, TimesAndDatesUseTheScreensLanguageAndKeepTheOrganizationsPattern) {
    struct Case {
        const char* language;
        const char* expected;
    };
    const Case cases[] = {
        {"en", "02:05 PM Fri 04 Dec 2026 / Friday December"},
        {"ar", "02:05 م الجمعة 04 ديسمبر 2026 / الجمعة ديسمبر"},
        {"bn", "02:05 অপরাহ্ণ শুক্র 04 ডিসে 2026 / শুক্রবার ডিসেম্বর"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.language);
        const ShownDateLanguage shown(item.language);
        EXPECT_EQ(date_pattern::format("hh:mm a EEE dd MMM yyyy / EEEE MMMM", decemberAfternoon()), item.expected);
    }
    // A pattern of digits only is the same in every language.
    const ShownDateLanguage arabic("ar");
    EXPECT_EQ(date_pattern::format("dd/MM/yyyy HH:mm", decemberAfternoon()), "04/12/2026 14:05");
}

TEST(DateNames, EachLanguageIsBuiltOnceAndAnUnknownOneIsEnglish) {
    EXPECT_EQ(&dateNamesFor("ar"), &dateNamesFor("ar"));
    EXPECT_EQ(&dateNamesFor("fr"), &dateNamesFor("en"));
    EXPECT_EQ(dateNamesFor("ar").dayPeriods[0], "ص");
    // Typed dates are still read with English names, whatever the screen shows.
    const ShownDateLanguage arabic("ar");
    const auto read = date_pattern::parseDate("dd MMM yyyy", "04 Dec 2026", 2026);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->month, 12);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
