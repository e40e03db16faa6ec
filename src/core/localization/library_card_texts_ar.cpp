#include "core/localization/library_card_texts.h"

namespace shelvora {

const LibraryCardTexts& libraryCardTextsArabic() {
    static constexpr LibraryCardTexts kTexts{
        .elementText = "نص",
        .elementDataField = "حقل بيانات",
        .elementMemberPhoto = "صورة العضو",
        .elementOrganizationLogo = "شعار المؤسسة",
        .sampleOrganizationName = "اسم المؤسسة",
        .sampleOrganizationAddress = "عنوان المؤسسة",
        .elementQrCode = "رمز QR",
        .elementBarcode = "باركود",
        .elementShape = "شكل",
        .elementStaticImage = "صورة ثابتة",
        .fieldMemberId = "رقم العضو",
        .fieldName = "الاسم",
        .fieldMemberType = "نوع العضو",
        .fieldMembershipPlan = "خطة العضوية",
        .fieldExpiryDate = "تاريخ الانتهاء",
        .fieldEmail = "البريد الإلكتروني",
        .fieldPhone = "الهاتف",
        .fieldProfileImage = "صورة الملف الشخصي",
        .barcodeTooShort = "ارتفاع الباركود أقل من الحد الأدنى الموصى به. استخدم 25 px على الأقل للأشرطة، و10 px إضافية "
                           "عند إظهار قيمة الباركود.",
        .barcodeTooNarrow = "مساحة الباركود صغيرة جدًا لمسح موثوق. زد العرض إلى {width} px على الأقل أو استخدم مصدر بيانات "
                            "أقصر / رمز QR.",
        .sampleNameIdeal = "سارة علي",
        .sampleNameMinimum = "منى حسن",
        .sampleNameMaximum = "عبد الرحمن الشمراني",
        .sampleMemberTypeIdeal = "طالب جامعي",
        .sampleMemberTypeMinimum = "موظف",
        .sampleMemberTypeMaximum = "طالب في السنة النهائية",
        .sampleAddressIdeal = "مكتبة المدينة المركزية، الأردن",
        .sampleAddressMinimum = "مكتبة البلدة",
        .sampleAddressMaximum = "مكتبة المدينة العامة، ١٢٤ شارع الحديقة، عمّان، محافظة العاصمة، الأردن",
        .samplePlanIdeal = "قياسية",
        .samplePlanMinimum = "أساسية",
        .samplePlanMaximum = "خطة المكتبة المميزة",
        .previewSampleRefreshed = "تم تحديث بيانات المعاينة النموذجية.",
        .previewSampleRefreshFailed = "تعذر تحديث بيانات المعاينة النموذجية.",
        .previewPrintSample = "طباعة نموذج",
        .previewMagnify = "تكبير المعاينة",
        .samplePrintFailed = "تعذّرت طباعة النموذج.",
    };
    return kTexts;
}

}  // namespace shelvora
