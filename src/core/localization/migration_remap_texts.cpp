#include "core/localization/migration_remap_texts.h"

#include <array>

namespace shelvora {
namespace {

constexpr MigrationRemapTexts kRemapEnglish{
    .adminOnly = "Only the organization administrator can review migration corrections.",
    .selectLibraryFirst = "Select the migrated library first.",
    .historyHeading = "Checking Migration History",
    .historyText = "Review selected field corrections only. Current records, later edits and history are preserved "
                   "unless you explicitly approve a supported correction.",
    .historyFailed = "Unable to check migration history. Select Refresh to retry.",
    .notEligible = "No completed previous-database migration is available for this library. A verified migration "
                   "history is required.",
    .sourceHeading = "Select the unchanged previous database or a prepared analysis file. Nothing is changed until you "
                     "approve a preview.",
    .selectOriginal = "Select original previous database",
    .selectPrepared = "Select prepared source file",
    .sourceReady = "Source ready. Review and analyze before selecting any corrections.",
    .recoveryHelp = "For older migrations with missing collection details: review only fields that were not saved. "
                    "Existing values, including blank values, are protected. Preview and confirm selected repairs "
                    "before saving.",
    .analyze = "Analyze selected mappings",
    .recover = "Recover missing collection fields",
    .progress = "%1 of %2 records checked",
    .stopAnalysis = "Stop analysis",
    .previousReviews = "Previous reviews",
    .refresh = "Refresh",
    .reviewHeading = "Review field corrections",
    .selectionHelp = "Select each field you approve, or select all %1 eligible corrections across every page. "
                     "Selections are kept across pages.",
    .exportReport = "Export review report",
    .selectAllMatching = "Select all matching (%1)",
    .collection = "Collection",
    .member = "Member",
    .categories = "Correction categories",
    .noFindings = "No findings in this category.",
    .applied = "%1 corrections applied; %2 were already applied.",
    .fileSaved = "The file was saved. Keep it private because it may contain library information.",
    .reportFormat = "Report format",
    .formatCsv = "CSV spreadsheet (.csv)",
    .formatXlsx = "Excel workbook (.xlsx)",
    .formatPdf = "PDF document (.pdf)",
    .cancel = "Cancel",
    .saveReport = "Save report",
    .columnRecord = "Record",
    .columnField = "Field",
    .columnSource = "Source value",
    .columnCurrent = "Current value",
    .columnProposed = "Proposed value",
    .columnStatus = "Review status",
    .selectVisible = "Select all visible corrections",
    .selectField = "Select %1 for %2",
    .reasonNote = "Review the source and current values. Unsupported or ambiguous corrections remain blocked.",
    .sourceReference = "Source record reference",
    .mappingHeading = "Review source field mappings",
    .mappingText = "Keep the suggested mappings or explicitly choose the source column for each supported destination "
                   "field. The analysis still requires field-by-field approval before saving.",
    .memberTypes = "Member Types",
    .membershipPlans = "Membership Plans",
    .sourceColumn = "Source column",
    .suggestedMapping = "Suggested mapping",
    .reviewSelected = "Preview selected (%1)",
    .saveRemap = "Save Remap",
    .previewTitle = "Approve selected field corrections",
    .previewHelp = "Review the preview before applying all %1 approved corrections. Large selections show the first "
                   "100 corrections here; this does not run the migration again.",
    .confirmCode = "Type the displayed code: %1",
    .applyApproved = "Apply approved corrections",
};

constexpr MigrationRemapTexts kRemapBengali{
    .adminOnly = "শুধু প্রতিষ্ঠানের অ্যাডমিনিস্ট্রেটর মাইগ্রেশনের সংশোধন পর্যালোচনা করতে পারেন।",
    .selectLibraryFirst = "আগে মাইগ্রেট করা গ্রন্থাগারটি নির্বাচন করুন।",
    .historyHeading = "মাইগ্রেশনের ইতিহাস যাচাই",
    .historyText = "শুধু নির্বাচিত ক্ষেত্রের সংশোধন পর্যালোচনা করুন। আপনি কোনো সমর্থিত সংশোধন স্পষ্টভাবে অনুমোদন না করা "
                   "পর্যন্ত বর্তমান রেকর্ড, পরের সম্পাদনা ও ইতিহাস অক্ষত থাকে।",
    .historyFailed = "মাইগ্রেশনের ইতিহাস যাচাই করা যায়নি। আবার চেষ্টা করতে রিফ্রেশ নির্বাচন করুন।",
    .notEligible = "এই গ্রন্থাগারের জন্য আগের ডেটাবেসের কোনো সম্পূর্ণ মাইগ্রেশন নেই। যাচাই করা মাইগ্রেশনের ইতিহাস "
                   "প্রয়োজন।",
    .sourceHeading = "অপরিবর্তিত আগের ডেটাবেস অথবা প্রস্তুত বিশ্লেষণ ফাইল নির্বাচন করুন। আপনি পূর্বরূপ অনুমোদন না করা "
                     "পর্যন্ত কিছুই বদলাবে না।",
    .selectOriginal = "মূল আগের ডেটাবেস নির্বাচন করুন",
    .selectPrepared = "প্রস্তুত উৎস ফাইল নির্বাচন করুন",
    .sourceReady = "উৎস প্রস্তুত। কোনো সংশোধন নির্বাচনের আগে পর্যালোচনা ও বিশ্লেষণ করুন।",
    .recoveryHelp = "সংগ্রহের তথ্য বাদ পড়া পুরোনো মাইগ্রেশনের জন্য: শুধু যে ক্ষেত্রগুলো সংরক্ষিত হয়নি সেগুলো পর্যালোচনা "
                    "করুন। ফাঁকা মানসহ বিদ্যমান মানগুলো সুরক্ষিত থাকে। সংরক্ষণের আগে নির্বাচিত মেরামতের পূর্বরূপ দেখে "
                    "নিশ্চিত করুন।",
    .analyze = "নির্বাচিত ম্যাপিং বিশ্লেষণ করুন",
    .recover = "সংগ্রহের বাদ পড়া ক্ষেত্র পুনরুদ্ধার করুন",
    .progress = "%2টি রেকর্ডের মধ্যে %1টি যাচাই হয়েছে",
    .stopAnalysis = "বিশ্লেষণ থামান",
    .previousReviews = "আগের পর্যালোচনা",
    .refresh = "রিফ্রেশ",
    .reviewHeading = "ক্ষেত্রের সংশোধন পর্যালোচনা করুন",
    .selectionHelp = "আপনার অনুমোদিত প্রতিটি ক্ষেত্র নির্বাচন করুন, অথবা সব পৃষ্ঠা মিলিয়ে যোগ্য %1টি সংশোধনের সবগুলো "
                     "নির্বাচন করুন। পৃষ্ঠা বদলালেও নির্বাচন বজায় থাকে।",
    .exportReport = "পর্যালোচনার প্রতিবেদন রপ্তানি করুন",
    .selectAllMatching = "মিলে যাওয়া সবগুলো নির্বাচন করুন (%1)",
    .collection = "সংগ্রহ",
    .member = "সদস্য",
    .categories = "সংশোধনের শ্রেণি",
    .noFindings = "এই শ্রেণিতে কোনো ফলাফল নেই।",
    .applied = "%1টি সংশোধন প্রয়োগ হয়েছে; %2টি আগেই প্রয়োগ করা ছিল।",
    .fileSaved = "ফাইল সংরক্ষণ হয়েছে। এতে গ্রন্থাগারের তথ্য থাকতে পারে, তাই গোপন রাখুন।",
    .reportFormat = "প্রতিবেদনের ফরম্যাট",
    .formatCsv = "CSV স্প্রেডশিট (.csv)",
    .formatXlsx = "Excel ওয়ার্কবুক (.xlsx)",
    .formatPdf = "PDF ডকুমেন্ট (.pdf)",
    .cancel = "বাতিল",
    .saveReport = "প্রতিবেদন সংরক্ষণ করুন",
    .columnRecord = "রেকর্ড",
    .columnField = "ক্ষেত্র",
    .columnSource = "উৎসের মান",
    .columnCurrent = "বর্তমান মান",
    .columnProposed = "প্রস্তাবিত মান",
    .columnStatus = "পর্যালোচনার অবস্থা",
    .selectVisible = "দৃশ্যমান সব সংশোধন নির্বাচন করুন",
    .selectField = "%2-এর %1 নির্বাচন করুন",
    .reasonNote = "উৎস ও বর্তমান মান পর্যালোচনা করুন। অসমর্থিত বা অস্পষ্ট সংশোধন বন্ধ থাকে।",
    .sourceReference = "উৎস রেকর্ডের উল্লেখ",
    .mappingHeading = "উৎস ক্ষেত্রের ম্যাপিং পর্যালোচনা করুন",
    .mappingText = "প্রস্তাবিত ম্যাপিং রাখুন অথবা প্রতিটি সমর্থিত গন্তব্য ক্ষেত্রের জন্য উৎস কলাম স্পষ্টভাবে নির্বাচন করুন। "
                   "সংরক্ষণের আগে বিশ্লেষণে তবুও প্রতিটি ক্ষেত্র আলাদাভাবে অনুমোদন করতে হয়।",
    .memberTypes = "সদস্যের ধরন",
    .membershipPlans = "সদস্যপদ পরিকল্পনা",
    .sourceColumn = "উৎস কলাম",
    .suggestedMapping = "প্রস্তাবিত ম্যাপিং",
    .reviewSelected = "নির্বাচিতগুলির পূর্বরূপ (%1)",
    .saveRemap = "রিম্যাপ সংরক্ষণ করুন",
    .previewTitle = "নির্বাচিত ক্ষেত্রের সংশোধন অনুমোদন করুন",
    .previewHelp = "অনুমোদিত সব %1টি সংশোধন প্রয়োগের আগে পূর্বরূপ পর্যালোচনা করুন। বড় নির্বাচনে এখানে প্রথম 100টি "
                   "সংশোধন দেখানো হয়; এতে মাইগ্রেশন আবার চালানো হয় না।",
    .confirmCode = "দেখানো কোডটি লিখুন: %1",
    .applyApproved = "অনুমোদিত সংশোধন প্রয়োগ করুন",
};

constexpr MigrationRemapTexts kRemapArabic{
    .adminOnly = "يمكن لمسؤول المؤسسة وحده مراجعة تصحيحات الترحيل.",
    .selectLibraryFirst = "اختر المكتبة المُرحّلة أولاً.",
    .historyHeading = "التحقق من سجل الترحيل",
    .historyText = "راجع تصحيحات الحقول المحددة فقط. تبقى السجلات الحالية والتعديلات اللاحقة والسجل كما هي ما لم توافق "
                   "صراحةً على تصحيح مدعوم.",
    .historyFailed = "تعذر التحقق من سجل الترحيل. اختر تحديث لإعادة المحاولة.",
    .notEligible = "لا يوجد ترحيل مكتمل من قاعدة البيانات السابقة لهذه المكتبة. يلزم سجل ترحيل متحقق منه.",
    .sourceHeading = "اختر قاعدة البيانات السابقة دون تغيير أو ملف تحليل مُعدّاً. لن يتغير شيء حتى توافق على معاينة.",
    .selectOriginal = "اختيار قاعدة البيانات السابقة الأصلية",
    .selectPrepared = "اختيار ملف مصدر مُعدّ",
    .sourceReady = "المصدر جاهز. راجع وحلّل قبل تحديد أي تصحيحات.",
    .recoveryHelp = "لعمليات الترحيل الأقدم التي تنقصها تفاصيل المجموعة: راجع فقط الحقول التي لم تُحفظ. القيم الموجودة، "
                    "ومنها القيم الفارغة، محمية. عاين الإصلاحات المحددة وأكّدها قبل الحفظ.",
    .analyze = "تحليل التعيينات المحددة",
    .recover = "استعادة حقول المجموعة المفقودة",
    .progress = "تم فحص %1 من %2 سجلاً",
    .stopAnalysis = "إيقاف التحليل",
    .previousReviews = "المراجعات السابقة",
    .refresh = "تحديث",
    .reviewHeading = "مراجعة تصحيحات الحقول",
    .selectionHelp = "حدد كل حقل توافق عليه، أو حدد جميع التصحيحات المؤهلة وعددها %1 في كل الصفحات. تُحفظ التحديدات عند "
                     "التنقل بين الصفحات.",
    .exportReport = "تصدير تقرير المراجعة",
    .selectAllMatching = "تحديد كل النتائج المطابقة (%1)",
    .collection = "المجموعة",
    .member = "العضو",
    .categories = "فئات التصحيح",
    .noFindings = "لا توجد نتائج في هذه الفئة.",
    .applied = "تم تطبيق %1 تصحيحاً؛ وكان %2 مطبقاً مسبقاً.",
    .fileSaved = "تم حفظ الملف. احتفظ به بشكل خاص لأنه قد يحتوي على معلومات المكتبة.",
    .reportFormat = "تنسيق التقرير",
    .formatCsv = "جدول CSV (.csv)",
    .formatXlsx = "مصنف Excel (.xlsx)",
    .formatPdf = "مستند PDF (.pdf)",
    .cancel = "إلغاء",
    .saveReport = "حفظ التقرير",
    .columnRecord = "السجل",
    .columnField = "الحقل",
    .columnSource = "قيمة المصدر",
    .columnCurrent = "القيمة الحالية",
    .columnProposed = "القيمة المقترحة",
    .columnStatus = "حالة المراجعة",
    .selectVisible = "تحديد كل التصحيحات الظاهرة",
    .selectField = "تحديد %1 للسجل %2",
    .reasonNote = "راجع قيمتي المصدر والحالية. تبقى التصحيحات غير المدعومة أو الملتبسة محظورة.",
    .sourceReference = "مرجع سجل المصدر",
    .mappingHeading = "مراجعة تعيينات حقول المصدر",
    .mappingText = "احتفظ بالتعيينات المقترحة أو اختر صراحةً عمود المصدر لكل حقل وجهة مدعوم. يظل التحليل يتطلب الموافقة "
                   "حقلاً بحقل قبل الحفظ.",
    .memberTypes = "أنواع الأعضاء",
    .membershipPlans = "خطط العضوية",
    .sourceColumn = "عمود المصدر",
    .suggestedMapping = "التعيين المقترح",
    .reviewSelected = "معاينة المحدد (%1)",
    .saveRemap = "حفظ إعادة التعيين",
    .previewTitle = "الموافقة على تصحيحات الحقول المحددة",
    .previewHelp = "راجع المعاينة قبل تطبيق جميع التصحيحات المعتمدة وعددها %1. تعرض التحديدات الكبيرة هنا أول 100 تصحيح؛ "
                   "ولا يُعاد تشغيل الترحيل بذلك.",
    .confirmCode = "اكتب الرمز المعروض: %1",
    .applyApproved = "تطبيق التصحيحات المعتمدة",
};

struct RemapTextRow {
    std::string_view key;
    std::array<std::string_view, 3> text;  // English, Bengali, Arabic
};

constexpr RemapTextRow kRemapFieldRows[] = {
    {"__record__", {"Record review", "রেকর্ড পর্যালোচনা", "مراجعة السجل"}},
    {"member_id", {"Member", "সদস্য", "العضو"}},
    {"copy_id", {"Copy", "কপি", "النسخة"}},
    {"library_catalog_id", {"Collection", "সংগ্রহ", "المجموعة"}},
    {"full_name", {"Full name", "পুরো নাম", "الاسم الكامل"}},
    {"email", {"Email", "ইমেল", "البريد الإلكتروني"}},
    {"phone", {"Phone", "ফোন", "الهاتف"}},
    {"profile_image", {"Profile image", "প্রোফাইল ছবি", "صورة الملف الشخصي"}},
    {"cover_url", {"Cover image", "কভার ছবি", "صورة الغلاف"}},
    {"shelf_location", {"Shelf location", "তাকের অবস্থান", "موقع الرف"}},
    {"title", {"Title", "শিরোনাম", "العنوان"}},
    {"author", {"Author", "লেখক", "المؤلف"}},
    {"publisher", {"Publisher", "প্রকাশক", "الناشر"}},
    {"subject", {"Subject", "বিষয়", "الموضوع"}},
    {"language", {"Language", "ভাষা", "اللغة"}},
    {"numberOfPages", {"Number of pages", "পৃষ্ঠার সংখ্যা", "عدد الصفحات"}},
    {"isbn10", {"ISBN-10", "ISBN-10", "ISBN-10"}},
    {"isbn13", {"ISBN-13", "ISBN-13", "ISBN-13"}},
    {"edition", {"Edition", "সংস্করণ", "الطبعة"}},
    {"publicationYear", {"Publication year", "প্রকাশের বছর", "سنة النشر"}},
    {"placeOfPublication", {"Place of publication", "প্রকাশের স্থান", "مكان النشر"}},
    {"classification", {"Classification", "শ্রেণিবিন্যাস", "التصنيف"}},
    {"material_type_key", {"Material Type", "উপকরণের ধরন", "نوع المادة"}},
    {"category", {"Category", "ক্যাটাগরি", "الفئة"}},
    {"joined_at", {"Joining date", "যোগদানের তারিখ", "تاريخ الانضمام"}},
    {"membership_start_date", {"Membership start date", "সদস্যপদ শুরুর তারিখ", "تاريخ بداية العضوية"}},
    {"membership_expiry_date", {"Membership expiry date", "সদস্যপদের মেয়াদ শেষের তারিখ", "تاريخ انتهاء العضوية"}},
    {"opened_at", {"Issue date", "ইস্যুর তারিখ", "تاريخ الإعارة"}},
    {"due_at", {"Due date", "ফেরতের নির্ধারিত তারিখ", "تاريخ الاستحقاق"}},
    {"closed_at", {"Return date", "ফেরতের তারিখ", "تاريخ الإرجاع"}},
    {"name", {"Name", "নাম", "الاسم"}},
};
constexpr RemapTextRow kRemapFieldFallback{"", {"Field review", "ক্ষেত্র পর্যালোচনা", "مراجعة الحقل"}};

constexpr RemapTextRow kRemapStatusRows[] = {
    {"", {"All", "সব", "الكل"}},
    {"equal", {"Already matches", "আগেই মিলে গেছে", "متطابق مسبقاً"}},
    {"baseline_unknown", {"Earlier value unknown", "আগের মান অজানা", "القيمة السابقة غير معروفة"}},
    {"safe_change", {"Source correction", "উৎসের সংশোধন", "تصحيح المصدر"}},
    {"post_migration_edit", {"Changed after migration", "মাইগ্রেশনের পরে বদলেছে", "تغير بعد الترحيل"}},
    {"missing_target", {"Record missing", "রেকর্ড নেই", "السجل مفقود"}},
    {"applied", {"Applied", "প্রয়োগ হয়েছে", "مطبق"}},
};
constexpr RemapTextRow kRemapStatusFallback{"blocked", {"Blocked", "বন্ধ", "محظور"}};

constexpr RemapTextRow kRemapPhaseRows[] = {
    {"staging", {"Preparing source analysis…", "উৎস বিশ্লেষণ প্রস্তুত হচ্ছে…", "جارٍ إعداد تحليل المصدر…"}},
    {"analyzing", {"Analyzing field corrections…", "ক্ষেত্রের সংশোধন বিশ্লেষণ হচ্ছে…", "جارٍ تحليل تصحيحات الحقول…"}},
    {"applying", {"Applying approved corrections…", "অনুমোদিত সংশোধন প্রয়োগ হচ্ছে…", "جارٍ تطبيق التصحيحات المعتمدة…"}},
    {"exporting", {"Preparing report…", "প্রতিবেদন তৈরি হচ্ছে…", "جارٍ إعداد التقرير…"}},
    {"preparing", {"Preparing preview…", "পূর্বরূপ তৈরি হচ্ছে…", "جارٍ إعداد المعاينة…"}},
};
constexpr RemapTextRow kRemapPhaseFallback{
    "", {"Checking migration history…", "মাইগ্রেশনের ইতিহাস যাচাই হচ্ছে…", "جارٍ التحقق من سجل الترحيل…"}};

constexpr RemapTextRow kRemapErrorRows[] = {
    {"stale_preview",
     {"Records changed after the preview. Refresh the findings and approve a new preview before applying changes.",
      "পূর্বরূপ তৈরির পরে রেকর্ড পরিবর্তিত হয়েছে। ফলাফল রিফ্রেশ করে নতুন পূর্বরূপ অনুমোদন করুন।",
      "تغيرت السجلات بعد المعاينة. حدّث النتائج ووافق على معاينة جديدة قبل تطبيق التغييرات."}},
    {"invalid_source_package",
     {"This is not a supported Remap analysis file. Prepare a new file from the unchanged previous database.",
      "এটি সমর্থিত রিম্যাপ বিশ্লেষণ ফাইল নয়। অপরিবর্তিত পুরোনো ডেটাবেস থেকে নতুন ফাইল প্রস্তুত করুন।",
      "هذا ليس ملف تحليل إعادة تعيين مدعوماً. جهّز ملفاً جديداً من قاعدة البيانات السابقة دون تغيير."}},
    {"cancelled",
     {"Analysis stopped. No corrections were applied.", "বিশ্লেষণ থামানো হয়েছে। কোনো সংশোধন প্রয়োগ করা হয়নি।",
      "توقف التحليل. لم يُطبق أي تصحيح."}},
    {"source_mapping_value_unavailable",
     {"The selected source column is unavailable for at least one record. Keep the suggested mapping or choose an "
      "available column; no current value was cleared.",
      "অন্তত একটি রেকর্ডে নির্বাচিত উৎস কলামটি পাওয়া যায়নি। প্রস্তাবিত ম্যাপিং রাখুন অথবা উপস্থিত কলাম নির্বাচন করুন; বর্তমান "
      "কোনো মান মুছে ফেলা হয়নি।",
      "عمود المصدر المحدد غير متاح لسجل واحد على الأقل. احتفظ بالتعيين المقترح أو اختر عموداً متاحاً؛ لم تُمسح أي قيمة "
      "حالية."}},
};
constexpr RemapTextRow kRemapErrorFallback{
    "",
    {"The operation could not finish. Your current data has not been automatically replaced. Refresh and review the "
     "result before retrying.",
     "কাজটি শেষ করা যায়নি। আপনার বর্তমান তথ্য স্বয়ংক্রিয়ভাবে প্রতিস্থাপন করা হয়নি। আবার চেষ্টা করার আগে রিফ্রেশ করে ফলাফল "
     "দেখুন।",
     "تعذر إكمال العملية. لم تُستبدل بياناتك الحالية تلقائياً. حدّث النتائج وراجعها قبل إعادة المحاولة."}};

std::size_t remapLanguageIndex(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return 0;
        case AppLanguage::Bengali: return 1;
        case AppLanguage::Arabic: return 2;
    }
    return 0;
}

template <std::size_t N>
std::string_view remapLookup(const RemapTextRow (&rows)[N], const RemapTextRow& fallback, AppLanguage language,
                             std::string_view key) {
    const std::size_t index = remapLanguageIndex(language);
    for (const RemapTextRow& row : rows) {
        if (row.key == key) return row.text[index];
    }
    return fallback.text[index];
}

}  // namespace

const MigrationRemapTexts& migrationRemapTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return kRemapEnglish;
        case AppLanguage::Bengali: return kRemapBengali;
        case AppLanguage::Arabic: return kRemapArabic;
    }
    return kRemapEnglish;
}

std::string_view remapFieldText(AppLanguage language, std::string_view field) {
    const auto dot = field.rfind('.');
    const std::string_view key = dot == std::string_view::npos ? field : field.substr(dot + 1);
    return remapLookup(kRemapFieldRows, kRemapFieldFallback, language, key);
}

std::string_view remapStatusText(AppLanguage language, std::string_view status) {
    return remapLookup(kRemapStatusRows, kRemapStatusFallback, language, status);
}

std::string_view remapPhaseText(AppLanguage language, std::string_view phase) {
    return remapLookup(kRemapPhaseRows, kRemapPhaseFallback, language, phase);
}

std::string_view remapErrorText(AppLanguage language, std::string_view code) {
    return remapLookup(kRemapErrorRows, kRemapErrorFallback, language, code);
}

bool remapErrorIsInformation(std::string_view code) { return code == "cancelled"; }

}  // namespace shelvora
