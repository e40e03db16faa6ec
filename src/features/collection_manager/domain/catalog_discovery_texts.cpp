#include "features/collection_manager/domain/catalog_discovery_texts.h"

#include "core/localization/app_localizations.h"

namespace shelvora {

const CatalogDiscoveryTexts& catalogDiscoveryTextsEnglish() {
    static constexpr CatalogDiscoveryTexts kTexts{
        .checking = "Checking",
        .found = "Found",
        .noMatch = "No match",
        .failed = "Failed",
        .checkIsbn = "Check the ISBN number.",
        .noIsbnDetails = "No catalog details were found for this ISBN.",
        .sourcesUnreachable = "The catalog sources could not be reached. Check the internet connection and try again.",
        .unableToSearch = "Unable to search catalog details right now.",
        .enterTitle = "Enter a title before searching.",
        .enterAuthor = "Enter an author before searching.",
        .noMatchingTitles = "No matching titles were found.",
        .noMatchingAuthors = "No matching author results were found.",
        .chooseTitle = "Choose the matching title.",
        .mapping = "Mapping catalog data...",
        .applied = "Catalog details applied.",
        .appliedSomeUnavailable = "Catalog details applied. Some lookup sources were unavailable.",
        .enterIssnOrOclc = "Enter an ISSN or OCLC number to fetch a cover image.",
        .fetchingCover = "Fetching cover...",
        .coverApplied = "Cover image applied.",
        .coverNotFoundSerial = "Cover image not found for this ISSN or OCLC number.",
        .coverNotFoundIsbn = "Cover image not found for this ISBN.",
        .coverFailed = "Unable to fetch the cover image right now.",
        .replaceCoverTitle = "Replace cover image?",
        .replaceCoverText = "A cover image is already selected. Replace it with the fetched cover?",
        .cancel = "Cancel",
        .replaceCover = "Replace cover",
        .replaceEntryTitle = "Start a new entry from this ISBN?",
        .replaceEntryText = "The ISBN search fills a new entry. The values typed so far, copies included, will be "
                            "cleared.",
        .replaceEntry = "Search and replace",
        .titleResults = "Title Search Results",
        .authorResults = "Author Search Results",
        .close = "Close",
        .select = "Select",
        .notSet = "Not set",
    };
    return kTexts;
}

namespace {

const CatalogDiscoveryTexts& catalogDiscoveryTextsBengali() {
    static constexpr CatalogDiscoveryTexts kTexts{
        .checking = "খোঁজা হচ্ছে",
        .found = "পাওয়া গেছে",
        .noMatch = "মিল নেই",
        .failed = "ব্যর্থ",
        .checkIsbn = "ISBN নম্বরটি যাচাই করুন।",
        .noIsbnDetails = "এই ISBN-এর জন্য কোনো ক্যাটালগ তথ্য পাওয়া যায়নি।",
        .sourcesUnreachable = "ক্যাটালগ উৎসগুলোর সাথে সংযোগ করা যায়নি। ইন্টারনেট সংযোগ দেখে আবার চেষ্টা করুন।",
        .unableToSearch = "এই মুহূর্তে ক্যাটালগ তথ্য খোঁজা যাচ্ছে না।",
        .enterTitle = "খোঁজার আগে একটি শিরোনাম লিখুন।",
        .enterAuthor = "খোঁজার আগে একজন লেখকের নাম লিখুন।",
        .noMatchingTitles = "মিলে যায় এমন কোনো শিরোনাম পাওয়া যায়নি।",
        .noMatchingAuthors = "মিলে যায় এমন কোনো লেখকের ফলাফল পাওয়া যায়নি।",
        .chooseTitle = "মিলে যাওয়া শিরোনামটি বেছে নিন।",
        .mapping = "ক্যাটালগ তথ্য বসানো হচ্ছে...",
        .applied = "ক্যাটালগ তথ্য বসানো হয়েছে।",
        .appliedSomeUnavailable = "ক্যাটালগ তথ্য বসানো হয়েছে। কিছু উৎস পাওয়া যায়নি।",
        .enterIssnOrOclc = "প্রচ্ছদ আনতে একটি ISSN বা OCLC নম্বর লিখুন।",
        .fetchingCover = "প্রচ্ছদ আনা হচ্ছে...",
        .coverApplied = "প্রচ্ছদের ছবি বসানো হয়েছে।",
        .coverNotFoundSerial = "এই ISSN বা OCLC নম্বরের প্রচ্ছদ পাওয়া যায়নি।",
        .coverNotFoundIsbn = "এই ISBN-এর প্রচ্ছদ পাওয়া যায়নি।",
        .coverFailed = "এই মুহূর্তে প্রচ্ছদের ছবি আনা যাচ্ছে না।",
        .replaceCoverTitle = "প্রচ্ছদের ছবি বদলাবেন?",
        .replaceCoverText = "একটি প্রচ্ছদের ছবি আগে থেকেই বাছাই করা আছে। আনা প্রচ্ছদ দিয়ে বদলাবেন?",
        .cancel = "বাতিল",
        .replaceCover = "প্রচ্ছদ বদলান",
        .replaceEntryTitle = "এই ISBN থেকে নতুন এন্ট্রি শুরু করবেন?",
        .replaceEntryText = "ISBN খোঁজা একটি নতুন এন্ট্রি পূরণ করে। এ পর্যন্ত লেখা তথ্য, কপিসহ, মুছে যাবে।",
        .replaceEntry = "খুঁজুন ও বদলান",
        .titleResults = "শিরোনাম অনুসন্ধানের ফলাফল",
        .authorResults = "লেখক অনুসন্ধানের ফলাফল",
        .close = "বন্ধ করুন",
        .select = "বাছাই করুন",
        .notSet = "নির্ধারিত নয়",
    };
    return kTexts;
}

const CatalogDiscoveryTexts& catalogDiscoveryTextsArabic() {
    static constexpr CatalogDiscoveryTexts kTexts{
        .checking = "جارٍ التحقق",
        .found = "تم العثور",
        .noMatch = "لا تطابق",
        .failed = "فشل",
        .checkIsbn = "تحقق من رقم ISBN.",
        .noIsbnDetails = "لم يُعثر على بيانات فهرسة لرقم ISBN هذا.",
        .sourcesUnreachable = "تعذّر الوصول إلى مصادر الفهرسة. تحقّق من اتصال الإنترنت وحاول مرة أخرى.",
        .unableToSearch = "تعذّر البحث عن بيانات الفهرسة الآن.",
        .enterTitle = "أدخل عنوانًا قبل البحث.",
        .enterAuthor = "أدخل اسم مؤلف قبل البحث.",
        .noMatchingTitles = "لم يُعثر على عناوين مطابقة.",
        .noMatchingAuthors = "لم يُعثر على نتائج مطابقة للمؤلف.",
        .chooseTitle = "اختر العنوان المطابق.",
        .mapping = "جارٍ تعبئة بيانات الفهرسة...",
        .applied = "تم تطبيق بيانات الفهرسة.",
        .appliedSomeUnavailable = "تم تطبيق بيانات الفهرسة. بعض مصادر البحث لم تكن متاحة.",
        .enterIssnOrOclc = "أدخل رقم ISSN أو OCLC لجلب صورة الغلاف.",
        .fetchingCover = "جارٍ جلب الغلاف...",
        .coverApplied = "تم تطبيق صورة الغلاف.",
        .coverNotFoundSerial = "لم يُعثر على صورة غلاف لرقم ISSN أو OCLC هذا.",
        .coverNotFoundIsbn = "لم يُعثر على صورة غلاف لرقم ISBN هذا.",
        .coverFailed = "تعذّر جلب صورة الغلاف الآن.",
        .replaceCoverTitle = "استبدال صورة الغلاف؟",
        .replaceCoverText = "توجد صورة غلاف مختارة بالفعل. هل تريد استبدالها بالغلاف الذي تم جلبه؟",
        .cancel = "إلغاء",
        .replaceCover = "استبدال الغلاف",
        .replaceEntryTitle = "بدء إدخال جديد من رقم ISBN هذا؟",
        .replaceEntryText = "يملأ البحث برقم ISBN إدخالًا جديدًا. ستُمسح القيم المكتوبة حتى الآن، بما فيها النسخ.",
        .replaceEntry = "ابحث واستبدل",
        .titleResults = "نتائج البحث بالعنوان",
        .authorResults = "نتائج البحث بالمؤلف",
        .close = "إغلاق",
        .select = "اختيار",
        .notSet = "غير محدد",
    };
    return kTexts;
}

}  // namespace

const CatalogDiscoveryTexts& catalogDiscoveryTexts(const AppLocalizations& localizations) {
    switch (localizations.language()) {
        case AppLanguage::English: return catalogDiscoveryTextsEnglish();
        case AppLanguage::Bengali: return catalogDiscoveryTextsBengali();
        case AppLanguage::Arabic: break;
    }
    return catalogDiscoveryTextsArabic();
}

}  // namespace shelvora
