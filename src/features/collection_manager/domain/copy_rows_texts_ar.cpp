#include "features/collection_manager/domain/copy_rows_texts.h"

namespace shelvora {

const CopyRowsTexts& copyRowsTextsArabic() {
    static constexpr CopyRowsTexts kTexts{
        .copyInformation = "معلومات النسخ",
        .digitalAccess = "الوصول الرقمي",
        .sharedDetails = "التفاصيل المشتركة",
        .sharedHint = "تُطبَّق التغييرات فورًا. وتُحفَظ التغييرات الفردية.",
        .applyToAll = "تطبيق على كل النسخ",
        .yes = "نعم",
        .cancel = "إلغاء",
        .save = "حفظ",
        .saving = "جارٍ الحفظ...",
        .close = "إغلاق",
        .copyCount = "عدد النسخ",
        .copyNumberColumn = "النسخة #",
        .library = "المكتبة",
        .shelfLocationImage = "صورة موقع الرف",
        .actions = "الإجراءات",
        .duplicateRow = "تكرار الصف",
        .clearRow = "مسح الصف",
        .deleteRow = "حذف الصف",
        .noImage = "لا توجد صورة",
        .viewImage = "عرض الصورة",
        .imageUnavailable = "لا يمكن عرض الصورة.",
        .autoBadge = "تلقائي",
        .autoGenerate = "إنشاء تلقائي",
        .manual = "يدوي",
        .accessionSettings = "إعدادات رقم التزويد",
        .barcodeSettings = "إعدادات الباركود / QR",
        .locationsUnavailable = "الخدمة السحابية غير متاحة مؤقتًا أو قيد الصيانة.",
        .startingNumber = "رقم البداية",
        .totalDigits = "عدد الخانات",
        .prefix = "البادئة",
        .postfix = "اللاحقة",
        .useCategoryCode = "استخدام رمز الفئة",
        .categoryCodeCharacters = "عدد أحرف رمز الفئة",
        .separator = "الفاصل",
        .preview = "معاينة",
        .saveFailed = "تعذّر الحفظ. تم الاحتفاظ بما أدخلته.",
        .generateBarcode = "إنشاء باركود",
        .useAccessionAsBarcode = "استخدام رقم التزويد كباركود / QR",
        .sameAsAccession = "مثل رقم التزويد",
        .previewFailed = "تعذّر تأكيد رقم التزويد التالي. تحقّق من الاتصال وأعد المحاولة قبل الحفظ.",
        .retryPreview = "إعادة محاولة معاينة رقم التزويد",
        .loading = "جارٍ التحميل...",
        .chooseFileFailed = "نوع الملف هذا غير مسموح به.",
    };
    return kTexts;
}

}  // namespace shelvora
