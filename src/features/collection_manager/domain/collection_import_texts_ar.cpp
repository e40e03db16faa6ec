#include "features/collection_manager/domain/collection_import_texts.h"

namespace shelvora {

const CollectionImportTexts& collectionImportTextsArabic() {
    static constexpr CollectionImportTexts kTexts{
        .selectMaterialType = "اختر نوع المادة قبل التحقق.",
        .chooseFile = "اختر ملف استيراد المجموعة أولاً.",
        .unableToValidate = "تعذر التحقق من ملف الاستيراد: {error}",
        .validatingRows = "جارٍ التحقق من الصفوف...",
        .rowsChecked = {.one = "تم فحص صف واحد، {valid} جاهزة للاستيراد.",
                        .other = "تم فحص {count} صف، {valid} جاهزة للاستيراد.",
                        .zero = "لم يُفحص أي صف، {valid} جاهزة للاستيراد.",
                        .two = "تم فحص صفين، {valid} جاهزة للاستيراد.",
                        .few = "تم فحص {count} صفوف، {valid} جاهزة للاستيراد.",
                        .many = "تم فحص {count} صفًا، {valid} جاهزة للاستيراد."},
        .invalidMaterialType = "نوع المادة {value} غير متاح في مسار الاستيراد هذا. استخدم نوعًا مدرجًا أو افتح صفحة الاستيراد المناسبة.",
        .ambiguousColumns = "عدة أعمدة تطابق {label}: {value}. أبقِ عمودًا واحدًا فقط أو طابقه، ثم تحقق مرة أخرى.",
        .requiredField = "الحقل {label} مطلوب لنوع المادة هذا. أضف قيمة ثم تحقق مرة أخرى.",
        .missingTitleOrIsbn = "العنوان أو ISBN مطلوب.",
        .invalidIsbn = "تحقق من رقم ISBN.",
        .libraryUnmatched = "قيمة المكتبة لا تطابق أي مكتبة متاحة. اختر مكتبة صحيحة قبل الاستيراد.",
        .emptyAccessionEntry = "تحتوي قائمة أرقام القيد على إدخال فارغ. احذف الفواصل الزائدة أو أدخل رقم القيد الناقص.",
        .malformedAccession = "رقم القيد {value} يحتوي على حرف تحكم غير صالح. صحح هذا المعرّف ثم أعد المحاولة.",
        .duplicateAccessionInRow = "يكرر هذا الصف رقم القيد {value}. تحتاج كل نسخة مادية إلى رقم قيد فريد.",
        .invalidCopyCount = "يجب أن يكون عدد النسخ عددًا صحيحًا من 1 إلى 1000. أدخل عددًا أو احذف عمود العدد غير المستخدم.",
        .copyCountTooLarge = "يمكن لصف استيراد واحد إنشاء 1000 نسخة على الأكثر. قسّم هذا الصف إلى مجموعات أصغر.",
        .manualAccessionRequired = "الترقيم اليدوي مفعّل لكن هذا الصف لا يحتوي على رقم قيد. أدخل رقم قيد لكل نسخة أو فعّل الترقيم التلقائي.",
        .manualAccessionColumnRequired = "الترقيم اليدوي مفعّل لكن لم يُعثر على عمود لرقم القيد. أضف عمود Accession Number أو فعّل الترقيم التلقائي.",
        .copyCountAccessionMismatch = "عدد النسخ {count} يتعارض مع {accessionCount} من أرقام القيد المقدمة. صحح العدد أو قائمة أرقام القيد قبل الاستيراد.",
        .payloadUnmapped = "تعذر تحويل الصف إلى بيانات استيراد.",
        .coverZipMissing = "توجد إشارات إلى صور الأغلفة، لكن لم يتم اختيار ملف ZIP للأغلفة.",
        .coverFileMissing = "لم يُعثر على ملف الغلاف \"{value}\" في ملف ZIP للأغلفة.",
        .digitalIgnored = "يتم تجاهل أعمدة الملفات الرقمية لنوع المادة هذا.",
        .digitalZipMissing = "توجد إشارات إلى ملفات رقمية، لكن لم يتم اختيار ملف ZIP للملفات الرقمية.",
        .digitalFileMissing = "لم يُعثر على الملف الرقمي \"{value}\" في ملف ZIP الرقمي.",
        .requestedCopiesTooLarge = "يمكن لصف استيراد واحد إنشاء ما يصل إلى 1000 نسخة.",
        .libraryRequired = "اختر مكتبة واحدة على الأقل.",
        .fileAccessionConflict = "رقم القيد {value} مستخدم أيضًا في هذه المكتبة في صف (صفوف) الجدول {rows}. أعطِ كل نسخة رقم قيد فريدًا ثم تحقق مرة أخرى.",
        .accessionNumberLabel = "رقم القيد",
        .copyCountLabel = "عدد النسخ",
        .shelfLocationLabel = "موقع الرف",
    };
    return kTexts;
}

}  // namespace shelvora
