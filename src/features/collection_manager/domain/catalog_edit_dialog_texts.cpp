#include "features/collection_manager/domain/catalog_edit_dialog_texts.h"

#include "core/localization/app_localizations.h"

namespace shelvora {

const CatalogEditDialogTexts& catalogEditDialogTextsEnglish() {
    static constexpr CatalogEditDialogTexts kTexts{
        .view360 = "View 360",
        .editCatalog = "Edit Catalog",
        .close = "Close",
        .cancel = "Cancel",
        .save = "Save",
        .saving = "Save...",
        .untitled = "Untitled item",
        .enterBeforeSaving = "Enter %1 before saving.",
        .saveFailed = "The catalogue record was not updated because the save failed unexpectedly. Your entries are "
                      "preserved. Retry once; if it happens again, send the diagnostic logs to your administrator.",
        .checkIsbn = "Check the ISBN number.",
        .replaceCoverTitle = "Replace cover image?",
        .replaceCoverText = "A cover image is already selected. Replace it with the fetched cover?",
        .replaceCover = "Replace cover",
        .fetchingCover = "Fetching cover...",
        .coverNotFound = "Cover image not found for this ISBN.",
        .coverApplied = "Cover image applied.",
        .coverFailed = "Unable to fetch the cover image right now.",
    };
    return kTexts;
}

namespace {

const CatalogEditDialogTexts& catalogEditDialogTextsBengali() {
    static constexpr CatalogEditDialogTexts kTexts{
        .view360 = "৩৬০ দেখুন",
        .editCatalog = "ক্যাটালগ সম্পাদনা",
        .close = "বন্ধ করুন",
        .cancel = "বাতিল",
        .save = "সংরক্ষণ",
        .saving = "সংরক্ষণ...",
        .untitled = "শিরোনামহীন আইটেম",
        .enterBeforeSaving = "সংরক্ষণের আগে %1 লিখুন।",
        .saveFailed = "অপ্রত্যাশিতভাবে সংরক্ষণ ব্যর্থ হওয়ায় ক্যাটালগ রেকর্ড হালনাগাদ হয়নি। আপনার তথ্য রাখা আছে। একবার আবার "
                      "চেষ্টা করুন; আবার হলে ডায়াগনস্টিক লগ আপনার প্রশাসককে পাঠান।",
        .checkIsbn = "ISBN নম্বরটি যাচাই করুন।",
        .replaceCoverTitle = "কভার ছবি বদলাবেন?",
        .replaceCoverText = "একটি কভার ছবি আগে থেকেই নির্বাচিত আছে। আনা কভার দিয়ে এটি বদলাবেন?",
        .replaceCover = "কভার বদলান",
        .fetchingCover = "কভার আনা হচ্ছে...",
        .coverNotFound = "এই ISBN-এর কোনো কভার ছবি পাওয়া যায়নি।",
        .coverApplied = "কভার ছবি যুক্ত হয়েছে।",
        .coverFailed = "এই মুহূর্তে কভার ছবি আনা যাচ্ছে না।",
    };
    return kTexts;
}

const CatalogEditDialogTexts& catalogEditDialogTextsArabic() {
    static constexpr CatalogEditDialogTexts kTexts{
        .view360 = "عرض 360",
        .editCatalog = "تعديل الفهرسة",
        .close = "إغلاق",
        .cancel = "إلغاء",
        .save = "حفظ",
        .saving = "حفظ...",
        .untitled = "مادة بلا عنوان",
        .enterBeforeSaving = "أدخل %1 قبل الحفظ.",
        .saveFailed = "لم يُحدَّث سجل الفهرسة لأن الحفظ فشل بشكل غير متوقع. بياناتك محفوظة. أعد المحاولة مرة واحدة؛ "
                      "وإذا تكرر ذلك فأرسل سجلات التشخيص إلى المسؤول.",
        .checkIsbn = "تحقق من رقم ISBN.",
        .replaceCoverTitle = "استبدال صورة الغلاف؟",
        .replaceCoverText = "تم اختيار صورة غلاف بالفعل. هل تريد استبدالها بالغلاف الذي تم جلبه؟",
        .replaceCover = "استبدال الغلاف",
        .fetchingCover = "جارٍ جلب الغلاف...",
        .coverNotFound = "لم يُعثر على صورة غلاف لهذا الرقم ISBN.",
        .coverApplied = "تم تطبيق صورة الغلاف.",
        .coverFailed = "تعذّر جلب صورة الغلاف الآن.",
    };
    return kTexts;
}

}  // namespace

const CatalogEditDialogTexts& catalogEditDialogTexts(const AppLocalizations& localizations) {
    switch (localizations.language()) {
        case AppLanguage::Bengali: return catalogEditDialogTextsBengali();
        case AppLanguage::Arabic: return catalogEditDialogTextsArabic();
        case AppLanguage::English: break;
    }
    return catalogEditDialogTextsEnglish();
}

}  // namespace shelvora
