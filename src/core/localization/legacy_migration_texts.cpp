#include "core/localization/legacy_migration_texts.h"

#include <array>

namespace shelvora {
namespace {

constexpr LegacyMigrationTexts kLegacyMigrationEnglish{
    .title = "Database Version Migration",
    .close = "Close",
    .noPermission = "You do not have permission to migrate a previous database.",
    .localOnly = "Database migration is available in Local setup only.",
    .selectDatabase = "Select legacy database",
    .chooseAnotherFile = "Choose another file",
    .retry = "Retry",
    .neverModified = "Your selected database is never modified. Images are exported into managed Shelvora files.",
    .failure = "Migration could not be completed. Your existing data was not changed. Check diagnostic logs and try "
               "again.",
    .progress = "Migration progress",
    .stagePreparing = "Preparing safe working files",
    .stageIntegrity = "Verifying source database integrity",
    .stageAnalyzing = "Analyzing the previous database",
    .stageArchives = "Validating image ZIP files",
    .stageBackup = "Creating a recovery backup",
    .stageReplacementBackup = "Creating and verifying the pre-cleaning backup",
    .stageCleaning = "Cleaning existing library data",
    .stageMembers = "Preparing members and member images",
    .stageCollection = "Preparing titles, copies, and item images",
    .stageCirculation = "Preparing circulation history",
    .stagePayments = "Preparing supported account records",
    .stagePublish = "Publishing verified records",
    .stageComplete = "Final validation completed",
    .archivesTitle = "Optional image archives",
    .archivesText = "Select ZIP files when images are stored separately from the previous database. Filenames are "
                    "matched during validation.",
    .coverImagesZip = "Cover images ZIP",
    .profileImagesZip = "Profile images ZIP",
    .selectZip = "Select ZIP file",
    .removeZip = "Remove selected ZIP",
    .reviewRequired = "Review required",
    .readyToMigrate = "Ready to migrate",
    .detectedModel = "Detected database model",
    .sourceRecords = "Source records",
    .needAttention = "%1 items need attention. Details will be included in the migration report.",
    .members = "Members",
    .physicalCopies = "Physical copies",
    .circulationRecords = "Circulation records",
    .payments = "Payments",
    .findings = "Findings",
    .warning = "Warning",
    .error = "Error",
    .fatal = "Blocks migration",
};

constexpr LegacyMigrationTexts kLegacyMigrationBengali{
    .title = "ডাটাবেস সংস্করণ মাইগ্রেশন",
    .close = "বন্ধ করুন",
    .noPermission = "আগের ডাটাবেস মাইগ্রেট করার অনুমতি আপনার নেই।",
    .localOnly = "ডাটাবেস মাইগ্রেশন শুধু লোকাল সেটআপে পাওয়া যায়।",
    .selectDatabase = "আগের ডাটাবেস নির্বাচন করুন",
    .chooseAnotherFile = "অন্য ফাইল বেছে নিন",
    .retry = "আবার চেষ্টা করুন",
    .neverModified = "আপনার নির্বাচিত ডাটাবেস কখনও পরিবর্তন করা হয় না। ছবিগুলো Shelvora-র পরিচালিত ফাইলে রপ্তানি করা হয়।",
    .failure = "মাইগ্রেশন সম্পন্ন করা যায়নি। আপনার বিদ্যমান ডেটা পরিবর্তন করা হয়নি। ডায়াগনস্টিক লগ দেখে আবার চেষ্টা করুন।",
    .progress = "মাইগ্রেশনের অগ্রগতি",
    .stagePreparing = "নিরাপদ কাজের ফাইল প্রস্তুত করা হচ্ছে",
    .stageIntegrity = "উৎস ডাটাবেসের অখণ্ডতা যাচাই করা হচ্ছে",
    .stageAnalyzing = "আগের ডাটাবেস বিশ্লেষণ করা হচ্ছে",
    .stageArchives = "ছবির ZIP ফাইল যাচাই করা হচ্ছে",
    .stageBackup = "পুনরুদ্ধার ব্যাকআপ তৈরি করা হচ্ছে",
    .stageReplacementBackup = "পরিষ্কারের আগের ব্যাকআপ তৈরি ও যাচাই করা হচ্ছে",
    .stageCleaning = "লাইব্রেরির বিদ্যমান ডেটা পরিষ্কার করা হচ্ছে",
    .stageMembers = "সদস্য ও সদস্যদের ছবি প্রস্তুত করা হচ্ছে",
    .stageCollection = "শিরোনাম, কপি ও আইটেমের ছবি প্রস্তুত করা হচ্ছে",
    .stageCirculation = "সার্কুলেশনের ইতিহাস প্রস্তুত করা হচ্ছে",
    .stagePayments = "সমর্থিত হিসাবের রেকর্ড প্রস্তুত করা হচ্ছে",
    .stagePublish = "যাচাই করা রেকর্ড প্রকাশ করা হচ্ছে",
    .stageComplete = "চূড়ান্ত যাচাই সম্পন্ন হয়েছে",
    .archivesTitle = "ঐচ্ছিক ছবির আর্কাইভ",
    .archivesText = "ছবিগুলো আগের ডাটাবেস থেকে আলাদাভাবে রাখা থাকলে ZIP ফাইল নির্বাচন করুন। যাচাইয়ের সময় ফাইলের নাম "
                    "মেলানো হয়।",
    .coverImagesZip = "প্রচ্ছদের ছবির ZIP",
    .profileImagesZip = "প্রোফাইল ছবির ZIP",
    .selectZip = "ZIP ফাইল নির্বাচন করুন",
    .removeZip = "নির্বাচিত ZIP সরান",
    .reviewRequired = "পর্যালোচনা প্রয়োজন",
    .readyToMigrate = "মাইগ্রেশনের জন্য প্রস্তুত",
    .detectedModel = "শনাক্ত ডাটাবেস মডেল",
    .sourceRecords = "উৎসের রেকর্ড",
    .needAttention = "%1টি বিষয়ে মনোযোগ প্রয়োজন। বিস্তারিত মাইগ্রেশন রিপোর্টে থাকবে।",
    .members = "সদস্য",
    .physicalCopies = "বাস্তব কপি",
    .circulationRecords = "সার্কুলেশন রেকর্ড",
    .payments = "পেমেন্ট",
    .findings = "পর্যবেক্ষণ",
    .warning = "সতর্কতা",
    .error = "ত্রুটি",
    .fatal = "মাইগ্রেশন আটকায়",
};

constexpr LegacyMigrationTexts kLegacyMigrationArabic{
    .title = "ترحيل إصدار قاعدة البيانات",
    .close = "إغلاق",
    .noPermission = "ليس لديك إذن بترحيل قاعدة بيانات سابقة.",
    .localOnly = "ترحيل قاعدة البيانات متاح في الإعداد المحلي فقط.",
    .selectDatabase = "اختيار قاعدة البيانات السابقة",
    .chooseAnotherFile = "اختيار ملف آخر",
    .retry = "إعادة المحاولة",
    .neverModified = "لا تُعدَّل قاعدة البيانات التي اخترتها أبدًا. تُصدَّر الصور إلى ملفات تديرها Shelvora.",
    .failure = "تعذّر إكمال الترحيل. لم تتغير بياناتك الحالية. راجع سجلات التشخيص ثم حاول مرة أخرى.",
    .progress = "تقدّم الترحيل",
    .stagePreparing = "جارٍ إعداد ملفات عمل آمنة",
    .stageIntegrity = "جارٍ التحقق من سلامة قاعدة البيانات المصدر",
    .stageAnalyzing = "جارٍ تحليل قاعدة البيانات السابقة",
    .stageArchives = "جارٍ التحقق من ملفات ZIP للصور",
    .stageBackup = "جارٍ إنشاء نسخة احتياطية للاسترداد",
    .stageReplacementBackup = "جارٍ إنشاء النسخة الاحتياطية السابقة للتنظيف والتحقق منها",
    .stageCleaning = "جارٍ تنظيف بيانات المكتبة الحالية",
    .stageMembers = "جارٍ إعداد الأعضاء وصورهم",
    .stageCollection = "جارٍ إعداد العناوين والنسخ وصور المواد",
    .stageCirculation = "جارٍ إعداد سجل الإعارة",
    .stagePayments = "جارٍ إعداد سجلات الحسابات المدعومة",
    .stagePublish = "جارٍ نشر السجلات المتحقق منها",
    .stageComplete = "اكتمل التحقق النهائي",
    .archivesTitle = "أرشيفات صور اختيارية",
    .archivesText = "اختر ملفات ZIP عندما تكون الصور محفوظة بعيدًا عن قاعدة البيانات السابقة. تُطابَق أسماء الملفات "
                    "أثناء التحقق.",
    .coverImagesZip = "ملف ZIP لصور الأغلفة",
    .profileImagesZip = "ملف ZIP لصور الملفات الشخصية",
    .selectZip = "اختيار ملف ZIP",
    .removeZip = "إزالة ملف ZIP المحدد",
    .reviewRequired = "المراجعة مطلوبة",
    .readyToMigrate = "جاهز للترحيل",
    .detectedModel = "نموذج قاعدة البيانات المكتشف",
    .sourceRecords = "سجلات المصدر",
    .needAttention = "%1 عناصر تحتاج إلى انتباه. ستُدرج التفاصيل في تقرير الترحيل.",
    .members = "الأعضاء",
    .physicalCopies = "النسخ المادية",
    .circulationRecords = "سجلات الإعارة",
    .payments = "المدفوعات",
    .findings = "الملاحظات",
    .warning = "تحذير",
    .error = "خطأ",
    .fatal = "يمنع الترحيل",
};

}  // namespace

const LegacyMigrationTexts& legacyMigrationTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return kLegacyMigrationEnglish;
        case AppLanguage::Bengali: return kLegacyMigrationBengali;
        case AppLanguage::Arabic: break;
    }
    return kLegacyMigrationArabic;
}

