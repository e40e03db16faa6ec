#include "core/localization/reading_room_booking_texts.h"

namespace shelvora {

const ReadingRoomBookingTexts& readingRoomBookingTextsArabic() {
    static constexpr ReadingRoomBookingTexts kTexts{
        .newReservation = "حجز جديد",
        .status = "الحالة",
        .allStatuses = "كل الحالات",
        .period = "الفترة",
        .allPeriods = "كل الفترات",
        .today = "اليوم",
        .tomorrow = "غدًا",
        .room = "القاعة",
        .allRooms = "القاعات / المناطق",
        .memberSearch = "ابحث باسم العضو أو رقم العضوية",
        .search = "بحث",
        .noReservations = "لا توجد حجوزات تطابق عوامل التصفية المحددة.",
        .viewDetails = "عرض التفاصيل والسجل",
        .cancelReservation = "إلغاء الحجز",
        .reason = "السبب",
        .cancel = "إلغاء",
        .detailsTitle = "تفاصيل الحجز وسجله",
        .member = "العضو",
        .table = "الطاولة",
        .seat = "المقعد",
        .time = "الوقت",
        .reserved = "تاريخ الحجز",
        .findAvailability = "البحث عن أماكن متاحة",
        .chooseTime = "اختر الوقت",
        .chooseTableOrSeat = "اختر طاولة أو مقعدًا",
        .minutes = " دقيقة",
        .closed = "مغلقة",
        .noPositions = "لا توجد أماكن متاحة في هذا الوقت.",
        .noMember = "لم يُعثر على عضو مطابق. تحقق من الرقم أو سجّل دخول زائر.",
        .reservationCreated = "تم إنشاء حجز قاعة المطالعة.",
        .chooseDate = "اختر التاريخ",
        .ok = "موافق",
        .paidUseWarning = "يتطلب الاستخدام المدفوع لقاعة المطالعة حجزًا قبل تسجيل الدخول.",
        .noSessions = "لا يوجد أعضاء مسجّلو الدخول حاليًا.",
        .walkInTitle = "تسجيل الدخول بدون حجز",
        .chooseWalkInPosition = "اختر طاولة أو مقعدًا متاحًا",
        .memberCheckedIn = "تم تسجيل دخول العضو.",
        .actions = "الإجراءات",
        .statuses = {"قيد الانتظار", "مؤكد", "تم تسجيل الدخول", "مكتمل", "ملغى", "منتهي", "لم يحضر"},
    };
    return kTexts;
}

}  // namespace shelvora
