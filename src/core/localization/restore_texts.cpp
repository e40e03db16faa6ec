#include "core/localization/restore_texts.h"

namespace shelvora {
namespace {

constexpr RestoreTexts kRestoreEnglish{
    .restoreFromBackup = "Restore from a backup…",
    .restoreRow = "Restore",
    .chooseArchive = "Choose a backup file",
    .archiveFilter = "Backup files (*.zip)",
    .checkTitle = "Restore from a backup",
    .checkIntro = "Shelvora checks the whole backup before anything changes. Your current data stays as it is until "
                  "the restart.",
    .backupFile = "Backup file",
    .chooseAnother = "Choose another file",
    .recovery = "Recovery key",
    .recoveryHint = "Needed only for a backup made on another computer: the recovery key shown when that computer was "
                    "set up.",
    .inspect = "Check backup",
    .checking = "Checking backup…",
    .cancel = "Cancel",
    .close = "Close",
    .keyRequired = "This backup was made on another computer. Enter that computer's recovery key.",
    .keyWrong = "This recovery key does not open this backup.",
    .invalidKey = "The recovery key is incomplete or contains a typing error.",
    .invalidBackup = "This backup is damaged, incomplete, unsupported, or uses a different recovery key.",
    .cancelled = "Operation cancelled.",
    .busy = "Another backup operation is running. Wait for it to finish.",
    .alreadyPending = "A restore is already waiting for the restart.",
    .fileAccess = "Unable to access the backup files. Check available space and file access, then retry.",
    .failed = "The restore could not be prepared. Try again.",
    .reviewTitle = "Review restore",
    .restoreWarning = "This replaces the current Local setup, including the whole organization and all its libraries. "
                      "The app must restart. Review the backup before continuing.",
    .organization = "Organization",
    .libraries = "Libraries",
    .date = "Date",
    .backupType = "Backup type",
    .full = "Full backup (database and managed files)",
    .databaseOnly = "Database only",
    .confirmation = "Type the displayed code",
    .restoreRestart = "Restore and restart",
    .restoring = "Preparing restore…",
    .restartRequired = "Restart required",
    .restartMessage = "The restore is ready. Restart now to complete it before continuing to use Shelvora.",
    .restart = "Restart Shelvora",
    .working = "Working…",
    .restartFailed = "Shelvora could not restart. Close it and open it again to complete the restore.",
    .startWithCurrentData = "Start with my current data",
    .keyTitle = "Recovery key",
    .keyAdvice = "The recovery key opens this installation's backups on another computer. Keep it somewhere safe "
                 "outside this computer: without it, a backup cannot be restored after this computer is lost.",
    .keyShow = "Show recovery key",
    .keyPassword = "Your password",
    .keyFromSetting = "This installation's recovery key is the value of its SHELVORA_DB_KEY setting. Ask whoever set "
                      "up this computer for it.",
    .keyWrongPassword = "The password is incorrect.",
    .keyUnavailable = "The recovery key cannot be read on this computer.",
    .copy = "Copy",
    .copied = "Copied",
};

constexpr RestoreTexts kRestoreBengali{
    .restoreFromBackup = "ব্যাকআপ থেকে পুনরুদ্ধার…",
    .restoreRow = "পুনরুদ্ধার",
    .chooseArchive = "একটি ব্যাকআপ ফাইল বেছে নিন",
    .archiveFilter = "ব্যাকআপ ফাইল (*.zip)",
    .checkTitle = "ব্যাকআপ থেকে পুনরুদ্ধার",
    .checkIntro = "কিছু পরিবর্তনের আগে Shelvora পুরো ব্যাকআপ যাচাই করে। পুনরায় চালু না হওয়া পর্যন্ত আপনার বর্তমান ডেটা "
                  "যেমন আছে তেমনই থাকবে।",
    .backupFile = "ব্যাকআপ ফাইল",
    .chooseAnother = "অন্য ফাইল বেছে নিন",
    .recovery = "পুনরুদ্ধার কী",
    .recoveryHint = "শুধু অন্য কম্পিউটারে তৈরি ব্যাকআপের জন্য প্রয়োজন: সেই কম্পিউটার সেটআপের সময় দেখানো পুনরুদ্ধার কী।",
    .inspect = "ব্যাকআপ যাচাই করুন",
    .checking = "ব্যাকআপ যাচাই করা হচ্ছে…",
    .cancel = "বাতিল",
    .close = "বন্ধ করুন",
    .keyRequired = "এই ব্যাকআপটি অন্য কম্পিউটারে তৈরি। সেই কম্পিউটারের পুনরুদ্ধার কী লিখুন।",
    .keyWrong = "এই পুনরুদ্ধার কী দিয়ে এই ব্যাকআপ খোলে না।",
    .invalidKey = "পুনরুদ্ধার কী অসম্পূর্ণ বা এতে টাইপের ভুল আছে।",
    .invalidBackup = "এই ব্যাকআপটি ক্ষতিগ্রস্ত, অসম্পূর্ণ, অসমর্থিত অথবা অন্য পুনরুদ্ধার কী ব্যবহার করে।",
    .cancelled = "কাজটি বাতিল করা হয়েছে।",
    .busy = "আরেকটি ব্যাকআপের কাজ চলছে। এটি শেষ হওয়া পর্যন্ত অপেক্ষা করুন।",
    .alreadyPending = "একটি পুনরুদ্ধার ইতিমধ্যে পুনরায় চালুর অপেক্ষায় আছে।",
    .fileAccess = "ব্যাকআপ ফাইলগুলোতে প্রবেশ করা যাচ্ছে না। খালি জায়গা ও ফাইলের অনুমতি দেখে আবার চেষ্টা করুন।",
    .failed = "পুনরুদ্ধার প্রস্তুত করা যায়নি। আবার চেষ্টা করুন।",
    .reviewTitle = "পুনরুদ্ধার পর্যালোচনা",
    .restoreWarning = "এটি পুরো প্রতিষ্ঠান ও এর সব লাইব্রেরিসহ বর্তমান লোকাল সেটআপ প্রতিস্থাপন করবে। অ্যাপটি পুনরায় চালু করতে "
                      "হবে। এগিয়ে যাওয়ার আগে ব্যাকআপটি পর্যালোচনা করুন।",
    .organization = "প্রতিষ্ঠান",
    .libraries = "লাইব্রেরি",
    .date = "তারিখ",
    .backupType = "ব্যাকআপের ধরন",
    .full = "পূর্ণ ব্যাকআপ (ডেটাবেস ও পরিচালিত ফাইল)",
    .databaseOnly = "শুধু ডেটাবেস",
    .confirmation = "দেখানো কোডটি লিখুন",
    .restoreRestart = "পুনরুদ্ধার করে পুনরায় চালু করুন",
    .restoring = "পুনরুদ্ধার প্রস্তুত করা হচ্ছে…",
    .restartRequired = "পুনরায় চালু করা প্রয়োজন",
    .restartMessage = "পুনরুদ্ধার প্রস্তুত। Shelvora আবার ব্যবহারের আগে এটি সম্পন্ন করতে এখনই পুনরায় চালু করুন।",
    .restart = "Shelvora পুনরায় চালু করুন",
    .working = "কাজ চলছে…",
    .restartFailed = "Shelvora পুনরায় চালু হতে পারেনি। পুনরুদ্ধার সম্পন্ন করতে এটি বন্ধ করে আবার খুলুন।",
    .startWithCurrentData = "আমার বর্তমান ডেটা দিয়ে শুরু করুন",
    .keyTitle = "পুনরুদ্ধার কী",
    .keyAdvice = "পুনরুদ্ধার কী দিয়ে এই ইনস্টলেশনের ব্যাকআপ অন্য কম্পিউটারে খোলা যায়। এটি এই কম্পিউটারের বাইরে নিরাপদে রাখুন: "
                 "এটি ছাড়া এই কম্পিউটার হারালে ব্যাকআপ পুনরুদ্ধার করা যাবে না।",
    .keyShow = "পুনরুদ্ধার কী দেখান",
    .keyPassword = "আপনার পাসওয়ার্ড",
    .keyFromSetting = "এই ইনস্টলেশনের পুনরুদ্ধার কী হলো এর SHELVORA_DB_KEY সেটিংয়ের মান। যিনি এই কম্পিউটার সেটআপ করেছেন তাঁর "
                      "কাছে চেয়ে নিন।",
    .keyWrongPassword = "পাসওয়ার্ডটি সঠিক নয়।",
    .keyUnavailable = "এই কম্পিউটারে পুনরুদ্ধার কী পড়া যাচ্ছে না।",
    .copy = "কপি",
    .copied = "কপি হয়েছে",
};

constexpr RestoreTexts kRestoreArabic{
    .restoreFromBackup = "الاستعادة من نسخة احتياطية…",
    .restoreRow = "استعادة",
    .chooseArchive = "اختر ملف نسخة احتياطية",
    .archiveFilter = "ملفات النسخ الاحتياطية (*.zip)",
    .checkTitle = "الاستعادة من نسخة احتياطية",
    .checkIntro = "يفحص Shelvora النسخة الاحتياطية كاملة قبل أي تغيير. تبقى بياناتك الحالية كما هي حتى إعادة التشغيل.",
    .backupFile = "ملف النسخة الاحتياطية",
    .chooseAnother = "اختر ملفًا آخر",
    .recovery = "مفتاح الاسترداد",
    .recoveryHint = "مطلوب فقط لنسخة احتياطية أُنشئت على حاسوب آخر: مفتاح الاسترداد الذي ظهر عند إعداد ذلك الحاسوب.",
    .inspect = "فحص النسخة الاحتياطية",
    .checking = "جارٍ فحص النسخة الاحتياطية…",
    .cancel = "إلغاء",
    .close = "إغلاق",
    .keyRequired = "أُنشئت هذه النسخة الاحتياطية على حاسوب آخر. أدخل مفتاح الاسترداد الخاص بذلك الحاسوب.",
    .keyWrong = "مفتاح الاسترداد هذا لا يفتح هذه النسخة الاحتياطية.",
    .invalidKey = "مفتاح الاسترداد غير مكتمل أو يحتوي على خطأ في الكتابة.",
    .invalidBackup = "هذه النسخة الاحتياطية تالفة أو غير مكتملة أو غير مدعومة أو تستخدم مفتاح استرداد مختلفًا.",
    .cancelled = "تم إلغاء العملية.",
    .busy = "هناك عملية نسخ احتياطي أخرى قيد التشغيل. انتظر حتى تنتهي.",
    .alreadyPending = "هناك استعادة تنتظر إعادة التشغيل بالفعل.",
    .fileAccess = "تعذر الوصول إلى ملفات النسخ الاحتياطي. تحقق من المساحة المتاحة وصلاحيات الملفات ثم أعد المحاولة.",
    .failed = "تعذر تجهيز الاستعادة. حاول مرة أخرى.",
    .reviewTitle = "مراجعة الاستعادة",
    .restoreWarning = "سيؤدي هذا إلى استبدال الإعداد المحلي الحالي، بما في ذلك المؤسسة كاملة وجميع مكتباتها. يجب إعادة تشغيل "
                      "التطبيق. راجع النسخة الاحتياطية قبل المتابعة.",
    .organization = "المؤسسة",
    .libraries = "المكتبات",
    .date = "التاريخ",
    .backupType = "نوع النسخة الاحتياطية",
    .full = "نسخة كاملة (قاعدة البيانات والملفات المُدارة)",
    .databaseOnly = "قاعدة البيانات فقط",
    .confirmation = "اكتب الرمز المعروض",
    .restoreRestart = "الاستعادة وإعادة التشغيل",
    .restoring = "جارٍ تجهيز الاستعادة…",
    .restartRequired = "إعادة التشغيل مطلوبة",
    .restartMessage = "الاستعادة جاهزة. أعد التشغيل الآن لإكمالها قبل متابعة استخدام Shelvora.",
    .restart = "إعادة تشغيل Shelvora",
    .working = "جارٍ العمل…",
    .restartFailed = "تعذرت إعادة تشغيل Shelvora. أغلقه وافتحه مرة أخرى لإكمال الاستعادة.",
    .startWithCurrentData = "البدء ببياناتي الحالية",
    .keyTitle = "مفتاح الاسترداد",
    .keyAdvice = "يفتح مفتاح الاسترداد النسخ الاحتياطية لهذا التثبيت على حاسوب آخر. احفظه في مكان آمن خارج هذا الحاسوب: "
                 "بدونه لا يمكن استعادة نسخة احتياطية بعد فقدان هذا الحاسوب.",
    .keyShow = "عرض مفتاح الاسترداد",
    .keyPassword = "كلمة المرور الخاصة بك",
    .keyFromSetting = "مفتاح الاسترداد لهذا التثبيت هو قيمة الإعداد SHELVORA_DB_KEY. اطلبه ممن أعدّ هذا الحاسوب.",
    .keyWrongPassword = "كلمة المرور غير صحيحة.",
    .keyUnavailable = "تعذرت قراءة مفتاح الاسترداد على هذا الحاسوب.",
    .copy = "نسخ",
    .copied = "تم النسخ",
};

}  // namespace

const RestoreTexts& restoreTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return kRestoreEnglish;
        case AppLanguage::Bengali: return kRestoreBengali;
        case AppLanguage::Arabic: break;
    }
    return kRestoreArabic;
}

}  // namespace shelvora
