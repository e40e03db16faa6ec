#include "core/localization/reading_room_desk_texts.h"

namespace shelvora {

const ReadingRoomDeskTexts& readingRoomDeskTextsArabic() {
    static constexpr ReadingRoomDeskTexts kTexts{
        .title = "قاعة المطالعة",
        .refresh = "تحديث",
        .tabDashboard = "نظرة عامة",
        .tabRooms = "القاعات / المناطق",
        .tabTablesSeats = "الطاولات / المقاعد",
        .tabCheckInOut = "تسجيل الدخول / الخروج",
        .tabInHouseLending = "الإعارة الداخلية",
        .tabReservations = "الحجوزات",
        .tabSettings = "الإعدادات",
        .selectLibrary = "اختر مكتبة نشطة لتحميل قاعة المطالعة.",
        .loadTimeout = "استغرقت قاعة المطالعة وقتًا طويلاً للرد. تحقق من اتصالك وحاول مرة أخرى.",
        .loadFailed = "تعذّر تحميل بيانات قاعة المطالعة.",
        .actionAllocationRequired = "خصّص مكانًا في قاعة المطالعة قبل تعيين المواد الداخلية.",
        .actionNotCheckedIn = "هذا العضو غير مسجّل الدخول حاليًا في قاعة المطالعة.",
        .actionAlreadyAssigned = "هذه المادة معيّنة بالفعل في قاعة المطالعة.",
        .actionNotEligible = "يمكن تعيين المواد المرجعية أو غير القابلة للإعارة فقط.",
        .actionNoItemMatch = "لا توجد مادة تطابق حقول البحث المفعّلة.",
        .actionFailed = "تعذّر إكمال إجراء قاعة المطالعة هذا.",
        .figureCurrentOccupancy = "الإشغال الحالي",
        .figureAvailable = "متاح",
        .figureReservedToday = "محجوز اليوم",
        .figureCurrentlyOccupied = "مشغول حاليًا",
        .expectedArrivals = "الوصول المتوقع",
        .noUpcoming = "لا توجد حجوزات قادمة.",
        .currentOccupancy = "الإشغال الحالي",
        .noRooms = "لم يتم إعداد أي قاعات مطالعة.",
        .checkIn = "الدخول",
        .checkOut = "الخروج",
        .close = "إغلاق",
        .sectionUnavailable = "هذا القسم غير متاح بعد.",
        .months = {"يناير", "فبراير", "مارس", "أبريل", "مايو", "يونيو", "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"},
    };
    return kTexts;
}

}  // namespace shelvora
