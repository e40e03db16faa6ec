#include "core/localization/shelf_items_texts.h"

namespace shelvora {
namespace {

constexpr ShelfItemsTexts kItemsEnglish{
    .viewItems = "View Items",
    .search = "Search",
    .close = "Close",
    .retry = "Retry",
    .noItems = "No items match this shelf and search.",
    .columnCover = "Cover Image",
    .columnTitle = "Collections",
    .columnMaterial = "Material Type",
    .columnAccession = "Accession",
    .columnCategory = "Category",
    .columnStatus = "Status",
    .preparing = "Preparing %1 of %2 items...",
    .exportCsv = "Export CSV",
    .exportPdf = "Export PDF",
    .loadFailed = "Unable to load shelf items. Try again.",
    .exportReady = "Export ready with %1 items.",
    .exportFailed = "Unable to prepare the shelf items export.",
    .noCover = "No cover image",
    .coverFor = "Cover image for %1",
};

constexpr ShelfItemsTexts kItemsBengali{
    .viewItems = "আইটেম দেখুন",
    .search = "খুঁজুন",
    .close = "বন্ধ করুন",
    .retry = "আবার চেষ্টা করুন",
    .noItems = "এই শেলফ ও অনুসন্ধানের সাথে কোনো আইটেম মেলেনি।",
    .columnCover = "প্রচ্ছদ ছবি",
    .columnTitle = "সংগ্রহ",
    .columnMaterial = "উপকরণের ধরন",
    .columnAccession = "অ্যাক্সেশন",
    .columnCategory = "বিভাগ",
    .columnStatus = "অবস্থা",
    .preparing = "%2টির মধ্যে %1টি আইটেম প্রস্তুত হচ্ছে...",
    .exportCsv = "CSV রপ্তানি",
    .exportPdf = "PDF রপ্তানি",
    .loadFailed = "শেলফের আইটেম লোড করা যায়নি। আবার চেষ্টা করুন।",
    .exportReady = "%1টি আইটেমসহ রপ্তানি প্রস্তুত।",
    .exportFailed = "শেলফের আইটেম রপ্তানি প্রস্তুত করা যায়নি।",
    .noCover = "প্রচ্ছদ ছবি নেই",
    .coverFor = "%1-এর প্রচ্ছদ ছবি",
};

constexpr ShelfItemsTexts kItemsArabic{
    .viewItems = "عرض العناصر",
    .search = "بحث",
    .close = "إغلاق",
    .retry = "إعادة المحاولة",
    .noItems = "لا توجد عناصر تطابق هذا الرف والبحث.",
    .columnCover = "صورة الغلاف",
    .columnTitle = "المجموعات",
    .columnMaterial = "نوع المادة",
    .columnAccession = "رقم القيد",
    .columnCategory = "الفئة",
    .columnStatus = "الحالة",
    .preparing = "جارٍ تجهيز %1 من %2 عنصر...",
    .exportCsv = "تصدير CSV",
    .exportPdf = "تصدير PDF",
    .loadFailed = "تعذر تحميل عناصر الرف. حاول مرة أخرى.",
    .exportReady = "التصدير جاهز ويضم %1 عنصر.",
    .exportFailed = "تعذر تجهيز تصدير عناصر الرف.",
    .noCover = "لا توجد صورة غلاف",
    .coverFor = "صورة غلاف %1",
};

}  // namespace

const ShelfItemsTexts& shelfItemsTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return kItemsEnglish;
        case AppLanguage::Bengali: return kItemsBengali;
        case AppLanguage::Arabic: break;
    }
    return kItemsArabic;
}

}  // namespace shelvora
