#include "features/collection_manager/domain/add_item_dialog_texts.h"

#include "core/localization/app_localizations.h"

namespace shelvora {

const AddItemDialogTexts& addItemDialogTextsEnglish() {
    static constexpr AddItemDialogTexts kTexts{
        .addItem = "Add Item",
        .selectMaterialType = "Select Material Type",
        .close = "Close",
        .cancel = "Cancel",
        .saveItem = "Save Item",
        .saving = "Save...",
        .uploadingDigitalFile = "Uploading digital file...",
        .library = "Library",
        .copyCount = "Copy Count",
        .itemAdded = "Item added successfully.",
        .enterBeforeSaving = "Enter %1 before saving.",
        .selectLibrary = "Select at least one library.",
        .completeFields = "Complete these fields to save:",
        .loading = "Loading...",
        .previewFailed = "Unable to confirm the next accession number. Check your connection and retry before saving.",
        .retryPreview = "Retry accession preview",
        .itemExists = "Item already exists. Add copies to the existing item.",
        .viewExisting = "View existing item",
        .addCopies = "Add copies",
        .accessionInUse =
            "This accession number is already in use in this library. Enter a different accession number.",
        .saveFailedUnexpectedly =
            "The item was not added because the save failed unexpectedly. Your entries are preserved. Retry once; "
            "if it happens again, send the diagnostic logs to your administrator.",
        .saveFailedDiskFull = "The item was not saved because the disk holding the library database is full. Free some "
                              "space, then save again; your entries are kept.",
        .fixFields = "Fix the following field: ",
        .copyNumber = "Copy #",
        .checkCopyFields = "Check the highlighted copy fields and save again.",
        .digitalStorage = "Digital collection storage",
    };
    return kTexts;
}

namespace {

const AddItemDialogTexts& addItemDialogTextsBengali() {
    static constexpr AddItemDialogTexts kTexts{
        .addItem = "আইটেম যোগ করুন",
        .selectMaterialType = "উপকরণের ধরন নির্বাচন করুন",
        .close = "বন্ধ করুন",
        .cancel = "বাতিল",
        .saveItem = "আইটেম সংরক্ষণ করুন",
        .saving = "সংরক্ষণ...",
        .uploadingDigitalFile = "ডিজিটাল ফাইল আপলোড হচ্ছে...",
        .library = "লাইব্রেরি",
        .copyCount = "কপির সংখ্যা",
        .itemAdded = "আইটেম সফলভাবে যোগ হয়েছে।",
        .enterBeforeSaving = "সংরক্ষণের আগে %1 লিখুন।",
        .selectLibrary = "অন্তত একটি লাইব্রেরি নির্বাচন করুন।",
        .completeFields = "সংরক্ষণ করতে এই ঘরগুলো পূরণ করুন:",
        .loading = "লোড হচ্ছে...",
        .previewFailed = "পরবর্তী অ্যাক্সেশন নম্বর নিশ্চিত করা যায়নি। সংযোগ পরীক্ষা করে সংরক্ষণের আগে আবার চেষ্টা করুন।",
        .retryPreview = "অ্যাক্সেশন প্রিভিউ আবার চেষ্টা করুন",
        .itemExists = "আইটেমটি আগে থেকেই আছে। বিদ্যমান আইটেমে কপি যোগ করুন।",
        .viewExisting = "বিদ্যমান আইটেম দেখুন",
        .addCopies = "কপি যোগ করুন",
        .accessionInUse = "এই অ্যাক্সেশন নম্বর এই লাইব্রেরিতে ইতিমধ্যে ব্যবহৃত। অন্য একটি অ্যাক্সেশন নম্বর লিখুন।",
        .saveFailedUnexpectedly = "অপ্রত্যাশিতভাবে সংরক্ষণ ব্যর্থ হওয়ায় আইটেমটি যোগ হয়নি। আপনার তথ্য রাখা আছে। একবার আবার "
                                  "চেষ্টা করুন; আবার হলে ডায়াগনস্টিক লগ আপনার প্রশাসককে পাঠান।",
        .saveFailedDiskFull = "লাইব্রেরির ডেটাবেস যে ডিস্কে আছে সেটি পূর্ণ, তাই আইটেমটি সংরক্ষণ হয়নি। কিছু জায়গা খালি করে "
                              "আবার সংরক্ষণ করুন; আপনার তথ্য রাখা আছে।",
        .fixFields = "নিচের ঘরটি ঠিক করুন: ",
        .copyNumber = "কপি #",
        .checkCopyFields = "চিহ্নিত কপির ঘরগুলো দেখে আবার সংরক্ষণ করুন।",
        .digitalStorage = "ডিজিটাল সংগ্রহের সংরক্ষণস্থান",
    };
    return kTexts;
}

const AddItemDialogTexts& addItemDialogTextsArabic() {
    static constexpr AddItemDialogTexts kTexts{
        .addItem = "إضافة مادة",
        .selectMaterialType = "اختر نوع المادة",
        .close = "إغلاق",
        .cancel = "إلغاء",
        .saveItem = "حفظ المادة",
        .saving = "حفظ...",
        .uploadingDigitalFile = "جارٍ رفع الملف الرقمي...",
        .library = "المكتبة",
        .copyCount = "عدد النسخ",
        .itemAdded = "تمت إضافة المادة بنجاح.",
        .enterBeforeSaving = "أدخل %1 قبل الحفظ.",
        .selectLibrary = "اختر مكتبة واحدة على الأقل.",
        .completeFields = "أكمل هذه الحقول للحفظ:",
        .loading = "جارٍ التحميل...",
        .previewFailed = "تعذّر تأكيد رقم الإدخال التالي. تحقق من الاتصال وأعد المحاولة قبل الحفظ.",
        .retryPreview = "إعادة معاينة رقم الإدخال",
        .itemExists = "المادة موجودة بالفعل. أضف نسخًا إلى المادة الموجودة.",
        .viewExisting = "عرض المادة الموجودة",
        .addCopies = "إضافة نسخ",
        .accessionInUse = "رقم الإدخال هذا مستخدم بالفعل في هذه المكتبة. أدخل رقم إدخال مختلفًا.",
        .saveFailedUnexpectedly = "لم تُضف المادة لأن الحفظ فشل بشكل غير متوقع. بياناتك محفوظة. أعد المحاولة مرة واحدة؛ "
                                  "وإذا تكرر ذلك فأرسل سجلات التشخيص إلى المسؤول.",
        .saveFailedDiskFull = "لم تُحفظ المادة لأن القرص الذي يحمل قاعدة بيانات المكتبة ممتلئ. أفرغ بعض المساحة ثم احفظ "
                              "مرة أخرى؛ بياناتك محفوظة.",
        .fixFields = "صحّح الحقل التالي: ",
        .copyNumber = "النسخة #",
        .checkCopyFields = "راجع حقول النسخ المميزة واحفظ مرة أخرى.",
        .digitalStorage = "مخزن المجموعة الرقمية",
    };
    return kTexts;
}

}  // namespace

const AddItemDialogTexts& addItemDialogTexts(const AppLocalizations& localizations) {
    switch (localizations.language()) {
        case AppLanguage::English: return addItemDialogTextsEnglish();
        case AppLanguage::Bengali: return addItemDialogTextsBengali();
        case AppLanguage::Arabic: break;
    }
    return addItemDialogTextsArabic();
}

}  // namespace shelvora
