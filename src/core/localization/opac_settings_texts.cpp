#include "core/localization/opac_settings_texts.h"

namespace shelvora {
namespace {

constexpr OpacSettingsTexts kOpacEnglish{
    .subtitle = "Manage the member catalogue features, home sections, and branding.",
    .saveSettings = "Save settings",
    .saving = "Saving...",
    .featuresTab = "Features",
    .homeSectionsTab = "Home sections",
    .brandingTab = "Branding",
    .digitalProviders = "Digital providers",
    .cloudOnly = "OPAC settings are available in Cloud setup.",
    .saved = "Pending registration settings saved.",
    .features = {"Public catalogue", "Holds", "Renewals", "Digital library", "Online payments", "Events",
                 "Room / PC bookings", "Ask a librarian", "Book suggestions", "Linked family accounts",
                 "Reading history", "Saved searches", "Barcode scanning", "Shelf sharing", "Digital library card",
                 "Recommendations", "Public reviews"},
    .providers = {"Library storage", "OPDS"},
    .sections = {"New arrivals", "Popular", "Staff picks", "Digital resources", "Recently viewed",
                 "Recommended for members"},
};

constexpr OpacSettingsTexts kOpacBengali{
    .subtitle = "সদস্য ক্যাটালগের সুবিধা, হোম সেকশন ও ব্র্যান্ডিং পরিচালনা করুন।",
    .saveSettings = "সেটিংস সংরক্ষণ",
    .saving = "সংরক্ষণ হচ্ছে...",
    .featuresTab = "সুবিধাসমূহ",
    .homeSectionsTab = "হোম সেকশন",
    .brandingTab = "ব্র্যান্ডিং",
    .digitalProviders = "ডিজিটাল প্রদানকারী",
    .cloudOnly = "OPAC সেটিংস ক্লাউড সেটআপে পাওয়া যায়।",
    .saved = "অপেক্ষমাণ নিবন্ধনের সেটিংস সংরক্ষিত হয়েছে।",
    .features = {"পাবলিক ক্যাটালগ", "সংরক্ষণ অনুরোধ", "নবায়ন", "ডিজিটাল লাইব্রেরি", "অনলাইন পেমেন্ট", "ইভেন্ট",
                 "কক্ষ / পিসি বুকিং", "লাইব্রেরিয়ানকে জিজ্ঞাসা", "বইয়ের প্রস্তাব", "যুক্ত পারিবারিক অ্যাকাউন্ট",
                 "পড়ার ইতিহাস", "সংরক্ষিত অনুসন্ধান", "বারকোড স্ক্যান", "তাক শেয়ার", "ডিজিটাল লাইব্রেরি কার্ড",
                 "সুপারিশ", "পাবলিক রিভিউ"},
    .providers = {"লাইব্রেরি স্টোরেজ", "OPDS"},
    .sections = {"নতুন সংযোজন", "জনপ্রিয়", "কর্মীদের বাছাই", "ডিজিটাল রিসোর্স", "সম্প্রতি দেখা", "সদস্যদের জন্য সুপারিশ"},
};

constexpr OpacSettingsTexts kOpacArabic{
    .subtitle = "أدر ميزات فهرس الأعضاء وأقسام الصفحة الرئيسية والهوية البصرية.",
    .saveSettings = "حفظ الإعدادات",
    .saving = "جارٍ الحفظ...",
    .featuresTab = "الميزات",
    .homeSectionsTab = "أقسام الصفحة الرئيسية",
    .brandingTab = "الهوية البصرية",
    .digitalProviders = "المزوّدون الرقميون",
    .cloudOnly = "إعدادات OPAC متاحة في الإعداد السحابي.",
    .saved = "تم حفظ إعدادات طلبات التسجيل المعلقة.",
    .features = {"الفهرس العام", "الحجوزات", "التجديد", "المكتبة الرقمية", "الدفع الإلكتروني", "الفعاليات",
                 "حجز القاعات / الحواسيب", "اسأل أمين المكتبة", "اقتراح الكتب", "حسابات عائلية مرتبطة", "سجل القراءة",
                 "عمليات البحث المحفوظة", "مسح الرمز الشريطي", "مشاركة الرفوف", "بطاقة المكتبة الرقمية", "التوصيات",
                 "المراجعات العامة"},
    .providers = {"تخزين المكتبة", "OPDS"},
    .sections = {"الإضافات الجديدة", "الأكثر شيوعًا", "اختيارات الموظفين", "الموارد الرقمية", "المعروضة مؤخرًا",
                 "موصى بها للأعضاء"},
};

}  // namespace

const std::string_view kOpacBrandingLabels[13] = {
    "Application name", "HTTPS logo URL",  "HTTPS favicon URL", "HTTPS app icon URL", "HTTPS splash image URL",
    "HTTPS background image URL", "Font family", "Primary color", "Accent color", "Welcome message",
    "Contact email", "Contact phone", "Contact website",
};

const OpacSettingsTexts& opacSettingsTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return kOpacEnglish;
        case AppLanguage::Bengali: return kOpacBengali;
        case AppLanguage::Arabic: break;
    }
    return kOpacArabic;
}

}  // namespace shelvora
