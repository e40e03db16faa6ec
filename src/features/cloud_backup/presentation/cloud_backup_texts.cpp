#include "features/cloud_backup/presentation/cloud_backup_texts.h"

#include <array>

#include "core/localization/app_localizations.h"

namespace shelvora {
namespace {

using CloudBackupTextRow = CloudBackupTextEntry;

// The keys after "acknowledge" are this installation's own: the damaged settings file and the
// administrator's password that guards the stored recovery key.
constexpr std::array kCloudBackupEnglish = {
    CloudBackupTextRow{"title", "Cloud backup"},
    CloudBackupTextRow{"callback", "Cloud account connected. You can close this window and return to Shelvora."},
    CloudBackupTextRow{"provider", "Cloud storage"},
    CloudBackupTextRow{"save", "Save settings"},
    CloudBackupTextRow{"saved", "Backup settings saved."},
    CloudBackupTextRow{"cancel", "Cancel"},
    CloudBackupTextRow{"close", "Close"},
    CloudBackupTextRow{"connect", "Connect account"},
    CloudBackupTextRow{"disconnect", "Disconnect"},
    CloudBackupTextRow{"disconnectConfirm",
      "Disconnect this cloud account and pause its automatic backups? Existing cloud backups will remain."},
    CloudBackupTextRow{"connected", "Connected"},
    CloudBackupTextRow{"disconnected", "Not connected"},
    CloudBackupTextRow{"expired", "Reconnect your cloud account."},
    CloudBackupTextRow{"unavailable", "Cloud connection is not available in this installation."},
    CloudBackupTextRow{"saveFirst", "Save the selected settings before connecting or starting a backup."},
    CloudBackupTextRow{"automatic", "Automatic backups"},
    CloudBackupTextRow{"foreground",
      "Automatic backups run while this app is open and the administrator who enabled them is signed in. One missed "
      "backup runs when available again."},
    CloudBackupTextRow{"interval", "Interval (hours)"},
    CloudBackupTextRow{"retention", "Backups to retain"},
    CloudBackupTextRow{"limits", "Interval: 1–168 hours. Retention: 1–100 verified backups from this setup."},
    CloudBackupTextRow{"full", "Full backup (database and managed files)"},
    CloudBackupTextRow{"databaseOnly", "Database only"},
    CloudBackupTextRow{"recovery", "Recovery key"},
    CloudBackupTextRow{"keyWarning",
      "Keep your recovery key somewhere safe outside this computer. Without it, your encrypted backups cannot be "
      "recovered. Brevant cannot recover or reset this key."},
    CloudBackupTextRow{"createKey", "Create recovery key"},
    CloudBackupTextRow{"importKey", "Use existing recovery key"},
    CloudBackupTextRow{"viewKey", "View recovery key"},
    CloudBackupTextRow{"keyReady", "Recovery key saved securely on this device."},
    CloudBackupTextRow{"keyConfirm", "Re-enter the recovery key"},
    CloudBackupTextRow{"keyMismatch", "Enter the same complete recovery key in both fields."},
    CloudBackupTextRow{"confirmSaved", "I saved my recovery key"},
    CloudBackupTextRow{"copy", "Copy"},
    CloudBackupTextRow{"copied", "Copied"},
    CloudBackupTextRow{"backupNow", "Back up now"},
    CloudBackupTextRow{"backupComplete", "Cloud backup uploaded and verified."},
    CloudBackupTextRow{"upToDate", "Your cloud backup is already up to date."},
    CloudBackupTextRow{"retentionWarning",
      "The new backup was verified, but some older backups could not be removed. They remain safely stored; cleanup "
      "can retry after the next verified backup."},
    CloudBackupTextRow{"lastSuccess", "Last successful backup"},
    CloudBackupTextRow{"never", "No successful backup yet"},
    CloudBackupTextRow{"history", "Cloud backups"},
    CloudBackupTextRow{"refresh", "Refresh"},
    CloudBackupTextRow{"previous", "Previous"},
    CloudBackupTextRow{"next", "Next"},
    CloudBackupTextRow{"empty", "No cloud backups found."},
    CloudBackupTextRow{"backup", "Backup"},
    CloudBackupTextRow{"date", "Date"},
    CloudBackupTextRow{"size", "Size"},
    CloudBackupTextRow{"actions", "Actions"},
    CloudBackupTextRow{"restore", "Restore"},
    CloudBackupTextRow{"restoreKey",
      "Enter the recovery key used for this backup. On another device, use the key you saved when setting up the "
      "backup."},
    CloudBackupTextRow{"useDeviceKey", "Use this device’s saved key"},
    CloudBackupTextRow{"inspect", "Check backup"},
    CloudBackupTextRow{"restorePreview", "Review restore"},
    CloudBackupTextRow{"organization", "Organization"},
    CloudBackupTextRow{"libraries", "Libraries"},
    CloudBackupTextRow{"backupType", "Backup type"},
    CloudBackupTextRow{"restoreWarning",
      "This replaces the current Local setup, including the whole organization and all its libraries. The app must "
      "restart. Review the backup before continuing."},
    CloudBackupTextRow{"confirmation", "Type the displayed code"},
    CloudBackupTextRow{"restoreRestart", "Restore and restart"},
    CloudBackupTextRow{"restartRequired", "Restart required"},
    CloudBackupTextRow{"restartMessage", "The restore is ready. Restart now to complete it before continuing to use Shelvora."},
    CloudBackupTextRow{"restart", "Restart Shelvora"},
    CloudBackupTextRow{"startupBlockedTitle", "Restore needs attention"},
    CloudBackupTextRow{"startupBlockedBody",
      "Shelvora could not safely finish the restore. Your recovery copies have been kept. Restart to retry, or contact "
      "your organization administrator."},
    CloudBackupTextRow{"working", "Working…"},
    CloudBackupTextRow{"preparing", "Preparing backup…"},
    CloudBackupTextRow{"encrypting", "Encrypting backup…"},
    CloudBackupTextRow{"uploading", "Uploading backup…"},
    CloudBackupTextRow{"verifying", "Verifying cloud backup…"},
    CloudBackupTextRow{"downloading", "Downloading backup…"},
    CloudBackupTextRow{"decrypting", "Decrypting and checking backup…"},
    CloudBackupTextRow{"restoring", "Preparing restore…"},
    CloudBackupTextRow{"connecting", "Waiting for cloud sign-in…"},
    CloudBackupTextRow{"cancelled", "Operation cancelled."},
    CloudBackupTextRow{"failed", "The operation could not be completed. Check your connection and try again."},
    CloudBackupTextRow{"invalidKey", "The recovery key is incomplete or contains a typing error."},
    CloudBackupTextRow{"invalidBackup", "This backup is damaged, incomplete, unsupported, or uses a different recovery key."},
    CloudBackupTextRow{"newerBackup", "This backup was made by a newer version of Shelvora. Update Shelvora on this computer, then restore it."},
    CloudBackupTextRow{"foreignSchema", "This backup's database holds objects that Shelvora does not make: it was changed outside Shelvora and cannot be restored."},
    CloudBackupTextRow{"keyRequired", "Save a recovery key before enabling cloud backups."},
    CloudBackupTextRow{"connectionRequired", "Connect your cloud account before continuing."},
    CloudBackupTextRow{"permissionRequired", "Sign in as the Local setup administrator to manage cloud backups."},
    CloudBackupTextRow{"fileAccess", "Unable to access the backup files. Check available space and file access, then retry."},
    CloudBackupTextRow{"busy", "Another backup operation is running. Wait for it to finish."},
    CloudBackupTextRow{"discard", "Discard changes?"},
    CloudBackupTextRow{"discardMessage", "Your unsaved backup settings will be lost."},
    CloudBackupTextRow{"done", "Done"},
    CloudBackupTextRow{"invalidSettings", "Enter an interval of 1–168 hours and a retention count of 1–100."},
    CloudBackupTextRow{"acknowledge", "Continue"},
    CloudBackupTextRow{"settingsDamaged",
      "The saved cloud backup settings were damaged and have been kept aside. Retry to start again with a new backup "
      "set."},
    CloudBackupTextRow{"password", "Administrator password"},
    CloudBackupTextRow{"passwordPrompt", "Enter your administrator password to use the recovery key saved on this device."},
    CloudBackupTextRow{"passwordIncorrect", "The password is incorrect."},
};

constexpr std::array kCloudBackupBengali = {
    CloudBackupTextRow{"title", "ক্লাউড ব্যাকআপ"},
    CloudBackupTextRow{"callback", "ক্লাউড অ্যাকাউন্ট সংযুক্ত হয়েছে। আপনি এই উইন্ডোটি বন্ধ করে Shelvora-তে ফিরে যেতে পারেন।"},
    CloudBackupTextRow{"provider", "ক্লাউড স্টোরেজ"},
    CloudBackupTextRow{"save", "সেটিংস সংরক্ষণ করুন"},
    CloudBackupTextRow{"saved", "ব্যাকআপ সেটিংস সংরক্ষিত হয়েছে।"},
    CloudBackupTextRow{"cancel", "বাতিল"},
    CloudBackupTextRow{"close", "বন্ধ করুন"},
    CloudBackupTextRow{"connect", "অ্যাকাউন্ট সংযুক্ত করুন"},
    CloudBackupTextRow{"disconnect", "সংযোগ বিচ্ছিন্ন করুন"},
    CloudBackupTextRow{"disconnectConfirm",
      "এই ক্লাউড অ্যাকাউন্টের সংযোগ বিচ্ছিন্ন করে এর স্বয়ংক্রিয় ব্যাকআপ বিরতিতে রাখবেন? বিদ্যমান ক্লাউড ব্যাকআপগুলো থেকে যাবে।"},
    CloudBackupTextRow{"connected", "সংযুক্ত"},
    CloudBackupTextRow{"disconnected", "সংযুক্ত নয়"},
    CloudBackupTextRow{"expired", "আপনার ক্লাউড অ্যাকাউন্ট আবার সংযুক্ত করুন।"},
    CloudBackupTextRow{"unavailable", "এই ইনস্টলেশনে ক্লাউড সংযোগ উপলভ্য নয়।"},
    CloudBackupTextRow{"saveFirst", "সংযোগ করার বা ব্যাকআপ শুরু করার আগে নির্বাচিত সেটিংস সংরক্ষণ করুন।"},
    CloudBackupTextRow{"automatic", "স্বয়ংক্রিয় ব্যাকআপ"},
    CloudBackupTextRow{"foreground",
      "অ্যাপটি খোলা থাকলে এবং যে প্রশাসক এগুলো চালু করেছেন তিনি সাইন ইন থাকলে স্বয়ংক্রিয় ব্যাকআপ চলে। একটি বাদ পড়া ব্যাকআপ "
      "আবার সুযোগ পেলে চলে।"},
    CloudBackupTextRow{"interval", "বিরতি (ঘণ্টা)"},
    CloudBackupTextRow{"retention", "রাখার মতো ব্যাকআপ"},
    CloudBackupTextRow{"limits", "বিরতি: ১–১৬৮ ঘণ্টা। সংরক্ষণ: এই সেটআপের ১–১০০টি যাচাই করা ব্যাকআপ।"},
    CloudBackupTextRow{"full", "পূর্ণ ব্যাকআপ (ডাটাবেস ও পরিচালিত ফাইল)"},
    CloudBackupTextRow{"databaseOnly", "শুধু ডাটাবেস"},
    CloudBackupTextRow{"recovery", "রিকভারি কী"},
    CloudBackupTextRow{"keyWarning",
      "আপনার রিকভারি কী এই কম্পিউটারের বাইরে নিরাপদ কোথাও রাখুন। এটি ছাড়া আপনার এনক্রিপ্ট করা ব্যাকআপ পুনরুদ্ধার করা যাবে না। "
      "Brevant এই কী পুনরুদ্ধার বা রিসেট করতে পারে না।"},
    CloudBackupTextRow{"createKey", "রিকভারি কী তৈরি করুন"},
    CloudBackupTextRow{"importKey", "বিদ্যমান রিকভারি কী ব্যবহার করুন"},
    CloudBackupTextRow{"viewKey", "রিকভারি কী দেখুন"},
    CloudBackupTextRow{"keyReady", "রিকভারি কী এই ডিভাইসে নিরাপদে সংরক্ষিত হয়েছে।"},
    CloudBackupTextRow{"keyConfirm", "রিকভারি কী আবার লিখুন"},
    CloudBackupTextRow{"keyMismatch", "দুটি ঘরেই একই সম্পূর্ণ রিকভারি কী লিখুন।"},
    CloudBackupTextRow{"confirmSaved", "আমি আমার রিকভারি কী সংরক্ষণ করেছি"},
    CloudBackupTextRow{"copy", "কপি করুন"},
    CloudBackupTextRow{"copied", "কপি হয়েছে"},
    CloudBackupTextRow{"backupNow", "এখনই ব্যাকআপ নিন"},
    CloudBackupTextRow{"backupComplete", "ক্লাউড ব্যাকআপ আপলোড ও যাচাই করা হয়েছে।"},
    CloudBackupTextRow{"upToDate", "আপনার ক্লাউড ব্যাকআপ ইতিমধ্যে হালনাগাদ।"},
    CloudBackupTextRow{"retentionWarning",
      "নতুন ব্যাকআপ যাচাই হয়েছে, কিন্তু কিছু পুরোনো ব্যাকআপ সরানো যায়নি। সেগুলো নিরাপদে রয়েছে; পরের যাচাই করা ব্যাকআপের পরে "
      "পরিষ্কারের চেষ্টা আবার হবে।"},
    CloudBackupTextRow{"lastSuccess", "সর্বশেষ সফল ব্যাকআপ"},
    CloudBackupTextRow{"never", "এখনও কোনো সফল ব্যাকআপ নেই"},
    CloudBackupTextRow{"history", "ক্লাউড ব্যাকআপ"},
    CloudBackupTextRow{"refresh", "রিফ্রেশ"},
    CloudBackupTextRow{"previous", "আগের"},
    CloudBackupTextRow{"next", "পরের"},
    CloudBackupTextRow{"empty", "কোনো ক্লাউড ব্যাকআপ পাওয়া যায়নি।"},
    CloudBackupTextRow{"backup", "ব্যাকআপ"},
    CloudBackupTextRow{"date", "তারিখ"},
    CloudBackupTextRow{"size", "আকার"},
    CloudBackupTextRow{"actions", "কার্যক্রম"},
    CloudBackupTextRow{"restore", "পুনরুদ্ধার"},
    CloudBackupTextRow{"restoreKey",
      "এই ব্যাকআপের জন্য ব্যবহৃত রিকভারি কী লিখুন। অন্য ডিভাইসে, ব্যাকআপ সেটআপের সময় সংরক্ষিত কী ব্যবহার করুন।"},
    CloudBackupTextRow{"useDeviceKey", "এই ডিভাইসে সংরক্ষিত কী ব্যবহার করুন"},
    CloudBackupTextRow{"inspect", "ব্যাকআপ যাচাই করুন"},
    CloudBackupTextRow{"restorePreview", "পুনরুদ্ধার পর্যালোচনা"},
    CloudBackupTextRow{"organization", "প্রতিষ্ঠান"},
    CloudBackupTextRow{"libraries", "লাইব্রেরি"},
    CloudBackupTextRow{"backupType", "ব্যাকআপের ধরন"},
    CloudBackupTextRow{"restoreWarning",
      "এটি পুরো প্রতিষ্ঠান ও এর সব লাইব্রেরিসহ বর্তমান লোকাল সেটআপ প্রতিস্থাপন করবে। অ্যাপটি পুনরায় চালু করতে হবে। "
      "চালিয়ে যাওয়ার আগে ব্যাকআপটি পর্যালোচনা করুন।"},
    CloudBackupTextRow{"confirmation", "প্রদর্শিত কোডটি লিখুন"},
    CloudBackupTextRow{"restoreRestart", "পুনরুদ্ধার করে পুনরায় চালু করুন"},
    CloudBackupTextRow{"restartRequired", "পুনরায় চালু করা প্রয়োজন"},
    CloudBackupTextRow{"restartMessage", "পুনরুদ্ধার প্রস্তুত। Shelvora ব্যবহার চালিয়ে যাওয়ার আগে এটি সম্পন্ন করতে এখনই পুনরায় চালু করুন।"},
    CloudBackupTextRow{"restart", "Shelvora পুনরায় চালু করুন"},
    CloudBackupTextRow{"startupBlockedTitle", "পুনরুদ্ধারে মনোযোগ প্রয়োজন"},
    CloudBackupTextRow{"startupBlockedBody",
      "Shelvora নিরাপদে পুনরুদ্ধার শেষ করতে পারেনি। আপনার রিকভারি কপিগুলো রাখা হয়েছে। আবার চেষ্টা করতে পুনরায় চালু করুন, "
      "অথবা আপনার প্রতিষ্ঠানের প্রশাসকের সঙ্গে যোগাযোগ করুন।"},
    CloudBackupTextRow{"working", "কাজ চলছে…"},
    CloudBackupTextRow{"preparing", "ব্যাকআপ প্রস্তুত হচ্ছে…"},
    CloudBackupTextRow{"encrypting", "ব্যাকআপ এনক্রিপ্ট হচ্ছে…"},
    CloudBackupTextRow{"uploading", "ব্যাকআপ আপলোড হচ্ছে…"},
    CloudBackupTextRow{"verifying", "ক্লাউড ব্যাকআপ যাচাই হচ্ছে…"},
    CloudBackupTextRow{"downloading", "ব্যাকআপ ডাউনলোড হচ্ছে…"},
    CloudBackupTextRow{"decrypting", "ব্যাকআপ ডিক্রিপ্ট ও যাচাই হচ্ছে…"},
    CloudBackupTextRow{"restoring", "পুনরুদ্ধার প্রস্তুত হচ্ছে…"},
    CloudBackupTextRow{"connecting", "ক্লাউড সাইন-ইনের অপেক্ষায়…"},
    CloudBackupTextRow{"cancelled", "কাজটি বাতিল করা হয়েছে।"},
    CloudBackupTextRow{"failed", "কাজটি সম্পন্ন করা যায়নি। আপনার সংযোগ পরীক্ষা করে আবার চেষ্টা করুন।"},
    CloudBackupTextRow{"invalidKey", "রিকভারি কী অসম্পূর্ণ বা এতে টাইপের ভুল আছে।"},
    CloudBackupTextRow{"invalidBackup", "এই ব্যাকআপটি ক্ষতিগ্রস্ত, অসম্পূর্ণ, অসমর্থিত, অথবা অন্য রিকভারি কী ব্যবহার করে।"},
    CloudBackupTextRow{"newerBackup", "এই ব্যাকআপটি Shelvora-এর নতুন সংস্করণে তৈরি। এই কম্পিউটারে Shelvora হালনাগাদ করে তারপর পুনরুদ্ধার করুন।"},
    CloudBackupTextRow{"foreignSchema", "এই ব্যাকআপের ডেটাবেসে এমন বস্তু আছে যা Shelvora তৈরি করে না: এটি Shelvora-এর বাইরে পরিবর্তন করা হয়েছে এবং পুনরুদ্ধার করা যাবে না।"},
    CloudBackupTextRow{"keyRequired", "ক্লাউড ব্যাকআপ চালু করার আগে একটি রিকভারি কী সংরক্ষণ করুন।"},
    CloudBackupTextRow{"connectionRequired", "চালিয়ে যাওয়ার আগে আপনার ক্লাউড অ্যাকাউন্ট সংযুক্ত করুন।"},
    CloudBackupTextRow{"permissionRequired", "ক্লাউড ব্যাকআপ পরিচালনা করতে লোকাল সেটআপের প্রশাসক হিসেবে সাইন ইন করুন।"},
    CloudBackupTextRow{"fileAccess", "ব্যাকআপ ফাইলগুলোতে প্রবেশ করা যাচ্ছে না। উপলভ্য জায়গা ও ফাইলে প্রবেশাধিকার পরীক্ষা করে আবার চেষ্টা করুন।"},
    CloudBackupTextRow{"busy", "আরেকটি ব্যাকআপের কাজ চলছে। এটি শেষ হওয়া পর্যন্ত অপেক্ষা করুন।"},
    CloudBackupTextRow{"discard", "পরিবর্তনগুলো বাদ দেবেন?"},
    CloudBackupTextRow{"discardMessage", "আপনার সংরক্ষণ না করা ব্যাকআপ সেটিংস হারিয়ে যাবে।"},
    CloudBackupTextRow{"done", "সম্পন্ন"},
    CloudBackupTextRow{"invalidSettings", "১–১৬৮ ঘণ্টার বিরতি এবং ১–১০০ সংরক্ষণ সংখ্যা লিখুন।"},
    CloudBackupTextRow{"acknowledge", "চালিয়ে যান"},
    CloudBackupTextRow{"settingsDamaged",
      "সংরক্ষিত ক্লাউড ব্যাকআপ সেটিংস ক্ষতিগ্রস্ত ছিল এবং আলাদা করে রাখা হয়েছে। নতুন ব্যাকআপ সেট দিয়ে আবার শুরু করতে আবার চেষ্টা করুন।"},
    CloudBackupTextRow{"password", "প্রশাসকের পাসওয়ার্ড"},
    CloudBackupTextRow{"passwordPrompt", "এই ডিভাইসে সংরক্ষিত রিকভারি কী ব্যবহার করতে আপনার প্রশাসকের পাসওয়ার্ড লিখুন।"},
    CloudBackupTextRow{"passwordIncorrect", "পাসওয়ার্ডটি সঠিক নয়।"},
};

constexpr std::array kCloudBackupArabic = {
    CloudBackupTextRow{"title", "النسخ الاحتياطي السحابي"},
    CloudBackupTextRow{"callback", "تم ربط الحساب السحابي. يمكنك إغلاق هذه النافذة والعودة إلى Shelvora."},
    CloudBackupTextRow{"provider", "التخزين السحابي"},
    CloudBackupTextRow{"save", "حفظ الإعدادات"},
    CloudBackupTextRow{"saved", "تم حفظ إعدادات النسخ الاحتياطي."},
    CloudBackupTextRow{"cancel", "إلغاء"},
    CloudBackupTextRow{"close", "إغلاق"},
    CloudBackupTextRow{"connect", "ربط الحساب"},
    CloudBackupTextRow{"disconnect", "قطع الاتصال"},
    CloudBackupTextRow{"disconnectConfirm",
      "هل تريد قطع الاتصال بهذا الحساب السحابي وإيقاف نسخه الاحتياطية التلقائية مؤقتًا؟ ستبقى النسخ الاحتياطية السحابية الحالية."},
    CloudBackupTextRow{"connected", "متصل"},
    CloudBackupTextRow{"disconnected", "غير متصل"},
    CloudBackupTextRow{"expired", "أعد ربط حسابك السحابي."},
    CloudBackupTextRow{"unavailable", "الاتصال السحابي غير متاح في هذا التثبيت."},
    CloudBackupTextRow{"saveFirst", "احفظ الإعدادات المحددة قبل الربط أو بدء نسخة احتياطية."},
    CloudBackupTextRow{"automatic", "النسخ الاحتياطي التلقائي"},
    CloudBackupTextRow{"foreground",
      "تعمل النسخ الاحتياطية التلقائية ما دام هذا التطبيق مفتوحًا والمسؤول الذي فعّلها مسجلًا دخوله. تُنفَّذ نسخة فائتة واحدة "
      "عند الإتاحة مجددًا."},
    CloudBackupTextRow{"interval", "الفاصل (بالساعات)"},
    CloudBackupTextRow{"retention", "عدد النسخ المحتفظ بها"},
    CloudBackupTextRow{"limits", "الفاصل: 1–168 ساعة. الاحتفاظ: 1–100 نسخة احتياطية موثقة من هذا الإعداد."},
    CloudBackupTextRow{"full", "نسخة كاملة (قاعدة البيانات والملفات المُدارة)"},
    CloudBackupTextRow{"databaseOnly", "قاعدة البيانات فقط"},
    CloudBackupTextRow{"recovery", "مفتاح الاسترداد"},
    CloudBackupTextRow{"keyWarning",
      "احتفظ بمفتاح الاسترداد في مكان آمن خارج هذا الحاسوب. بدونه لا يمكن استرداد نسخك الاحتياطية المشفرة. لا تستطيع Brevant "
      "استرداد هذا المفتاح أو إعادة تعيينه."},
    CloudBackupTextRow{"createKey", "إنشاء مفتاح استرداد"},
    CloudBackupTextRow{"importKey", "استخدام مفتاح استرداد موجود"},
    CloudBackupTextRow{"viewKey", "عرض مفتاح الاسترداد"},
    CloudBackupTextRow{"keyReady", "تم حفظ مفتاح الاسترداد بأمان على هذا الجهاز."},
    CloudBackupTextRow{"keyConfirm", "أعد إدخال مفتاح الاسترداد"},
    CloudBackupTextRow{"keyMismatch", "أدخل مفتاح الاسترداد الكامل نفسه في الحقلين."},
    CloudBackupTextRow{"confirmSaved", "لقد حفظت مفتاح الاسترداد"},
    CloudBackupTextRow{"copy", "نسخ"},
    CloudBackupTextRow{"copied", "تم النسخ"},
    CloudBackupTextRow{"backupNow", "نسخ احتياطي الآن"},
    CloudBackupTextRow{"backupComplete", "تم رفع النسخة الاحتياطية السحابية والتحقق منها."},
    CloudBackupTextRow{"upToDate", "نسختك الاحتياطية السحابية محدّثة بالفعل."},
    CloudBackupTextRow{"retentionWarning",
      "تم التحقق من النسخة الجديدة، لكن تعذّر حذف بعض النسخ الأقدم. ما زالت محفوظة بأمان؛ ويمكن إعادة محاولة التنظيف بعد النسخة "
      "الموثقة التالية."},
    CloudBackupTextRow{"lastSuccess", "آخر نسخة احتياطية ناجحة"},
    CloudBackupTextRow{"never", "لا توجد نسخة احتياطية ناجحة بعد"},
    CloudBackupTextRow{"history", "النسخ الاحتياطية السحابية"},
    CloudBackupTextRow{"refresh", "تحديث"},
    CloudBackupTextRow{"previous", "السابق"},
    CloudBackupTextRow{"next", "التالي"},
    CloudBackupTextRow{"empty", "لم يتم العثور على نسخ احتياطية سحابية."},
    CloudBackupTextRow{"backup", "النسخة الاحتياطية"},
    CloudBackupTextRow{"date", "التاريخ"},
    CloudBackupTextRow{"size", "الحجم"},
    CloudBackupTextRow{"actions", "الإجراءات"},
    CloudBackupTextRow{"restore", "استعادة"},
    CloudBackupTextRow{"restoreKey",
      "أدخل مفتاح الاسترداد المستخدم لهذه النسخة. على جهاز آخر، استخدم المفتاح الذي حفظته عند إعداد النسخ الاحتياطي."},
    CloudBackupTextRow{"useDeviceKey", "استخدام المفتاح المحفوظ على هذا الجهاز"},
    CloudBackupTextRow{"inspect", "فحص النسخة الاحتياطية"},
    CloudBackupTextRow{"restorePreview", "مراجعة الاستعادة"},
    CloudBackupTextRow{"organization", "المؤسسة"},
    CloudBackupTextRow{"libraries", "المكتبات"},
    CloudBackupTextRow{"backupType", "نوع النسخة الاحتياطية"},
    CloudBackupTextRow{"restoreWarning",
      "سيستبدل هذا الإعداد المحلي الحالي، بما في ذلك المؤسسة كاملة وجميع مكتباتها. يجب إعادة تشغيل التطبيق. راجع النسخة "
      "الاحتياطية قبل المتابعة."},
    CloudBackupTextRow{"confirmation", "اكتب الرمز المعروض"},
    CloudBackupTextRow{"restoreRestart", "استعادة وإعادة تشغيل"},
    CloudBackupTextRow{"restartRequired", "إعادة التشغيل مطلوبة"},
    CloudBackupTextRow{"restartMessage", "الاستعادة جاهزة. أعد التشغيل الآن لإكمالها قبل متابعة استخدام Shelvora."},
    CloudBackupTextRow{"restart", "إعادة تشغيل Shelvora"},
    CloudBackupTextRow{"startupBlockedTitle", "الاستعادة تحتاج إلى انتباه"},
    CloudBackupTextRow{"startupBlockedBody",
      "تعذّر على Shelvora إكمال الاستعادة بأمان. تم الاحتفاظ بنسخ الاسترداد. أعد التشغيل للمحاولة مجددًا، أو تواصل مع مسؤول "
      "مؤسستك."},
    CloudBackupTextRow{"working", "جارٍ العمل…"},
    CloudBackupTextRow{"preparing", "جارٍ تجهيز النسخة الاحتياطية…"},
    CloudBackupTextRow{"encrypting", "جارٍ تشفير النسخة الاحتياطية…"},
    CloudBackupTextRow{"uploading", "جارٍ رفع النسخة الاحتياطية…"},
    CloudBackupTextRow{"verifying", "جارٍ التحقق من النسخة السحابية…"},
    CloudBackupTextRow{"downloading", "جارٍ تنزيل النسخة الاحتياطية…"},
    CloudBackupTextRow{"decrypting", "جارٍ فك التشفير وفحص النسخة…"},
    CloudBackupTextRow{"restoring", "جارٍ تجهيز الاستعادة…"},
    CloudBackupTextRow{"connecting", "في انتظار تسجيل الدخول السحابي…"},
    CloudBackupTextRow{"cancelled", "تم إلغاء العملية."},
    CloudBackupTextRow{"failed", "تعذّر إكمال العملية. تحقق من اتصالك وحاول مرة أخرى."},
    CloudBackupTextRow{"invalidKey", "مفتاح الاسترداد غير مكتمل أو يحتوي على خطأ في الكتابة."},
    CloudBackupTextRow{"invalidBackup", "هذه النسخة تالفة أو غير مكتملة أو غير مدعومة أو تستخدم مفتاح استرداد مختلفًا."},
    CloudBackupTextRow{"newerBackup", "أُنشئت هذه النسخة الاحتياطية بإصدار أحدث من Shelvora. حدّث Shelvora على هذا الحاسوب ثم استعدها."},
    CloudBackupTextRow{"foreignSchema", "تحتوي قاعدة بيانات هذه النسخة الاحتياطية على عناصر لا ينشئها Shelvora: لقد عُدّلت خارج Shelvora ولا يمكن استعادتها."},
    CloudBackupTextRow{"keyRequired", "احفظ مفتاح استرداد قبل تفعيل النسخ الاحتياطي السحابي."},
    CloudBackupTextRow{"connectionRequired", "اربط حسابك السحابي قبل المتابعة."},
    CloudBackupTextRow{"permissionRequired", "سجّل الدخول بصفتك مسؤول الإعداد المحلي لإدارة النسخ الاحتياطية السحابية."},
    CloudBackupTextRow{"fileAccess", "تعذّر الوصول إلى ملفات النسخ الاحتياطي. تحقق من المساحة المتاحة وصلاحيات الملفات ثم أعد المحاولة."},
    CloudBackupTextRow{"busy", "هناك عملية نسخ احتياطي أخرى قيد التشغيل. انتظر حتى تنتهي."},
    CloudBackupTextRow{"discard", "تجاهل التغييرات؟"},
    CloudBackupTextRow{"discardMessage", "ستفقد إعدادات النسخ الاحتياطي غير المحفوظة."},
    CloudBackupTextRow{"done", "تم"},
    CloudBackupTextRow{"invalidSettings", "أدخل فاصلًا من 1 إلى 168 ساعة وعدد احتفاظ من 1 إلى 100."},
    CloudBackupTextRow{"acknowledge", "متابعة"},
    CloudBackupTextRow{"settingsDamaged",
      "كانت إعدادات النسخ الاحتياطي السحابي المحفوظة تالفة وتم الاحتفاظ بها جانبًا. أعد المحاولة للبدء من جديد بمجموعة نسخ جديدة."},
    CloudBackupTextRow{"password", "كلمة مرور المسؤول"},
    CloudBackupTextRow{"passwordPrompt", "أدخل كلمة مرور المسؤول لاستخدام مفتاح الاسترداد المحفوظ على هذا الجهاز."},
    CloudBackupTextRow{"passwordIncorrect", "كلمة المرور غير صحيحة."},
};

static_assert(kCloudBackupEnglish.size() == kCloudBackupBengali.size());
static_assert(kCloudBackupEnglish.size() == kCloudBackupArabic.size());

}  // namespace

std::string_view CloudBackupCopy::text(std::string_view key) const {
    std::string_view failed;
    for (const CloudBackupTextEntry& entry : _entries) {
        if (entry.key == key) return entry.text;
        if (entry.key == "failed") failed = entry.text;
    }
    return failed;
}

bool CloudBackupCopy::contains(std::string_view key) const {
    for (const CloudBackupTextEntry& entry : _entries) {
        if (entry.key == key) return true;
    }
    return false;
}

const CloudBackupCopy& cloudBackupCopy(AppLanguage language) {
    static const CloudBackupCopy english(kCloudBackupEnglish);
    static const CloudBackupCopy bengali(kCloudBackupBengali);
    static const CloudBackupCopy arabic(kCloudBackupArabic);
    switch (language) {
        case AppLanguage::English:
            return english;
        case AppLanguage::Bengali:
            return bengali;
        default:
            return arabic;
    }
}

const CloudBackupCopy& cloudBackupCopy(const AppLocalizations& localizations) {
    return cloudBackupCopy(localizations.language());
}

}  // namespace shelvora
