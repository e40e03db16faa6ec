#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/localization/scheduled_reporting_texts.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

constexpr std::string_view kFallbackEnglish = "The action failed. Refresh and try again.";

TEST(ScheduledReportingTexts, EachKeyHasItsTextInTheThreeLanguages) {
    struct Case {
        const char* key;
        const char* english;
    };
    const std::vector<Case> cases = {
        {"title", "Scheduled reporting"},   {"tabs_runs", "Run history"},
        {"statuses_ready", "Ready"},        {"statuses_uncertain", "Delivery unconfirmed"},
        {"weekdays_1", "Monday"},           {"weekdays_7", "Sunday"},
        {"actions_resume", "Enable"},       {"presets_last_quarter", "Last quarter"},
        {"delivery_email", "Email and download center"},
        {"help_version_conflict", "This schedule changed. Refresh it before editing."},
        {"help_discardChanges", "Discard changes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(scheduledReportingText(AppLanguage::English, c.key), c.english);
        const auto bengali = scheduledReportingText(AppLanguage::Bengali, c.key);
        const auto arabic = scheduledReportingText(AppLanguage::Arabic, c.key);
        EXPECT_NE(bengali, c.english);
        EXPECT_NE(arabic, c.english);
        EXPECT_NE(bengali, arabic);
    }
    EXPECT_EQ(scheduledReportingText(AppLanguage::Bengali, "statuses_ready"), "প্রস্তুত");
    EXPECT_EQ(scheduledReportingText(AppLanguage::Arabic, "statuses_ready"), "جاهز");
    // The file formats read the same in every language.
    for (const auto language : {AppLanguage::English, AppLanguage::Bengali, AppLanguage::Arabic}) {
        EXPECT_EQ(scheduledReportingText(language, "formats_xlsx"), "Excel (.xlsx)");
        EXPECT_EQ(scheduledReportingText(language, "formats_pdf"), "PDF");
    }
}

TEST(ScheduledReportingTexts, AnUnknownEmptyOrWrongCaseKeyGivesTheActionFailedText) {
    for (const char* key : {"statuses_nope", "", "Statuses_ready", "weekdays_0", "weekdays_8", "TITLE"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(scheduledReportingText(AppLanguage::English, key), kFallbackEnglish);
        EXPECT_EQ(scheduledReportingText(AppLanguage::Arabic, key),
                  scheduledReportingText(AppLanguage::Arabic, "help_actionFailed"));
    }
}

TEST(ScheduledReportingTexts, TheBlanksBesideAValueAreKept) {
    for (const auto language : {AppLanguage::English, AppLanguage::Bengali, AppLanguage::Arabic}) {
        EXPECT_EQ(scheduledReportingText(language, "help_selected").back(), ' ');
        EXPECT_EQ(scheduledReportingText(language, "help_bytes").front(), ' ');
    }
    EXPECT_EQ(scheduledReportingText(AppLanguage::English, "help_selected"), "Selected: ");
    EXPECT_EQ(scheduledReportingText(AppLanguage::English, "help_bytes"), " bytes");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
