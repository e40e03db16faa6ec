#include "core/localization/scheduled_reporting_texts.h"

#include <array>

namespace shelvora {

namespace {

struct ScheduledReportingEntry {
    std::string_view key;
    std::string_view english;
    std::string_view bengali;
    std::string_view arabic;
};

constexpr std::string_view kFallbackKey = "help_actionFailed";

// The e-mail of the runner takes "title" and "statuses_ready" from here.
constexpr std::array<ScheduledReportingEntry, 3> kScheduledReportingTexts{{
    {"title", "Scheduled reporting", "নির্ধারিত রিপোর্টিং", "التقارير المجدولة"},
    {"statuses_ready", "Ready", "প্রস্তুত", "جاهز"},
    {"help_actionFailed", "The action failed. Refresh and try again.",
     "কাজটি ব্যর্থ হয়েছে। রিফ্রেশ করে আবার চেষ্টা করুন।", "فشل الإجراء. حدّث الصفحة وحاول مرة أخرى."},
}};

std::string_view inLanguage(const ScheduledReportingEntry& entry, AppLanguage language) {
    switch (language) {
    case AppLanguage::English:
        return entry.english;
    case AppLanguage::Bengali:
        return entry.bengali;
    case AppLanguage::Arabic:
        break;
    }
    return entry.arabic;
}

}  // namespace

std::string_view scheduledReportingText(AppLanguage language, std::string_view key) {
    const ScheduledReportingEntry* fallback = nullptr;
    for (const auto& entry : kScheduledReportingTexts) {
        if (entry.key == key) return inLanguage(entry, language);
        if (entry.key == kFallbackKey) fallback = &entry;
    }
    return inLanguage(*fallback, language);
}

}  // namespace shelvora
