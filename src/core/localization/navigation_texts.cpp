#include "core/localization/navigation_texts.h"

namespace shelvora {

namespace {

constexpr NavigationTexts kNavigationTextsEnglish{
    .acquisitionVendors = "Vendors",
    .acquisitionRequests = "Purchase requests",
    .acquisitionOrders = "Purchase orders",
    .acquisitionReceipts = "Receiving",
    .acquisitionBudgets = "Budgets",
    .acquisitionBills = "Supplier bills",
    .acquisitionSettings = "Acquisition settings",
    .acquisitionEvents = "Activity history",
    .navigation = "Navigation",
    .collapseSidebar = "Collapse sidebar",
    .expandSidebar = "Expand sidebar",
    .closeMenu = "Close menu",
    .allView = "All",
    .quickView = "Quick",
    .pageNotAvailable = "%1 is not available in this version yet.",
    .helpLinkFailed = "Unable to open this help link.",
    .customizeQuick = "Customize quick menu",
    .editorIntro = "Choose the pages you use during daily work.",
    .cancel = "Cancel",
    .save = "Save",
    .noMenuAccessTitle = "No menu access",
    .noMenuAccessBody = "The role \"%1\" has no Menu Access, so there is no page to open. An administrator can grant "
                        "it in Settings > Staff Roles.",
    .signOut = "Sign out",
};

constexpr NavigationTexts kNavigationTextsBengali{
    .acquisitionVendors = "বিক্রেতা",
    .acquisitionRequests = "ক্রয় অনুরোধ",
    .acquisitionOrders = "ক্রয় আদেশ",
    .acquisitionReceipts = "গ্রহণ",
    .acquisitionBudgets = "বাজেট",
    .acquisitionBills = "সরবরাহকারীর বিল",
    .acquisitionSettings = "অধিগ্রহণ সেটিংস",
    .acquisitionEvents = "কার্যকলাপের ইতিহাস",
    .navigation = "নেভিগেশন",
    .collapseSidebar = "সাইডবার সংকুচিত করুন",
    .expandSidebar = "সাইডবার প্রসারিত করুন",
    .closeMenu = "মেনু বন্ধ করুন",
    .allView = "সব",
    .quickView = "দ্রুত",
    .pageNotAvailable = "%1 এই সংস্করণে এখনও উপলব্ধ নয়।",
    .helpLinkFailed = "এই সহায়তা লিংকটি খোলা যাচ্ছে না।",
    .customizeQuick = "দ্রুত মেনু কাস্টমাইজ করুন",
    .editorIntro = "দৈনন্দিন কাজে যে পৃষ্ঠাগুলো ব্যবহার করেন সেগুলো বেছে নিন।",
    .cancel = "বাতিল",
    .save = "সংরক্ষণ",
    .noMenuAccessTitle = "মেনু অ্যাক্সেস নেই",
    .noMenuAccessBody = "\"%1\" ভূমিকার কোনো মেনু অ্যাক্সেস নেই, তাই খোলার মতো কোনো পৃষ্ঠা নেই। একজন অ্যাডমিনিস্ট্রেটর "
                        "সেটিংস > স্টাফ রোল থেকে এটি দিতে পারেন।",
    .signOut = "সাইন আউট",
};

constexpr NavigationTexts kNavigationTextsArabic{
    .acquisitionVendors = "الموردون",
    .acquisitionRequests = "طلبات الشراء",
    .acquisitionOrders = "أوامر الشراء",
    .acquisitionReceipts = "الاستلام",
    .acquisitionBudgets = "الميزانيات",
    .acquisitionBills = "فواتير الموردين",
    .acquisitionSettings = "إعدادات الاقتناء",
    .acquisitionEvents = "سجل النشاط",
    .navigation = "التنقل",
    .collapseSidebar = "طي الشريط الجانبي",
    .expandSidebar = "توسيع الشريط الجانبي",
    .closeMenu = "إغلاق القائمة",
    .allView = "الكل",
    .quickView = "سريع",
    .pageNotAvailable = "%1 غير متاح في هذا الإصدار بعد.",
    .helpLinkFailed = "تعذر فتح رابط المساعدة هذا.",
    .customizeQuick = "تخصيص القائمة السريعة",
    .editorIntro = "اختر الصفحات التي تستخدمها في العمل اليومي.",
    .cancel = "إلغاء",
    .save = "حفظ",
    .noMenuAccessTitle = "لا يوجد وصول إلى القوائم",
    .noMenuAccessBody = "الدور \"%1\" ليس لديه وصول إلى القوائم، لذلك لا توجد صفحة لفتحها. يمكن للمسؤول منحه من "
                        "الإعدادات > أدوار الموظفين.",
    .signOut = "تسجيل الخروج",
};

}  // namespace

const NavigationTexts& navigationTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return kNavigationTextsEnglish;
        case AppLanguage::Bengali: return kNavigationTextsBengali;
        case AppLanguage::Arabic: break;
    }
    return kNavigationTextsArabic;
}

}  // namespace shelvora
