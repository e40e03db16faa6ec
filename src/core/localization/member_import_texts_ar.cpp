#include "core/localization/member_import_texts.h"

namespace shelvora {

const MemberImportTexts& memberImportTextsArabic() {
    static constexpr MemberImportTexts kTexts{
        .memberTypeInvalid = "نوع العضو غير معروف.",
        .planInvalid = "خطة العضوية غير معروفة.",
        .libraryUnmatched = "مكتبة غير معروفة: {libraries}",
        .libraryRequired = "اختر مكتبة واحدة على الأقل.",
        .fieldNotInMemberType = "{label} يحتوي على قيمة، لكنه غير مفعّل لنوع العضو {type}.",
        .invalidDate = "يجب أن يستخدم {label} تنسيق تاريخ المؤسسة {format}.",
        .required = "{label} مطلوب.",
        .invalidEmail = "يجب أن يحتوي {label} على عنوان بريد إلكتروني صالح.",
        .invalidNumber = "يجب أن يحتوي {label} على رقم صالح.",
        .phoneCountryCode = "احذف رمز الدولة من {label}؛ فهو يُضاف تلقائيًا.",
        .invalidOption = "{label} يحتوي على خيار غير مدعوم.",
        .duplicateField = "{label} مكرر في جدول البيانات هذا.",
        .imageMissing = "لم يتم العثور على صورة الملف الشخصي في ملف ZIP المحدد.",
        .modeExisting = "موجود",
        .modeNotFound = "غير موجود",
        .passwordRequired = "كلمة المرور مطلوبة لهذا العضو.",
        .imageSaveFailed = "تعذّر حفظ صورة الملف الشخصي. يبقى سجل العضو مستوردًا.",
        .rowReady = "سليم",
        .rowImported = "تم الاستيراد",
        .notReady = "أنشئ نوع عضو وخطة عضوية ومكتبة قبل استيراد الأعضاء.",
        .chooseSpreadsheet = "اختر جدول بيانات الأعضاء قبل التحقق.",
        .unreadablePhotoArchive = "تعذّرت قراءة ملف ZIP لصور الملفات الشخصية.",
        .dateDialogTitle = "تأكيد تنسيق التاريخ في جدول البيانات",
        .dateDialogText = "يمكن قراءة بعض التواريخ المستوردة بأكثر من طريقة. اختر مرة واحدة لجدول البيانات هذا.",
        .dateFormatLabel = "تنسيق التاريخ",
        .organizationFormat = "تنسيق المؤسسة: ",
        .sampleTitle = "الصف {row} - {label}",
        .cancel = "إلغاء",
        .applyDateFormat = "تطبيق تنسيق التاريخ",
    };
    return kTexts;
}

}  // namespace shelvora
