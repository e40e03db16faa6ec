#include "core/localization/notification_management_texts.h"

namespace shelvora {
namespace {

constexpr std::string_view kAppCloudOnlyEnglish =
    "In-app member notifications are available only in a Cloud setup. Local email and SMS delivery requires a "
    "reachable configured provider.";

constexpr NotificationManagementTexts kNotificationsEnglish{
    .title = "Notification Management",
    .refresh = "Refresh",
    .loadFailed = "Unable to load Notification Management. Please try again.",
    .sections = {"Templates", "Events and rules", "Gateways", "Usage", "History"},
    .sectionDenied = "You do not have permission to use this notification section.",
    .appTitle = "App",
    .appCloudOnly = kAppCloudOnlyEnglish,
    .createTemplate = "Create template",
    .noTemplates = "No templates for this channel yet.",
    .event = "Event",
    .channel = "Channel",
    .cancel = "Cancel",
    .save = "Save",
    .editTemplate = "Edit template",
    .templateName = "Template name",
    .status = "Status",
    .active = "Active",
    .inactive = "Inactive",
    .description = "Description or reference",
    .subject = "Subject",
    .heading = "Heading",
    .actionLink = "App action or deep link",
    .message = "Message",
    .placeholders = "Placeholders",
    .characters = "Characters: ",
    .smsParts = " · SMS parts: ",
    .testEmail = "Test email address",
    .testMobile = "Test mobile number",
    .sendTest = "Send test message",
    .preview = "Preview",
    .restoreDefault = "Restore default",
    .restoreConfirm = "Restore the system template? Your current customized content will be replaced.",
    .restore = "Restore",
    .rulesNote = "Organization rules are inherited by libraries unless a library override is saved.",
    .eventColumn = "Event",
    .channels = {"App", "Email", "SMS", "WhatsApp"},
    .templates = "Templates",
    .noEvents = "No notification events.",
    .saveRules = "Save rules",
    .saving = "Saving...",
};

constexpr NotificationManagementTexts kNotificationsBengali{
    .title = "নোটিফিকেশন ব্যবস্থাপনা",
    .refresh = "রিফ্রেশ",
    .loadFailed = "নোটিফিকেশন ব্যবস্থাপনা লোড করা যায়নি। অনুগ্রহ করে আবার চেষ্টা করুন।",
    .sections = {"টেমপ্লেট", "ইভেন্ট ও নিয়ম", "গেটওয়ে", "ব্যবহার", "ইতিহাস"},
    .sectionDenied = "এই নোটিফিকেশন বিভাগ ব্যবহারের অনুমতি আপনার নেই।",
    .appTitle = "অ্যাপ",
    .appCloudOnly = "অ্যাপের ভেতরের সদস্য নোটিফিকেশন শুধু ক্লাউড সেটআপে পাওয়া যায়। লোকাল ইমেইল ও এসএমএস পাঠাতে "
                    "একটি সংযোগযোগ্য ও কনফিগার করা প্রদানকারী প্রয়োজন।",
    .createTemplate = "টেমপ্লেট তৈরি করুন",
    .noTemplates = "এই চ্যানেলের জন্য এখনও কোনো টেমপ্লেট নেই।",
    .event = "ইভেন্ট",
    .channel = "চ্যানেল",
    .cancel = "বাতিল",
    .save = "সংরক্ষণ",
    .editTemplate = "টেমপ্লেট সম্পাদনা",
    .templateName = "টেমপ্লেটের নাম",
    .status = "অবস্থা",
    .active = "সক্রিয়",
    .inactive = "নিষ্ক্রিয়",
    .description = "বিবরণ বা রেফারেন্স",
    .subject = "বিষয়",
    .heading = "শিরোনাম",
    .actionLink = "অ্যাপ অ্যাকশন বা ডিপ লিংক",
    .message = "বার্তা",
    .placeholders = "প্লেসহোল্ডার",
    .characters = "অক্ষর: ",
    .smsParts = " · এসএমএস অংশ: ",
    .testEmail = "পরীক্ষার ইমেইল ঠিকানা",
    .testMobile = "পরীক্ষার মোবাইল নম্বর",
    .sendTest = "পরীক্ষামূলক বার্তা পাঠান",
    .preview = "প্রিভিউ",
    .restoreDefault = "ডিফল্টে ফেরান",
    .restoreConfirm = "সিস্টেম টেমপ্লেট ফিরিয়ে আনবেন? আপনার বর্তমান কাস্টমাইজ করা বিষয়বস্তু প্রতিস্থাপিত হবে।",
    .restore = "ফেরান",
    .rulesNote = "লাইব্রেরির নিজস্ব নিয়ম সংরক্ষিত না হলে লাইব্রেরিগুলো প্রতিষ্ঠানের নিয়ম অনুসরণ করে।",
    .eventColumn = "ইভেন্ট",
    .channels = {"অ্যাপ", "ইমেইল", "এসএমএস", "হোয়াটসঅ্যাপ"},
    .templates = "টেমপ্লেট",
    .noEvents = "কোনো নোটিফিকেশন ইভেন্ট নেই।",
    .saveRules = "নিয়ম সংরক্ষণ",
    .saving = "সংরক্ষণ হচ্ছে...",
};

constexpr NotificationManagementTexts kNotificationsArabic{
    .title = "إدارة الإشعارات",
    .refresh = "تحديث",
    .loadFailed = "تعذّر تحميل إدارة الإشعارات. يرجى المحاولة مرة أخرى.",
    .sections = {"القوالب", "الأحداث والقواعد", "البوابات", "الاستخدام", "السجل"},
    .sectionDenied = "ليست لديك صلاحية استخدام قسم الإشعارات هذا.",
    .appTitle = "التطبيق",
    .appCloudOnly = "إشعارات الأعضاء داخل التطبيق متاحة فقط في الإعداد السحابي. يتطلب الإرسال المحلي للبريد "
                    "الإلكتروني والرسائل القصيرة مزوّدًا مهيّأً يمكن الوصول إليه.",
    .createTemplate = "إنشاء قالب",
    .noTemplates = "لا توجد قوالب لهذه القناة بعد.",
    .event = "الحدث",
    .channel = "القناة",
    .cancel = "إلغاء",
    .save = "حفظ",
    .editTemplate = "تعديل القالب",
    .templateName = "اسم القالب",
    .status = "الحالة",
    .active = "نشط",
    .inactive = "غير نشط",
    .description = "الوصف أو المرجع",
    .subject = "الموضوع",
    .heading = "العنوان",
    .actionLink = "إجراء التطبيق أو الرابط العميق",
    .message = "الرسالة",
    .placeholders = "العناصر النائبة",
    .characters = "الأحرف: ",
    .smsParts = " · أجزاء الرسالة القصيرة: ",
    .testEmail = "عنوان البريد الإلكتروني للاختبار",
    .testMobile = "رقم الجوال للاختبار",
    .sendTest = "إرسال رسالة اختبار",
    .preview = "معاينة",
    .restoreDefault = "استعادة الافتراضي",
    .restoreConfirm = "هل تريد استعادة قالب النظام؟ سيُستبدل المحتوى المخصّص الحالي.",
    .restore = "استعادة",
    .rulesNote = "تتبع المكتبات قواعد المؤسسة ما لم تُحفظ قواعد خاصة بالمكتبة.",
    .eventColumn = "الحدث",
    .channels = {"التطبيق", "البريد الإلكتروني", "الرسائل القصيرة", "واتساب"},
    .templates = "القوالب",
    .noEvents = "لا توجد أحداث إشعارات.",
    .saveRules = "حفظ القواعد",
    .saving = "جارٍ الحفظ...",
};

}  // namespace

const NotificationManagementTexts& notificationManagementTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return kNotificationsEnglish;
        case AppLanguage::Bengali: return kNotificationsBengali;
        case AppLanguage::Arabic: break;
    }
    return kNotificationsArabic;
}

}  // namespace shelvora
