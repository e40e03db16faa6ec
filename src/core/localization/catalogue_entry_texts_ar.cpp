#include "core/localization/catalogue_entry_texts.h"

namespace shelvora {

const CatalogueEntryTexts& catalogueEntryTextsArabic() {
    static constexpr CatalogueEntryTexts kTexts{
        .sectionBasic = "المعلومات الأساسية",
        .sectionPublication = "تفاصيل النشر",
        .sectionClassification = "التصنيف ورقم الطلب",
        .sectionAdditional = "معلومات إضافية",
        .sectionCategory = "الفئة",
        .copyNumber = "النسخة رقم",
        .search = "بحث",
        .detectedIsbn = "تم اكتشاف ISBN-",
        .checkIsbn = "تحقق من رقم ISBN.",
        .gallery = "المعرض",
        .camera = "الكاميرا",
        .fetchCoverImage = "جلب صورة الغلاف",
        .fetchingCover = "جارٍ جلب الغلاف...",
        .clearImage = "مسح الصورة",
        .chooseImage = "اختر صورة",
        .imageFiles = "الصور",
        .imageTooLarge = "الصورة أكبر من 8 ميغابايت. اختر صورة أصغر.",
        .noCamera = "لا توجد كاميرا متاحة على هذا الجهاز.",
        .unableToOpenCamera = "تعذر فتح الكاميرا.",
        .unableToCaptureImage = "تعذر التقاط الصورة.",
        .captureItemImage = "التقاط صورة العنصر",
        .close = "إغلاق",
        .cancel = "إلغاء",
        .capture = "التقاط",
        .capturing = "جارٍ الالتقاط...",
        .pickDate = "اختر التاريخ",
    };
    return kTexts;
}

}  // namespace shelvora
