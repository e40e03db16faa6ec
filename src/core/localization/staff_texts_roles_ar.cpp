#include "core/localization/staff_texts_roles.h"

namespace shelvora {

const StaffRoleTexts& staffRoleTextsArabic() {
    static constexpr StaffRoleTexts kTexts{
        .title = "أدوار الموظفين",
        .refresh = "تحديث",
        .addRole = "إضافة دور",
        .roleName = "اسم الدور",
        .description = "الوصف",
        .permissions = "الصلاحيات",
        .status = "الحالة",
        .actions = "الإجراءات",
        .notAvailable = "غير متاح",
        .empty = "لا توجد أدوار للموظفين بعد.",
        .builtInRole = "دور مدمج",
        .active = "نشط",
        .inactive = "غير نشط",
        .viewHistory = "عرض السجل",
        .edit = "تعديل",
        .deleteAction = "حذف",
        .builtInLocked = "لا يمكن تغيير الأدوار المدمجة.",
        .close = "إغلاق",
        .auditTitle = "سجل التدقيق: %1",
        .loadFailed = "تعذر تحميل أدوار الموظفين.",
        .created = "تم إنشاء دور الموظفين بنجاح.",
        .updated = "تم تحديث دور الموظفين بنجاح.",
        .deleted = "تم حذف دور الموظفين بنجاح.",
        .saveFailed = "تعذر حفظ دور الموظفين.",
        .deleteFailed = "تعذر حذف دور الموظفين.",
        .deleteTitle = "حذف الدور",
        .deleteMessage = "حذف %1؟ قد يحتاج الموظفون المعيّنون لهذا الدور إلى دور جديد لاحقًا.",
        .cancel = "إلغاء",
        .editRole = "تعديل الدور",
        .roleActive = "الدور نشط",
        .checkAll = "تحديد الكل",
        .uncheckAll = "إلغاء تحديد الكل",
        .checkSection = "تحديد القسم",
        .uncheckSection = "إلغاء تحديد القسم",
        .menuTicked = "حُدد أيضًا ليتمكن الدور من فتح هذا القسم: %1.",
        .save = "حفظ",
        .nameRequired = "اسم الدور مطلوب.",
    };
    return kTexts;
}

}  // namespace shelvora
