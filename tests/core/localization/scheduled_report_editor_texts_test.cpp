#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/localization/scheduled_report_editor_texts.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(ScheduledReportEditorTexts, LayoutLabelsAndTheZoneNoteInTheThreeLanguages) {
    struct Case {
        const char* key;
        const char* english;
        const char* bengali;
        const char* arabic;
    };
    const std::vector<Case> cases = {
        {"paper", "Paper size", "কাগজের আকার", "حجم الورق"},
        {"landscape", "Landscape", "ল্যান্ডস্কেপ", "أفقي"},
        {"include_generated_by", "Include generated-by details", "প্রস্তুতকারীর তথ্য অন্তর্ভুক্ত করুন",
         "تضمين بيانات من أعد التقرير"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scheduledReportLayoutText(AppLanguage::English, c.key), c.english);
        EXPECT_EQ(scheduledReportLayoutText(AppLanguage::Bengali, c.key), c.bengali);
        EXPECT_EQ(scheduledReportLayoutText(AppLanguage::Arabic, c.key), c.arabic);
    }
    EXPECT_EQ(scheduledReportLayoutText(AppLanguage::English, "unknown"), "unknown");
    EXPECT_EQ(scheduledReportTimeZoneNote(AppLanguage::English, "Asia/Dhaka"),
              "Schedules use the organization time zone: Asia/Dhaka.");
    EXPECT_EQ(scheduledReportTimeZoneNote(AppLanguage::Bengali, "Asia/Dhaka"),
              "সময়সূচিতে প্রতিষ্ঠানের সময় অঞ্চল ব্যবহার হয়: Asia/Dhaka।");
    EXPECT_EQ(scheduledReportTimeZoneNote(AppLanguage::Arabic, "UTC"), "تستخدم الجداول المنطقة الزمنية للمؤسسة: UTC.");
    EXPECT_EQ(scheduledReportExportCaption(AppLanguage::Arabic, "group_by"), "تجميع حسب");
    EXPECT_EQ(scheduledReportExportCaption(AppLanguage::Bengali, "chart_data"), "চার্টের তথ্য");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
