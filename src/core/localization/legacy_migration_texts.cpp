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
    .chooseData = "Choose data to migrate",
    .chooseDataText = "Select Members, Collections, Circulation records, Payments, Cover Images, or Profile Images. "
                      "Circulation requires Members and Collections; Payments and Profile Images require Members; "
                      "Cover Images require Collections.",
    .collections = "Collections",
    .coverImages = "Cover Images",
    .profileImages = "Profile Images",
    .selectOneArea = "Select at least one data area.",
    .membersTotal = "Total: %1 (Active: %2, Expired/Inactive: %3)",
    .manualReview = "Records requiring manual review",
    .imagesDetected = "Images detected",
    .imagesExported = "Images exported",
    .imagesImported = "Images imported",
    .notFresh = "This library already contains operational data. Migration is disabled to prevent accidental merging "
                "or replacement.",
    .details = "Validation and reconciliation details",
    .migrate = "Migrate",
    .merge = "Merge and skip conflicts",
    .replace = "Delete existing data and migrate",
    .reconcile = "Reconcile previous migration",
    .exportReport = "Export migration report",
    .complete = "Complete Migration",
    .cancel = "Cancel",
    .startTitle = "Start database migration?",
    .startText = "Shelvora will create a verified recovery backup before publishing migrated records.",
    .startMigration = "Start Migration",
    .replaceTitle = "Replace existing library data?",
    .replaceText = "A verified recovery backup will be created first. Shelvora will then permanently remove this "
                   "library's collections and copies, members, and circulation history before migration. Organization "
                   "settings, staff access, finance records and settings, defaults, and other libraries will remain "
                   "unchanged.",
    .typeCode = "Type %1 to confirm.",
    .confirmationCode = "Confirmation code",
    .reconcileTitle = "Reconcile migrated data?",
    .reconcileText = "Shelvora will create a verified recovery backup, then repair records created by the earlier "
                     "migration from this same database. Unrelated records will not be replaced.",
    .completedTitle = "Migration completed",
    .completedText = "Your database migration is complete. You can review or export the report, then return to the "
                     "application.",
    .mergeCounts = "Imported: %1  Skipped: %2  Conflicts: %3",
    .backupSaved = "Recovery backup saved to",
    .reportSaved = "Report saved to",
    .exported = "Migration report exported.",
    .exportFailed = "The migration report could not be exported.",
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
    .chooseData = "মাইগ্রেট করার ডেটা বেছে নিন",
    .chooseDataText = "সদস্য, সংগ্রহ, সার্কুলেশন রেকর্ড, পেমেন্ট, প্রচ্ছদের ছবি বা প্রোফাইল ছবি নির্বাচন করুন। সার্কুলেশনের "
                      "জন্য সদস্য ও সংগ্রহ লাগে; পেমেন্ট ও প্রোফাইল ছবির জন্য সদস্য লাগে; প্রচ্ছদের ছবির জন্য সংগ্রহ লাগে।",
    .collections = "সংগ্রহ",
    .coverImages = "প্রচ্ছদের ছবি",
    .profileImages = "প্রোফাইল ছবি",
    .selectOneArea = "অন্তত একটি ডেটা এলাকা নির্বাচন করুন।",
    .membersTotal = "মোট: %1 (সক্রিয়: %2, মেয়াদোত্তীর্ণ/নিষ্ক্রিয়: %3)",
    .manualReview = "হাতে পর্যালোচনার প্রয়োজন এমন রেকর্ড",
    .imagesDetected = "শনাক্ত ছবি",
    .imagesExported = "রপ্তানি করা ছবি",
    .imagesImported = "আমদানি করা ছবি",
    .notFresh = "এই লাইব্রেরিতে ইতিমধ্যে কার্যকর ডেটা আছে। ভুলবশত মিশে যাওয়া বা প্রতিস্থাপন এড়াতে মাইগ্রেশন বন্ধ রাখা হয়েছে।",
    .details = "যাচাই ও মিলকরণের বিস্তারিত",
    .migrate = "মাইগ্রেট করুন",
    .merge = "মিলিয়ে নিন, সংঘাত বাদ দিন",
    .replace = "বিদ্যমান ডেটা মুছে মাইগ্রেট করুন",
    .reconcile = "আগের মাইগ্রেশন মিলিয়ে নিন",
    .exportReport = "মাইগ্রেশন রিপোর্ট রপ্তানি করুন",
    .complete = "মাইগ্রেশন সম্পন্ন করুন",
    .cancel = "বাতিল",
    .startTitle = "ডাটাবেস মাইগ্রেশন শুরু করবেন?",
    .startText = "মাইগ্রেট করা রেকর্ড প্রকাশের আগে Shelvora একটি যাচাই করা পুনরুদ্ধার ব্যাকআপ তৈরি করবে।",
    .startMigration = "মাইগ্রেশন শুরু করুন",
    .replaceTitle = "লাইব্রেরির বিদ্যমান ডেটা প্রতিস্থাপন করবেন?",
    .replaceText = "প্রথমে একটি যাচাই করা পুনরুদ্ধার ব্যাকআপ তৈরি হবে। তারপর মাইগ্রেশনের আগে Shelvora এই লাইব্রেরির সংগ্রহ ও "
                   "কপি, সদস্য এবং সার্কুলেশনের ইতিহাস স্থায়ীভাবে মুছে ফেলবে। প্রতিষ্ঠানের সেটিংস, কর্মীদের প্রবেশাধিকার, "
                   "হিসাবের রেকর্ড ও সেটিংস, ডিফল্ট এবং অন্য লাইব্রেরি অপরিবর্তিত থাকবে।",
    .typeCode = "নিশ্চিত করতে %1 লিখুন।",
    .confirmationCode = "নিশ্চিতকরণ কোড",
    .reconcileTitle = "মাইগ্রেট করা ডেটা মিলিয়ে নেবেন?",
    .reconcileText = "Shelvora একটি যাচাই করা পুনরুদ্ধার ব্যাকআপ তৈরি করবে, তারপর এই একই ডাটাবেস থেকে আগের মাইগ্রেশনে তৈরি "
                     "রেকর্ডগুলো মেরামত করবে। সম্পর্কহীন রেকর্ড প্রতিস্থাপন করা হবে না।",
    .completedTitle = "মাইগ্রেশন সম্পন্ন হয়েছে",
    .completedText = "আপনার ডাটাবেস মাইগ্রেশন সম্পন্ন হয়েছে। রিপোর্ট দেখে বা রপ্তানি করে অ্যাপ্লিকেশনে ফিরে যেতে পারেন।",
    .mergeCounts = "আমদানি: %1  বাদ: %2  সংঘাত: %3",
    .backupSaved = "পুনরুদ্ধার ব্যাকআপ সংরক্ষিত হয়েছে",
    .reportSaved = "রিপোর্ট সংরক্ষিত হয়েছে",
    .exported = "মাইগ্রেশন রিপোর্ট রপ্তানি হয়েছে।",
    .exportFailed = "মাইগ্রেশন রিপোর্ট রপ্তানি করা যায়নি।",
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
    .chooseData = "اختيار البيانات المراد ترحيلها",
    .chooseDataText = "اختر الأعضاء أو المجموعات أو سجلات الإعارة أو المدفوعات أو صور الأغلفة أو صور الملفات الشخصية. "
                      "تتطلب الإعارة الأعضاء والمجموعات؛ وتتطلب المدفوعات وصور الملفات الشخصية الأعضاء؛ وتتطلب صور "
                      "الأغلفة المجموعات.",
    .collections = "المجموعات",
    .coverImages = "صور الأغلفة",
    .profileImages = "صور الملفات الشخصية",
    .selectOneArea = "اختر مجال بيانات واحدًا على الأقل.",
    .membersTotal = "الإجمالي: %1 (نشط: %2، منتهٍ/غير نشط: %3)",
    .manualReview = "سجلات تحتاج إلى مراجعة يدوية",
    .imagesDetected = "الصور المكتشفة",
    .imagesExported = "الصور المصدَّرة",
    .imagesImported = "الصور المستوردة",
    .notFresh = "تحتوي هذه المكتبة بالفعل على بيانات تشغيلية. الترحيل معطّل لمنع الدمج أو الاستبدال عن غير قصد.",
    .details = "تفاصيل التحقق والمطابقة",
    .migrate = "ترحيل",
    .merge = "الدمج وتخطي التعارضات",
    .replace = "حذف البيانات الحالية والترحيل",
    .reconcile = "مطابقة الترحيل السابق",
    .exportReport = "تصدير تقرير الترحيل",
    .complete = "إكمال الترحيل",
    .cancel = "إلغاء",
    .startTitle = "بدء ترحيل قاعدة البيانات؟",
    .startText = "ستنشئ Shelvora نسخة احتياطية للاسترداد متحققًا منها قبل نشر السجلات المرحّلة.",
    .startMigration = "بدء الترحيل",
    .replaceTitle = "استبدال بيانات المكتبة الحالية؟",
    .replaceText = "ستُنشأ أولًا نسخة احتياطية للاسترداد متحقق منها. ثم ستزيل Shelvora نهائيًا مجموعات هذه المكتبة ونسخها "
                   "وأعضاءها وسجل الإعارة فيها قبل الترحيل. ستبقى إعدادات المؤسسة وصلاحيات الموظفين والسجلات المالية "
                   "وإعداداتها والقيم الافتراضية والمكتبات الأخرى دون تغيير.",
    .typeCode = "اكتب %1 للتأكيد.",
    .confirmationCode = "رمز التأكيد",
    .reconcileTitle = "مطابقة البيانات المرحّلة؟",
    .reconcileText = "ستنشئ Shelvora نسخة احتياطية للاسترداد متحققًا منها، ثم تصلح السجلات التي أنشأها الترحيل السابق من "
                     "قاعدة البيانات نفسها. لن تُستبدل السجلات غير المرتبطة.",
    .completedTitle = "اكتمل الترحيل",
    .completedText = "اكتمل ترحيل قاعدة بياناتك. يمكنك مراجعة التقرير أو تصديره، ثم العودة إلى التطبيق.",
    .mergeCounts = "المستورد: %1  المتخطى: %2  التعارضات: %3",
    .backupSaved = "حُفظت نسخة الاسترداد الاحتياطية في",
    .reportSaved = "حُفظ التقرير في",
    .exported = "صُدِّر تقرير الترحيل.",
    .exportFailed = "تعذّر تصدير تقرير الترحيل.",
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