std::string_view legacyMigrationStageLabel(const LegacyMigrationTexts& texts, std::string_view stage) {
    struct Stage {
        std::string_view key;
        std::string_view LegacyMigrationTexts::* label;
    };
    static constexpr std::array<Stage, 18> kStages{{
        {"prepare", &LegacyMigrationTexts::stagePreparing},
        {"membership", &LegacyMigrationTexts::stagePreparing},
        {"helper_validate", &LegacyMigrationTexts::stagePreparing},
        {"helper_copy", &LegacyMigrationTexts::stagePreparing},
        {"helper_decrypt", &LegacyMigrationTexts::stagePreparing},
        {"helper_ready", &LegacyMigrationTexts::stagePreparing},
        {"helper_integrity", &LegacyMigrationTexts::stageIntegrity},
        {"integrity", &LegacyMigrationTexts::stageIntegrity},
        {"analyze", &LegacyMigrationTexts::stageAnalyzing},
        {"media_archives", &LegacyMigrationTexts::stageArchives},
        {"backup", &LegacyMigrationTexts::stageBackup},
        {"replacement_backup", &LegacyMigrationTexts::stageReplacementBackup},
        {"members", &LegacyMigrationTexts::stageMembers},
        {"collection", &LegacyMigrationTexts::stageCollection},
        {"circulation", &LegacyMigrationTexts::stageCirculation},
        {"payments", &LegacyMigrationTexts::stagePayments},
        {"publish", &LegacyMigrationTexts::stagePublish},
        {"complete", &LegacyMigrationTexts::stageComplete},
    }};
    if (stage.starts_with("cleaning_")) return texts.stageCleaning;
    for (const auto& known : kStages) {
        if (known.key == stage) return texts.*known.label;
    }
    return texts.progress;
}

}  // namespace shelvora
