#include "core/localization/public_page_texts.h"

namespace shelvora {
namespace {

constexpr PublicPageTexts kPublicPageEnglish{
    .title = "Public Page",
    .revision = "Revision",
    .publicUrl = "Public URL",
    .copyPublicUrl = "Copy public URL",
    .publicUrlCopied = "Public URL copied",
    .saveDraft = "Save draft",
    .savingDraft = "Saving draft...",
    .publish = "Publish",
    .publishing = "Publishing...",
    .contentTab = "Content",
    .designTab = "Design",
    .seoTab = "SEO",
    .hero = "Hero",
    .heading = "Heading",
    .tagline = "Tagline",
    .about = "About",
    .description = "Description",
    .design = "Design",
    .primaryColour = "Primary colour",
    .accentColour = "Accent colour",
    .designNote = "Save a draft to preview the current branding safely before publishing.",
    .pageTitle = "Page title",
    .searchDescription = "Search description",
    .indexable = "Allow search engines to index this page",
    .cloudTitle = "Public Page is available with Cloud setup",
    .cloudText = "A cloud website keeps your public information available and updated without running this computer.",
    .cannotOpen = "The public page could not be opened.",
};

constexpr PublicPageTexts kPublicPageBengali{
    .title = "পাবলিক পেজ",
    .revision = "সংস্করণ",
    .publicUrl = "পাবলিক URL",
    .copyPublicUrl = "পাবলিক URL কপি করুন",
    .publicUrlCopied = "পাবলিক URL কপি হয়েছে",
    .saveDraft = "খসড়া সংরক্ষণ",
    .savingDraft = "খসড়া সংরক্ষণ হচ্ছে...",
    .publish = "প্রকাশ করুন",
    .publishing = "প্রকাশ হচ্ছে...",
    .contentTab = "বিষয়বস্তু",
    .designTab = "ডিজাইন",
    .seoTab = "SEO",
    .hero = "প্রধান অংশ",
    .heading = "শিরোনাম",
    .tagline = "ট্যাগলাইন",
    .about = "পরিচিতি",
    .description = "বিবরণ",
    .design = "ডিজাইন",
    .primaryColour = "প্রধান রং",
    .accentColour = "সহায়ক রং",
    .designNote = "প্রকাশের আগে নিরাপদে বর্তমান ব্র্যান্ডিং দেখতে একটি খসড়া সংরক্ষণ করুন।",
    .pageTitle = "পেজের শিরোনাম",
    .searchDescription = "অনুসন্ধানের বিবরণ",
    .indexable = "সার্চ ইঞ্জিনকে এই পেজ সূচিভুক্ত করতে দিন",
    .cloudTitle = "পাবলিক পেজ ক্লাউড সেটআপে পাওয়া যায়",
    .cloudText = "ক্লাউড ওয়েবসাইট এই কম্পিউটার চালু না রেখেও আপনার পাবলিক তথ্য সহজলভ্য ও হালনাগাদ রাখে।",
    .cannotOpen = "পাবলিক পেজটি খোলা যায়নি।",
};

constexpr PublicPageTexts kPublicPageArabic{
    .title = "الصفحة العامة",
    .revision = "المراجعة",
    .publicUrl = "الرابط العام",
    .copyPublicUrl = "نسخ الرابط العام",
    .publicUrlCopied = "تم نسخ الرابط العام",
    .saveDraft = "حفظ المسودة",
    .savingDraft = "جارٍ حفظ المسودة...",
    .publish = "نشر",
    .publishing = "جارٍ النشر...",
    .contentTab = "المحتوى",
    .designTab = "التصميم",
    .seoTab = "تحسين محركات البحث",
    .hero = "الواجهة",
    .heading = "العنوان",
    .tagline = "الشعار النصي",
    .about = "نبذة",
    .description = "الوصف",
    .design = "التصميم",
    .primaryColour = "اللون الأساسي",
    .accentColour = "لون التمييز",
    .designNote = "احفظ مسودة لمعاينة الهوية الحالية بأمان قبل النشر.",
    .pageTitle = "عنوان الصفحة",
    .searchDescription = "وصف البحث",
    .indexable = "السماح لمحركات البحث بفهرسة هذه الصفحة",
    .cloudTitle = "الصفحة العامة متاحة مع الإعداد السحابي",
    .cloudText = "يحافظ موقع سحابي على توفر معلوماتك العامة وتحديثها دون تشغيل هذا الحاسوب.",
    .cannotOpen = "تعذر فتح الصفحة العامة.",
};

}  // namespace

const PublicPageTexts& publicPageTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return kPublicPageEnglish;
        case AppLanguage::Bengali: return kPublicPageBengali;
        case AppLanguage::Arabic: break;
    }
    return kPublicPageArabic;
}

}  // namespace shelvora
