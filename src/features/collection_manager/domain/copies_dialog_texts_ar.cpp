#include "features/collection_manager/domain/copies_dialog_texts.h"

namespace shelvora {

const CopiesDialogTexts& copiesDialogTextsArabic() {
    static constexpr CopiesDialogTexts kTexts{
        .copyInformation = "معلومات النسخ",
        .untitledItem = "عنصر بلا عنوان",
        .authorUnavailable = "المؤلف غير متوفر",
        .search = "بحث",
        .status = "الحالة",
        .allStatuses = "كل الحالات",
        .notSet = "غير محدد",
        .library = "المكتبة",
        .copyNumber = "النسخة #",
        .addCopies = "إضافة نسخ",
        .editCopy = "تعديل النسخ",
        .save = "حفظ",
        .cancel = "إلغاء",
        .close = "إغلاق",
        .loading = "جارٍ التحميل...",
        .saved = "تم حفظ معلومات النسخ.",
        .enterBeforeSaving = "أدخل %1 قبل الحفظ.",
        .duplicateIdentifier = "%1 %2 مستخدم بالفعل في صف نسخة آخر.",
        .accessionLabel = "رقم الإدخال",
        .barcodeLabel = "الباركود / رمز QR",
        .rfidLabel = "معرّف RFID",
        .checkHighlighted = "راجع حقول النسخ المميزة واحفظ مرة أخرى.",
        .accessionInUse = "رقم الإدخال هذا مستخدم بالفعل في هذه المكتبة. أدخل رقم إدخال مختلفًا.",
        .cannotDelete = "لا يمكن حذف نسخة محددة أو أكثر لأنها غير متاحة أو لها سجل إعارة.",
        .deleteSelected = "حذف المحدد (%1)",
        .copiesDeleted = "تم حذف %1 نسخ.",
        .deleteQuestion = "حذف %1 نسخ محددة الآن؟",
        .onlyUnused = "لا يمكن حذف إلا النسخ غير المستخدمة التي ليس لها سجل إعارة أو حجز أو معاملات.",
        .deletionReason = "سبب الحذف",
        .typeCode = "اكتب الرمز المعروض: %1",
        .deleteCopies = "حذف النسخ",
        .deleting = "جارٍ الحذف...",
        .pendingEditsSaved = "تُحفظ تغييراتك الأخرى غير المحفوظة على النسخ مع الحذف.",
    };
    return kTexts;
}

}  // namespace shelvora
